/*
 * Encrypts and decrypts files made of a header followed by libsodium secretstream messages, one
 * per chunk of plaintext. At the full level all plaintext goes into messages; at the fast level
 * only the head does, the rest stays in clear and its keyed hash travels in the final message.
 * Writers and readers take their sizes from one layout computation, and opening a file compares
 * its length with that layout before decrypting. Whole-file calls run the stream from start to
 * end; the range reader rebuilds the stream state at a chunk, with a mutex guarding its saved
 * states and tail check.
 */
#include "crypto/qrx.h"

#include "core/failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qe::qrx {

namespace {

constexpr unsigned char kMagic[4] = {'Q', 'R', 'X', '1'};
constexpr unsigned char kVersion = 1;
// Header bytes 0 to 15: magic, version, level, two zeros and the size. The first message
// authenticates them as associated data; the stream's own header starts right after them.
constexpr size_t kAdBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr uint64_t kCheckpointEvery = 64; // messages: 4 MiB of plaintext
constexpr size_t kAbytes = crypto_secretstream_xchacha20poly1305_ABYTES;
// The stream state's nonce: a 32-bit message counter, then the part each tag is mixed into (the
// layout libsodium's secretstream has kept since it appeared).
constexpr size_t kCounterBytes = 4;
constexpr size_t kInonceBytes = 8;

std::atomic<uint64_t> g_decrypted{0};
std::atomic<uint64_t> g_passwordRuns{0};

void ensureSodium()
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are harmless.
    if (sodium_init() < 0)
        throw Failure("The encryption library could not start");
}

// One text covers both causes because a failed authentication cannot tell a wrong key from changed
// bytes.
const Failure &damaged()
{
    static const Failure f("The encrypted file is damaged or was changed, or the password is wrong");
    return f;
}

// Example at the full level, with 64 KiB chunks and 100,000 bytes: head is 100,000, headChunks is
// 2 (65,536 and 34,464 bytes of plaintext) and tail is 0.
struct Layout {
    uint64_t size = 0;
    uint64_t head = 0;       // plaintext inside messages
    uint64_t headChunks = 0; // messages carrying plaintext
    uint64_t tail = 0;       // plaintext in clear (fast level)
    uint64_t fileLength = 0;
};

Layout layoutOf(Level level, uint64_t size)
{
    Layout l;
    l.size = size;
    if (level == Level::Full) {
        l.head = size;
        // An empty file still gets one empty message, because something has to carry the final tag
        // and authenticate the header.
        l.headChunks = std::max<uint64_t>(1, (size + kChunk - 1) / kChunk);
        l.fileLength = kHeaderBytes + size + l.headChunks * kAbytes;
    } else {
        l.head = std::min(size, kHeadBytes);
        // This may be zero for an empty file; the hash message is then the first one and carries
        // the header's associated data itself.
        l.headChunks = (l.head + kChunk - 1) / kChunk;
        l.tail = size - l.head;
        // After the clear tail comes one more message, holding the encrypted hash of that tail. It
        // is there even when the tail is empty, since it carries the final tag.
        l.fileLength = kHeaderBytes + l.head + l.headChunks * kAbytes + l.tail + kHashBytes + kAbytes;
    }
    return l;
}

uint64_t chunkPlainLength(const Layout &l, uint64_t chunk)
{
    const uint64_t start = chunk * kChunk;
    // Only the last chunk of the head can be short, and a chunk past the head has length 0. In a
    // 100,000 byte head, chunk 1 starts at 65,536 and holds 34,464 bytes.
    return start >= l.head ? 0 : std::min<uint64_t>(kChunk, l.head - start);
}

uint64_t chunkOffset(uint64_t chunk)
{
    // Holds only while each message before `chunk` is full, so a caller must not use it to step
    // past a short last message.
    return kHeaderBytes + chunk * kCipherChunk;
}

