// The engine's wire format on the client side: a writer that builds argument buffers
// directly in engine-owned memory, and a bounds-checked reader for replies.
#pragma once

#include "bridge/engine_errors.h"
#include "bridge/engine_values.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// How the writer obtains and grows engine-owned memory (the engine's buffer entry points,
// or plain heap memory in tests).
struct EngineBufferFunctions {
    uint8_t *(*create)(int32_t capacity) = nullptr;
    // Growth may move the block, so only the returned pointer counts afterwards. A new capacity of
    // 0 must free the block, as the destructor of EngineByteBuffer relies on it.
    uint8_t *(*resize)(uint8_t *ptr, int32_t oldCapacity, int32_t newCapacity) = nullptr;
};

// Sole owner of one block until release; copying is deleted because two owners would free the same
// memory.
class EngineByteBuffer {
public:
    EngineByteBuffer(const EngineBufferFunctions &fns, int32_t capacity);
    ~EngineByteBuffer();
    EngineByteBuffer(const EngineByteBuffer &) = delete;
    EngineByteBuffer &operator=(const EngineByteBuffer &) = delete;

    uint8_t *data() const { return m_ptr; }
    int32_t capacity() const { return m_capacity; }
    void resize(int32_t newCapacity);
    // Gives the memory away; the buffer no longer frees it.
    uint8_t *release();

private:
    EngineBufferFunctions m_fns;
    uint8_t *m_ptr = nullptr;
    int32_t m_capacity = 0;
};

// Put the values in wire order, then call handOver once. A writer dropped before that, for example
// by an exception, frees its memory through m_buffer.
class WireWriter {
public:
    // Only the first length bytes were written. The capacity travels along because the resize
    // function asks for the old capacity when the block is grown or freed.
    struct HandOver {
        uint8_t *ptr;
        int32_t capacity;
        int32_t length;
    };

    explicit WireWriter(const EngineBufferFunctions &fns);

    // Grows only when the buffer is already full, unlike the other puts: eight single bytes leave
    // the capacity at 8, while one putI64 into an empty writer raises it to 16.
    void putU8(uint8_t v);
    void putU16(uint16_t v) { putScalar(v); }
    void putI32(int32_t v) { putScalar(v); }
    void putU32(uint32_t v) { putScalar(v); }
    void putF32(float v) { putScalar(v); }
    void putI64(int64_t v) { putScalar(v); }
    void putU64(uint64_t v) { putScalar(v); }
    void putF64(double v) { putScalar(v); }
    void putBytes(const void *data, int32_t n);

    int32_t length() const { return m_length; }
    int32_t capacity() const { return m_buffer.capacity(); }
    // Valid until the next put, which may move the block, and null after handOver.
    const uint8_t *data() const { return m_buffer.data(); }
    // Ownership of the bytes passes to whoever receives them; the writer is finished.
    HandOver handOver();

private:
    template<class T> void putScalar(T v)
    {
        // Values are copied in native byte order, which matches the wire only on such machines:
        // putU32(258) writes 02 01 00 00. No alignment padding is added.
        static_assert(std::endian::native == std::endian::little, "the wire format is little endian");
        std::memcpy(m_scratch, &v, sizeof(T));
        putBytes(m_scratch, int32_t(sizeof(T)));
    }
    void ensureRoom(int32_t n);

    EngineByteBuffer m_buffer;
    int32_t m_length = 0;
    // Once set, puts and a second handOver throw; the buffer has no memory left to write to.
    bool m_finished = false;
    // Eight bytes hold the widest scalar passed to putScalar.
    uint8_t m_scratch[8] = {};
};

// Keeps a pointer and not a copy, so the source bytes must outlive the reader. A read that fails
// its bounds check leaves the position unchanged.
class WireReader {
public:
    WireReader(const uint8_t *data, qsizetype length) : m_data(data), m_length(length) {}
    explicit WireReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uint8_t *>(bytes.data())), m_length(bytes.size()) {}

    uint8_t getU8();
    uint16_t getU16() { return getScalar<uint16_t>(); }
    int32_t getI32() { return getScalar<int32_t>(); }
    uint32_t getU32() { return getScalar<uint32_t>(); }
    float getF32() { return getScalar<float>(); }
    int64_t getI64() { return getScalar<int64_t>(); }
    uint64_t getU64() { return getScalar<uint64_t>(); }
    double getF64() { return getScalar<double>(); }
    QByteArray getBytes(qsizetype n);
    QString getUtf8(qsizetype n);
    qsizetype position() const { return m_pos; }
    // Lists use this to limit what they reserve, and decodeWhole to detect leftover bytes.
    qsizetype remaining() const { return m_length - m_pos; }

private:
    void need(qsizetype n) const;
    template<class T> T getScalar()
    {
        need(sizeof(T));
        T v;
        // Copied rather than read through a cast pointer because values may be unaligned: an int64
        // after a single flag byte starts at offset 1.
        std::memcpy(&v, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }

    const uint8_t *m_data;
    qsizetype m_length;
    // Stays between 0 and m_length, since each advance follows a successful need.
    qsizetype m_pos = 0;
};

