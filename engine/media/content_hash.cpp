/*
 * Computes SHA-256 digests of a whole file or of a block of memory. Both entry points first make
 * sure libsodium is initialised, and both end in the same conversion from raw digest to hex text.
 */
#include "media/content_hash.h"

#include "core/failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <unistd.h>
#include <vector>

namespace qe {

namespace {
void ensureSodium()
{
    static std::once_flag once;
    // A throw leaves the flag unset, so the next caller tries the initialisation again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Failure("The cryptography library could not start");
    });
}

std::string toHex(const unsigned char *digest)
{
    // Two digits a byte plus the closing NUL: 32 bytes need 65 characters.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, crypto_hash_sha256_BYTES);
    return hex;
}
} // namespace

std::string sha256File(const std::filesystem::path &file)
{
    ensureSodium();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemFailure("Cannot read " + file.string(), errno);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Reading in 1 MiB pieces keeps memory use the same for any file size.
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw systemFailure("Cannot read " + file.string(), err);
        }
        if (n == 0)
            break;
        crypto_hash_sha256_update(&state, buffer.data(), size_t(n));
    }
    ::close(fd);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return toHex(digest);
}

std::string sha256Hex(const void *data, size_t size)
{
    ensureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, static_cast<const unsigned char *>(data), size);
    return toHex(digest);
}

} // namespace qe