void writeHeader(unsigned char *out, Level level, uint64_t size)
{
    std::memcpy(out, kMagic, 4);
    out[4] = kVersion;
    out[5] = uint8_t(level);
    out[6] = out[7] = 0;
    // Lowest byte first, whatever the machine's byte order: 100,000 (0x0186A0) is stored as A0 86
    // 01 followed by five zeros.
    for (int i = 0; i < 8; ++i)
        out[8 + i] = uint8_t(size >> (8 * i));
}

FileInfo parseHeader(const unsigned char *h)
{
    if (std::memcmp(h, kMagic, 4) != 0 || h[4] != kVersion || h[6] != 0 || h[7] != 0)
        throw Failure("Not an encrypted Quonta file");
    if (h[5] != uint8_t(Level::FastHeader) && h[5] != uint8_t(Level::Full))
        throw Failure("Not an encrypted Quonta file");
    FileInfo info;
    info.level = Level(h[5]);
    for (int i = 0; i < 8; ++i)
        info.plainSize |= uint64_t(h[8 + i]) << (8 * i);
    // The size is not authenticated yet at this point; the cap of 2^50 bytes keeps the sums in
    // layoutOf from overflowing.
    if (info.plainSize > (uint64_t(1) << 50))
        throw Failure("Not an encrypted Quonta file");
    return info;
}

// Derives the tail's hash key from the library key and the file's stream header, so the key
// differs from file to file. The label goes in with its terminating zero byte; changing either
// would make the tails of existing files fail their check.
void tailKey(const SecretKey &key, const unsigned char *streamHeader, unsigned char out[kHashBytes])
{
    static const unsigned char label[] = "quonta-qrx-tail";
    crypto_generichash_state st;
    crypto_generichash_init(&st, key.data(), kKeyBytes, kHashBytes);
    crypto_generichash_update(&st, label, sizeof label);
    crypto_generichash_update(&st, streamHeader, crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    crypto_generichash_final(&st, out, kHashBytes);
}

// The keyed hash over a fast-header file's clear tail; its key is wiped once the hash holds it.
void startTailHash(const SecretKey &key, const unsigned char *streamHeader, crypto_generichash_state &hs)
{
    unsigned char hashKey[kHashBytes];
    tailKey(key, streamHeader, hashKey);
    crypto_generichash_init(&hs, hashKey, kHashBytes, kHashBytes);
    sodium_memzero(hashKey, sizeof hashKey);
}

// Loops because `read` may return less than asked for. Only 0 means the end, so a result below
// `want` tells the caller that the source ran out.
size_t readFull(const ReadFn &read, unsigned char *buffer, size_t want)
{
    size_t got = 0;
    while (got < want) {
        const size_t n = read(buffer + got, want - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Reads at an explicit offset and leaves the descriptor's position alone, which lets concurrent
// range reads share one descriptor. Reaching the end early means the file is shorter than its
// header promised, hence the damaged error.
void preadExact(int fd, unsigned char *buffer, size_t length, uint64_t offset)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw systemFailure("Could not read the encrypted file", errno);
        if (n == 0)
            throw damaged();
        done += size_t(n);
    }
}

void writeAll(int fd, const unsigned char *data, size_t size)
{
    // A write may take only part of the data, so the pointer and the remaining size move on by
    // what was accepted.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw systemFailure("Could not write the file", errno);
        data += n;
        size -= size_t(n);
    }
}

// Owns the descriptor for one scope, so it is closed on exceptions as well.
class Fd {
public:
    explicit Fd(const std::filesystem::path &p) : fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd < 0)
            throw systemFailure("Could not open " + p.filename().string(), errno);
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

uint64_t fileLength(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw systemFailure("Could not read the encrypted file", errno);
    return uint64_t(st.st_size);
}

// Header read and checked against the file's length.
FileInfo openHeader(int fd, unsigned char header[kHeaderBytes])
{
    const uint64_t length = fileLength(fd);
    if (length < kHeaderBytes)
        throw damaged();
    preadExact(fd, header, kHeaderBytes, 0);
    const FileInfo info = parseHeader(header);
    // The length must match exactly, so a cut file or one with bytes appended is refused before
    // any message is decrypted.
    if (layoutOf(info.level, info.plainSize).fileLength != length)
        throw damaged();
    return info;
}

// Pulls one message; `expectFinal` says which tag it must carry.
void pull(crypto_secretstream_xchacha20poly1305_state &state, const unsigned char *cipher, size_t cipherLength,
          unsigned char *plain, bool expectFinal, const unsigned char *ad)
{
    unsigned long long plainLength = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(&state, plain, &plainLength, &tag, cipher, cipherLength, ad,
                                                   ad ? kAdBytes : 0) != 0)
        throw damaged();
    // Counts ciphertext including each message's overhead, and only once the message has
    // authenticated.
    g_decrypted += cipherLength;
    const unsigned char wanted = expectFinal ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                             : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
    // The final tag in the wrong place means the message order does not fit the layout. Callers
    // pass the plaintext on only after this check.
    if (tag != wanted)
        throw damaged();
}

} // namespace