// Encoder and decoder of one wire type. Declared types get generated specialisations.
template<class T> struct WireCoder;

// The cast in read bridges types such as qint64 and int64_t, which have the same width but can be
// distinct types.
#define QUONTA_WIRE_SCALAR(T, put, get)                                   \
    template<> struct WireCoder<T> {                                      \
        static void write(WireWriter &w, T v) { w.put(v); }               \
        static T read(WireReader &r) { return T(r.get()); }               \
    };
QUONTA_WIRE_SCALAR(quint8, putU8, getU8)
QUONTA_WIRE_SCALAR(quint16, putU16, getU16)
QUONTA_WIRE_SCALAR(qint32, putI32, getI32)
QUONTA_WIRE_SCALAR(quint32, putU32, getU32)
QUONTA_WIRE_SCALAR(float, putF32, getF32)
QUONTA_WIRE_SCALAR(qint64, putI64, getI64)
QUONTA_WIRE_SCALAR(quint64, putU64, getU64)
QUONTA_WIRE_SCALAR(double, putF64, getF64)
#undef QUONTA_WIRE_SCALAR

template<> struct WireCoder<bool> {
    static void write(WireWriter &w, bool v) { w.putU8(v ? 1 : 0); }
    // Writing produces only 0 or 1, but any non-zero byte reads as true.
    static bool read(WireReader &r) { return r.getU8() != 0; }
};

template<> struct WireCoder<QString> {
    static void write(WireWriter &w, const QString &v);
    static QString read(WireReader &r);
};

template<> struct WireCoder<QByteArray> {
    static void write(WireWriter &w, const QByteArray &v);
    static QByteArray read(WireReader &r);
};

qint32 readWireCount(WireReader &r);

// A 32-bit count and then the elements with nothing between them: a QList<qint32> of two values
// takes 4 + 4 + 4 = 12 bytes.
template<class T> struct WireCoder<QList<T>> {
    static void write(WireWriter &w, const QList<T> &v)
    {
        w.putU32(uint32_t(v.size()));
        for (const auto &e : v)
            WireCoder<T>::write(w, e);
    }
    static QList<T> read(WireReader &r)
    {
        const qint32 n = readWireCount(r);
        QList<T> out;
        // a hostile count must not reserve gigabytes before the reads fail
        out.reserve(std::min<qsizetype>(n, r.remaining()));
        // When the count promises more elements than the bytes can supply, the element read throws
        // and the partial list is discarded.
        for (qint32 i = 0; i < n; ++i)
            out.append(WireCoder<T>::read(r));
        return out;
    }
};

// One flag byte, followed by the value only if present, so an absent optional takes a single byte
// whatever its type.
template<class T> struct WireCoder<std::optional<T>> {
    static void write(WireWriter &w, const std::optional<T> &v)
    {
        w.putU8(v ? 1 : 0);
        if (v)
            WireCoder<T>::write(w, *v);
    }
    static std::optional<T> read(WireReader &r)
    {
        if (r.getU8() == 0)
            return std::nullopt;
        return WireCoder<T>::read(r);
    }
};

template<class A, class B> struct WireCoder<std::pair<A, B>> {
    static void write(WireWriter &w, const std::pair<A, B> &v)
    {
        WireCoder<A>::write(w, v.first);
        WireCoder<B>::write(w, v.second);
    }
    static std::pair<A, B> read(WireReader &r)
    {
        // Separate statements fix the order of the reads; as arguments of one function call they
        // could run in either order.
        A a = WireCoder<A>::read(r);
        B b = WireCoder<B>::read(r);
        return {std::move(a), std::move(b)};
    }
};

// Same layout as a list of pairs. Entries go out in insertion order, and reading inserts them in
// that order, so the order survives a round trip.
template<class K, class V> struct WireCoder<EngineMap<K, V>> {
    static void write(WireWriter &w, const EngineMap<K, V> &v)
    {
        w.putU32(uint32_t(v.size()));
        for (const auto &e : v) {
            WireCoder<K>::write(w, e.first);
            WireCoder<V>::write(w, e.second);
        }
    }
    static EngineMap<K, V> read(WireReader &r)
    {
        const qint32 n = readWireCount(r);
        EngineMap<K, V> out;
        for (qint32 i = 0; i < n; ++i) {
            // The key is read in its own statement because the order in which the arguments of
            // insert are evaluated is not fixed. A repeated key replaces the earlier value, so the
            // map can end up with fewer than n entries.
            K k = WireCoder<K>::read(r);
            out.insert(k, WireCoder<V>::read(r));
        }
        return out;
    }
};

// One whole encoded value (an event, a stream's item); throws when it does not decode or
// bytes follow it.
template<class T> T decodeWhole(const QByteArray &encoded)
{
    WireReader reader(encoded);
    T value = WireCoder<T>::read(reader);
    // Five bytes decoded as a qint32 leave one over and throw here; three bytes already fail in
    // the reader with an EngineRangeError.
    if (reader.remaining() != 0)
        throw std::runtime_error("bytes after the value");
    return value;
}
