// Encrypted asset files (".qrx") and the key they are sealed with.
//
// A ".qrx" file is a 40-byte header (magic "QRX\1", format version, level, two zero bytes, the
// plaintext size as 64-bit little-endian, the secretstream header) followed by
// crypto_secretstream_xchacha20poly1305 messages of 64 KiB of plaintext each. The header's first
// 16 bytes are the additional data of the first message, so its size and level cannot be
// changed unnoticed, and the last message carries TAG_FINAL, so a cut is noticed too.
//  - full: every byte of the file is in the messages; the last one is final.
//  - fastHeader: the first MiB is in messages, the rest follows in clear, and a final message
//    holds a BLAKE2b hash of that rest keyed by the library key and this file's stream header.
// The expected file length follows from the header, so a truncated file is refused before any
// byte is decrypted.
#pragma once

#include <sodium.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qe::qrx {

enum class Level : uint8_t { FastHeader = 1, Full = 2 };
std::optional<Level> levelFromName(std::string_view name); // "fast_header", "full_encryption"
const char *levelName(Level level);

inline constexpr size_t kKeyBytes = crypto_secretstream_xchacha20poly1305_KEYBYTES;
inline constexpr size_t kHeaderBytes = 40;
inline constexpr size_t kChunk = 64 * 1024;
inline constexpr size_t kCipherChunk = kChunk + crypto_secretstream_xchacha20poly1305_ABYTES;
inline constexpr uint64_t kHeadBytes = 1024 * 1024;
inline constexpr const char *kExtension = ".qrx";

// A 32-byte key in guarded memory (sodium_malloc: locked, fenced, wiped when freed).
class SecretKey {
public:
    SecretKey();
    ~SecretKey();
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    static std::shared_ptr<SecretKey> random();
    unsigned char *data() { return m_bytes; }
    const unsigned char *data() const { return m_bytes; }

private:
    unsigned char *m_bytes = nullptr;
};

// True when `path` ends in ".qrx", in any case.
bool isEncryptedPath(std::string_view path);

struct FileInfo {
    Level level = Level::Full;
    uint64_t plainSize = 0;
};
// The header of an encrypted file, checked against the file's length. Throws Failure.
FileInfo readInfo(const std::filesystem::path &file);

// Reads plaintext from a source (a plain file or a decrypting reader) in order.
using ReadFn = std::function<size_t(unsigned char *buffer, size_t capacity)>;
// Writes every byte it is handed, or throws.
using WriteFn = std::function<void(const unsigned char *data, size_t size)>;

// Seals `size` bytes read from `read` at `level` into `write`. Throws Failure when the source
// ends early.
void encryptStream(const SecretKey &key, Level level, uint64_t size, const ReadFn &read, const WriteFn &write);
// Opens a whole encrypted file and hands its plaintext to `write` in order. Throws Failure when
// the key is wrong or the file was cut or changed; `write` may then have seen a part of it, so
// callers write into a temporary file they drop on failure.
void decryptFile(const SecretKey &key, const std::filesystem::path &file, const WriteFn &write);

// Whole-file helpers over descriptors: `out` is written from its current position.
void encryptFileTo(const SecretKey &key, Level level, const std::filesystem::path &plain, int outFd);
void decryptFileTo(const SecretKey &key, const std::filesystem::path &file, int outFd);

// Random access to an encrypted file's plaintext, for the HTTP ranges. The stream state at each
// 4 MiB of plaintext is kept once reached, so a read decrypts at most from the nearest one; the
// states between are stepped over from the messages' tags without decrypting them. At the fast
// level the part in clear is checked against its hash once per reader.
class Reader {
public:
    Reader(std::shared_ptr<const SecretKey> key, const std::filesystem::path &file);
    ~Reader();
    uint64_t size() const { return m_info.plainSize; }
    // Copies plaintext [offset, offset + length) into `out`. Throws Failure when the file does
    // not authenticate.
    void read(uint64_t offset, uint64_t length, const WriteFn &out);

private:
    void verifyTail();
    crypto_secretstream_xchacha20poly1305_state stateAt(uint64_t chunk);

    std::shared_ptr<const SecretKey> m_key;
    int m_fd = -1;
    FileInfo m_info;
    unsigned char m_header[kHeaderBytes];
    uint64_t m_headChunks = 0; // messages carrying plaintext
    bool m_tailChecked = false;
    std::mutex m_mutex;
    std::vector<crypto_secretstream_xchacha20poly1305_state> m_checkpoints; // every 64 messages
};

// Bytes of ciphertext authenticated and decrypted by this process (for tests and benchmarks).
uint64_t decryptedBytes();

// Argon2id derivations run by this process (for tests and benchmarks).
uint64_t passwordHashRuns();
void countPasswordHashRun();

} // namespace qe::qrx