std::optional<Level> levelFromName(std::string_view name)
{
    if (name == "fast_header")
        return Level::FastHeader;
    if (name == "full_encryption")
        return Level::Full;
    return std::nullopt;
}

const char *levelName(Level level)
{
    // Any value other than FastHeader gets the full level's name.
    return level == Level::FastHeader ? "fast_header" : "full_encryption";
}

SecretKey::SecretKey()
{
    // The library must be initialised before its guarded allocator is used.
    ensureSodium();
    m_bytes = static_cast<unsigned char *>(sodium_malloc(kKeyBytes));
    if (!m_bytes)
        throw Failure("Not enough memory to hold the library key");
    sodium_memzero(m_bytes, kKeyBytes);
}

SecretKey::~SecretKey()
{
    // sodium_free wipes the memory before releasing it and accepts null.
    sodium_free(m_bytes);
}

std::shared_ptr<SecretKey> SecretKey::random()
{
    auto key = std::make_shared<SecretKey>();
    crypto_secretstream_xchacha20poly1305_keygen(key->data());
    return key;
}

bool isEncryptedPath(std::string_view path)
{
    if (path.size() < 4)
        return false;
    const std::string_view end = path.substr(path.size() - 4);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so ".QRX" and ".Qrx" match
    // too.
    return end[0] == '.' && (end[1] | 0x20) == 'q' && (end[2] | 0x20) == 'r' && (end[3] | 0x20) == 'x';
}

FileInfo readInfo(const std::filesystem::path &file)
{
    Fd in(file);
    unsigned char header[kHeaderBytes];
    return openHeader(in.fd, header);
}

// Writes header, head messages and, at the fast level, the clear tail with its hash message.
// `read` must deliver exactly `size` bytes. Output is written along the way, so after an exception
// the caller holds an incomplete file to discard.
void encryptStream(const SecretKey &key, Level level, uint64_t size, const ReadFn &read, const WriteFn &write)
{
    ensureSodium();
    const Layout l = layoutOf(level, size);
    unsigned char header[kHeaderBytes];
    writeHeader(header, level, size);
    crypto_secretstream_xchacha20poly1305_state state;
    // Fills in the random stream header behind the first 16 bytes, so it has to run before the
    // header is written out.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + kAdBytes, key.data());
    write(header, kHeaderBytes);

    std::vector<unsigned char> plain(kChunk), cipher(kCipherChunk);
    bool first = true;
    auto push = [&](const unsigned char *data, size_t length, bool final) {
        unsigned long long cipherLength = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, cipher.data(), &cipherLength, data, length,
                                                   first ? header : nullptr, first ? kAdBytes : 0,
                                                   final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                         : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        // Only the first message carries the header bytes; the stream chains the later messages to
        // it.
        first = false;
        write(cipher.data(), size_t(cipherLength));
    };
    for (uint64_t c = 0; c < l.headChunks; ++c) {
        const size_t want = size_t(chunkPlainLength(l, c));
        if (readFull(read, plain.data(), want) != want)
            throw Failure("The file became shorter while it was being encrypted");
        // At the fast level no head message is final, because the hash message still follows.
        push(plain.data(), want, level == Level::Full && c + 1 == l.headChunks);
    }
    if (level == Level::FastHeader) {
        unsigned char hash[kHashBytes];
        crypto_generichash_state hs;
        startTailHash(key, header + kAdBytes, hs);
        uint64_t left = l.tail;
        while (left > 0) {
            const size_t want = size_t(std::min<uint64_t>(left, kChunk));
            if (readFull(read, plain.data(), want) != want)
                throw Failure("The file became shorter while it was being encrypted");
            crypto_generichash_update(&hs, plain.data(), want);
            write(plain.data(), want);
            left -= want;
        }
        crypto_generichash_final(&hs, hash, kHashBytes);
        push(hash, kHashBytes, true);
    }
    unsigned char extra;
    // The header already states the size, so one more byte in the source means the output would
    // miss data.
    if (read(&extra, 1) != 0)
        throw Failure("The file grew while it was being encrypted");
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(&state, sizeof state);
}

