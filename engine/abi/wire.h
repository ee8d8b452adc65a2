// The engine's side of the wire format: a growable writer for replies and a bounds-checked
// reader for arguments.
#pragma once

#include "abi/values.h"
#include "core/utf8.h"

#include <cstring>
#include <stdexcept>

namespace qe {

// A malformed argument buffer.
struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text argument that is not valid UTF-8. Refused where it is read, so no engine function ever
// stores or echoes bytes that the client cannot decode.
struct InvalidText : WireError {
    // This is also a WireError, so a handler for it has to come before the one for WireError, as
    // in Runtime::answer(); otherwise bad text would be reported as malformed arguments.
    InvalidText() : WireError("a text argument is not valid UTF-8") {}
};

// An engine function that has no implementation in this build.
struct NotImplemented : std::runtime_error {
    explicit NotImplemented(const std::string &name) : std::runtime_error("Not implemented in this engine: " + name) {}
};

// Values are appended back to back, without padding or type tags, so a reader must ask for the
// same types in the same order.
class Writer {
public:
    void putU8(uint8_t v) { m_bytes.push_back(v); }
    void putU16(uint16_t v) { put(v); }
    void putI32(int32_t v) { put(v); }
    void putU32(uint32_t v) { put(v); }
    void putF32(float v) { put(v); }
    void putI64(int64_t v) { put(v); }
    void putU64(uint64_t v) { put(v); }
    void putF64(double v) { put(v); }
    void putBytes(const void *p, size_t n)
    {
        const auto *b = static_cast<const uint8_t *>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    // Moves the buffer out instead of copying it, so this is the last step on a writer; bytes() is
    // for looking without giving it up.
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    // Copies the value in the machine's own byte order: on a little-endian machine putI32(1)
    // appends 01 00 00 00.
    template<class T> void put(T v)
    {
        uint8_t tmp[sizeof(T)];
        std::memcpy(tmp, &v, sizeof(T));
        putBytes(tmp, sizeof(T));
    }
    std::vector<uint8_t> m_bytes;
};

// Borrows the buffer, which must outlive the reader and any pointer from take(). m_pos never
// passes m_length, which keeps the subtractions in remaining() and need() from wrapping.
class Reader {
public:
    Reader(const uint8_t *data, size_t length) : m_data(data), m_length(length) {}
    uint8_t getU8() { return get<uint8_t>(); }
    uint16_t getU16() { return get<uint16_t>(); }
    int32_t getI32() { return get<int32_t>(); }
    uint32_t getU32() { return get<uint32_t>(); }
    float getF32() { return get<float>(); }
    int64_t getI64() { return get<int64_t>(); }
    uint64_t getU64() { return get<uint64_t>(); }
    double getF64() { return get<double>(); }
    const uint8_t *take(size_t n)
    {
        // Checked before the position moves, so a failed read leaves the reader where it was.
        need(n);
        const uint8_t *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    size_t remaining() const { return m_length - m_pos; }
    // Reading never checks for leftovers by itself; this belongs after the last argument.
    void expectEnd() const
    {
        if (m_pos != m_length)
            throw WireError("unexpected trailing bytes in the arguments");
    }

private:
    void need(size_t n) const
    {
        // Compares with what is left rather than adding n to m_pos, a sum that could overflow.
        // With length 10 and position 8, n = 3 exceeds 2 and throws.
        if (n > m_length - m_pos)
            throw WireError("arguments ended early");
    }
    template<class T> T get()
    {
        T v;
        // Copied rather than cast, because a value may start at an unaligned offset.
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }
    const uint8_t *m_data;
    size_t m_length;
    size_t m_pos = 0;
};

// Only declared, so using a type that has no specialization fails at compile time.
template<class T, class = void> struct Coder;

#define QE_SCALAR(T, put, get)                                    \
    template<> struct Coder<T> {                                  \
        static void write(Writer &w, T v) { w.put(v); }           \
        static T read(Reader &r) { return T(r.get()); }           \
    };
QE_SCALAR(uint8_t, putU8, getU8)
QE_SCALAR(uint16_t, putU16, getU16)
QE_SCALAR(int32_t, putI32, getI32)
QE_SCALAR(uint32_t, putU32, getU32)
QE_SCALAR(float, putF32, getF32)
QE_SCALAR(int64_t, putI64, getI64)
QE_SCALAR(uint64_t, putU64, getU64)
QE_SCALAR(double, putF64, getF64)
#undef QE_SCALAR

template<> struct Coder<bool> {
    static void write(Writer &w, bool v) { w.putU8(v ? 1 : 0); }
    // Any non-zero byte reads as true, though write() produces only 0 and 1.
    static bool read(Reader &r) { return r.getU8() != 0; }
};

inline uint32_t readCount(Reader &r)
{
    // Counts are written unsigned but read signed, which limits them to 2147483647: the bytes FF
    // FF FF FF read as -1 and are refused.
    const int32_t n = r.getI32();
    if (n < 0)
        throw WireError("negative length");
    return uint32_t(n);
}

template<> struct Coder<std::string> {
    static void write(Writer &w, const std::string &v)
    {
        w.putU32(uint32_t(v.size()));
        w.putBytes(v.data(), v.size());
    }
    static std::string read(Reader &r)
    {
        const uint32_t n = readCount(r);
        // The bounds check in take() comes before the string is built, so a false length throws
        // without allocating that much.
        const auto *p = r.take(n);
        std::string text(reinterpret_cast<const char *>(p), n);
        // Only reading validates; write() sends the bytes as they are, which is why errorReply()
        // and abortReply() clean their text first.
        if (!isValidUtf8(text))
            throw InvalidText();
        return text;
    }
};

// Same layout as the general vector below, but copied as one block instead of byte by byte.
template<> struct Coder<std::vector<uint8_t>> {
    static void write(Writer &w, const std::vector<uint8_t> &v)
    {
        w.putU32(uint32_t(v.size()));
        w.putBytes(v.data(), v.size());
    }
    static std::vector<uint8_t> read(Reader &r)
    {
        const uint32_t n = readCount(r);
        const auto *p = r.take(n);
        return std::vector<uint8_t>(p, p + n);
    }
};

template<class T> struct Coder<std::vector<T>> {
    static void write(Writer &w, const std::vector<T> &v)
    {
        w.putU32(uint32_t(v.size()));
        for (const auto &e : v)
            Coder<T>::write(w, e);
    }
    static std::vector<T> read(Reader &r)
    {
        const uint32_t n = readCount(r);
        std::vector<T> out;
        // The count is unverified input, so the reservation is capped by the bytes left: a claimed
        // 2000000000 elements with 8 bytes remaining reserves 8, and the loop throws once the data
        // runs out.
        out.reserve(std::min<size_t>(n, r.remaining()));
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(Coder<T>::read(r));
        return out;
    }
};

template<class T> struct Coder<std::optional<T>> {
    static void write(Writer &w, const std::optional<T> &v)
    {
        w.putU8(v ? 1 : 0);
        if (v)
            Coder<T>::write(w, *v);
    }
    static std::optional<T> read(Reader &r)
    {
        // An absent value is the flag byte alone, with nothing after it to skip.
        if (r.getU8() == 0)
            return std::nullopt;
        return Coder<T>::read(r);
    }
};

template<class A, class B> struct Coder<std::pair<A, B>> {
    static void write(Writer &w, const std::pair<A, B> &v)
    {
        Coder<A>::write(w, v.first);
        Coder<B>::write(w, v.second);
    }
    static std::pair<A, B> read(Reader &r)
    {
        // Read in separate statements so the order matches write(). A Map is a vector of these
        // pairs, so its entries keep their order and duplicate keys survive.
        A a = Coder<A>::read(r);
        B b = Coder<B>::read(r);
        return {std::move(a), std::move(b)};
    }
};

} // namespace qe