// Message plaintext reaches `write` only after it has authenticated, but the clear tail is passed
// on while it is being hashed. The output therefore counts only once this function returns without
// throwing.
void decryptFile(const SecretKey &key, const std::filesystem::path &file, const WriteFn &write)
{
    ensureSodium();
    Fd in(file);
    unsigned char header[kHeaderBytes];
    const FileInfo info = openHeader(in.fd, header);
    const Layout l = layoutOf(info.level, info.plainSize);
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + kAdBytes, key.data()) != 0)
        throw damaged();
    std::vector<unsigned char> plain(kChunk), cipher(kCipherChunk);
    uint64_t at = kHeaderBytes;
    bool first = true;
    for (uint64_t c = 0; c < l.headChunks; ++c) {
        const size_t length = size_t(chunkPlainLength(l, c) + kAbytes);
        preadExact(in.fd, cipher.data(), length, at);
        at += length;
        // Mirrors the encrypting side: the same message must be final and the same one must carry
        // the header, or authentication fails.
        pull(state, cipher.data(), length, plain.data(), info.level == Level::Full && c + 1 == l.headChunks,
             first ? header : nullptr);
        first = false;
        write(plain.data(), length - kAbytes);
    }
    if (info.level == Level::FastHeader) {
        unsigned char hash[kHashBytes], stored[kHashBytes + kAbytes], expected[kHashBytes];
        crypto_generichash_state hs;
        startTailHash(key, header + kAdBytes, hs);
        uint64_t left = l.tail;
        while (left > 0) {
            const size_t want = size_t(std::min<uint64_t>(left, kChunk));
            preadExact(in.fd, plain.data(), want, at);
            at += want;
            crypto_generichash_update(&hs, plain.data(), want);
            write(plain.data(), want);
            left -= want;
        }
        crypto_generichash_final(&hs, hash, kHashBytes);
        preadExact(in.fd, stored, sizeof stored, at);
        pull(state, stored, sizeof stored, expected, true, first ? header : nullptr);
        if (sodium_memcmp(hash, expected, kHashBytes) != 0)
            throw damaged();
    }
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(&state, sizeof state);
}

void encryptFileTo(const SecretKey &key, Level level, const std::filesystem::path &plain, int outFd)
{
    Fd in(plain);
    // The size is taken once, up front. A file that shrinks or grows afterwards makes
    // encryptStream throw. `outFd` is written from its current position and stays open for the
    // caller.
    const uint64_t size = fileLength(in.fd);
    uint64_t at = 0;
    encryptStream(
        key, level, size,
        [&](unsigned char *buffer, size_t capacity) -> size_t {
            for (;;) {
                const ssize_t n = ::pread(in.fd, buffer, capacity, off_t(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw systemFailure("Could not read " + plain.filename().string(), errno);
                at += uint64_t(n);
                return size_t(n);
            }
        },
        [&](const unsigned char *data, size_t length) { writeAll(outFd, data, length); });
}

void decryptFileTo(const SecretKey &key, const std::filesystem::path &file, int outFd)
{
    decryptFile(key, file, [&](const unsigned char *data, size_t length) { writeAll(outFd, data, length); });
}

Reader::Reader(std::shared_ptr<const SecretKey> key, const std::filesystem::path &file) : m_key(std::move(key))
{
    ensureSodium();
    m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw systemFailure("Could not open the encrypted file", errno);
    // A constructor that throws never runs its destructor, so the descriptor has to be closed by
    // hand here and below.
    try {
        m_info = openHeader(m_fd, m_header);
    } catch (...) {
        ::close(m_fd);
        throw;
    }
    const Layout l = layoutOf(m_info.level, m_info.plainSize);
    m_headChunks = l.headChunks;
    crypto_secretstream_xchacha20poly1305_state start;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&start, m_header + kAdBytes, m_key->data()) != 0) {
        ::close(m_fd);
        throw damaged();
    }
    // Entry 0 is the state before message 0, and entry i the state before message i * 64. stateAt
    // relies on this list never being empty.
    m_checkpoints.push_back(start);
    sodium_memzero(&start, sizeof start);
}

Reader::~Reader()
{
    if (!m_checkpoints.empty())
        sodium_memzero(m_checkpoints.data(), m_checkpoints.size() * sizeof m_checkpoints[0]);
    if (m_fd >= 0)
        ::close(m_fd);
}

// The state before message `chunk`: from the nearest kept state, each message in between is
// stepped over as the library's pull does after authenticating it (its tag's first bytes are
// mixed into the nonce and the counter goes up). A changed tag only leads to a state under
// which the wanted message does not authenticate, so nothing unauthenticated is ever served.
crypto_secretstream_xchacha20poly1305_state Reader::stateAt(uint64_t chunk)
{
    static_assert(sizeof(crypto_secretstream_xchacha20poly1305_state::nonce) ==
                  kCounterBytes + kInonceBytes);
    // For chunk 200 with only entry 0 kept, this walks messages 0 to 199 and saves states at 64,
    // 128 and 192. The next request for chunk 200 starts at 192 and steps over eight. The caller
    // must hold m_mutex, since the list may grow.
    uint64_t from = std::min<uint64_t>(chunk / kCheckpointEvery, m_checkpoints.size() - 1);
    crypto_secretstream_xchacha20poly1305_state state = m_checkpoints[size_t(from)];
    const Layout l = layoutOf(m_info.level, m_info.plainSize);
    for (uint64_t c = from * kCheckpointEvery; c < chunk; ++c) {
        unsigned char mac[crypto_secretstream_xchacha20poly1305_ABYTES - 1];
        // A message is one encrypted tag byte, the ciphertext and then the authentication code, so
        // the code starts 1 + plaintext length into the message. Reading just these bytes avoids
        // decrypting the skipped chunks.
        preadExact(m_fd, mac, sizeof mac, chunkOffset(c) + 1 + chunkPlainLength(l, c));
        unsigned char *inonce = state.nonce + kCounterBytes;
        for (size_t i = 0; i < kInonceBytes; ++i)
            inonce[i] ^= mac[i];
        sodium_increment(state.nonce, kCounterBytes);
        // Appends only when this state is the next one in the list, so walking over a stretch
        // again adds no duplicates and the index rule holds.
        if ((c + 1) % kCheckpointEvery == 0 && m_checkpoints.size() == (c + 1) / kCheckpointEvery)
            m_checkpoints.push_back(state);
    }
    return state;
}

// Hashes the whole clear tail and compares it with the hash in the final message. Success is
// remembered, so a Reader does this once; after a failure the next tail read checks again. Needs
// m_mutex held, for stateAt and the flag.
void Reader::verifyTail()
{
    if (m_tailChecked || m_info.level != Level::FastHeader)
        return;
    const Layout l = layoutOf(m_info.level, m_info.plainSize);
    unsigned char hash[kHashBytes], stored[kHashBytes + kAbytes], expected[kHashBytes];
    crypto_generichash_state hs;
    startTailHash(*m_key, m_header + kAdBytes, hs);
    std::vector<unsigned char> buffer(kChunk);
    // read calls this only when the tail is not empty, so the head has its full kHeadBytes. The
    // offset is right as long as kHeadBytes is a whole number of chunks.
    uint64_t at = chunkOffset(l.headChunks), left = l.tail;
    while (left > 0) {
        const size_t want = size_t(std::min<uint64_t>(left, kChunk));
        preadExact(m_fd, buffer.data(), want, at);
        crypto_generichash_update(&hs, buffer.data(), want);
        at += want;
        left -= want;
    }
    crypto_generichash_final(&hs, hash, kHashBytes);
    preadExact(m_fd, stored, sizeof stored, at);
    auto state = stateAt(l.headChunks);
    pull(state, stored, sizeof stored, expected, true, l.headChunks == 0 ? m_header : nullptr);
    sodium_memzero(&state, sizeof state);
    if (sodium_memcmp(hash, expected, kHashBytes) != 0)
        throw damaged();
    m_tailChecked = true;
}

void Reader::read(uint64_t offset, uint64_t length, const WriteFn &out)
{
    // Subtracting instead of adding offset and length keeps a huge length from wrapping around and
    // passing the check.
    if (offset > m_info.plainSize || length > m_info.plainSize - offset)
        throw Failure("The range lies outside the file");
    const Layout l = layoutOf(m_info.level, m_info.plainSize);
    std::vector<unsigned char> plain(kChunk), cipher(kCipherChunk);
    if (offset < l.head && length > 0) {
        uint64_t chunk = offset / kChunk;
        crypto_secretstream_xchacha20poly1305_state state;
        {
            std::lock_guard lock(m_mutex);
            // The lock covers only the search for the state. Decryption then works on this call's
            // own copy, so several reads can run at once.
            state = stateAt(chunk);
        }
        while (length > 0 && offset < l.head) {
            const size_t plainLength = size_t(chunkPlainLength(l, chunk));
            preadExact(m_fd, cipher.data(), plainLength + kAbytes, chunkOffset(chunk));
            pull(state, cipher.data(), plainLength + kAbytes, plain.data(),
                 m_info.level == Level::Full && chunk + 1 == l.headChunks, chunk == 0 ? m_header : nullptr);
            // Reading 10 bytes at offset 70,000 pulls chunk 1 whole, skips 70,000 - 65,536 = 4,464
            // bytes and hands out 10. From the second chunk on, skip is 0.
            const uint64_t skip = offset - chunk * kChunk;
            const uint64_t take = std::min<uint64_t>(plainLength - skip, length);
            out(plain.data() + skip, size_t(take));
            offset += take;
            length -= take;
            ++chunk;
        }
        sodium_memzero(&state, sizeof state);
    }
    // What is left now lies in the clear tail; at the full level the head is the whole file, so
    // nothing is left. The entire tail is checked before its first byte is handed out, which makes
    // the first tail read the slow one.
    if (length > 0) {
        {
            std::lock_guard lock(m_mutex);
            verifyTail();
        }
        uint64_t at = chunkOffset(l.headChunks) + (offset - l.head);
        while (length > 0) {
            const size_t want = size_t(std::min<uint64_t>(length, kChunk));
            preadExact(m_fd, plain.data(), want, at);
            out(plain.data(), want);
            at += want;
            length -= want;
        }
    }
    sodium_memzero(plain.data(), plain.size());
}

// Clear tail bytes and messages that stateAt merely steps over are not included, so the figure
// shows how much decryption the reads caused in this process.
uint64_t decryptedBytes()
{
    return g_decrypted.load();
}

uint64_t passwordHashRuns()
{
    return g_passwordRuns.load();
}

// The count is kept by hand: nothing here hashes passwords, so code that does has to call this for
// each run.
void countPasswordHashRun()
{
    ++g_passwordRuns;
}

} // namespace qe::qrx
