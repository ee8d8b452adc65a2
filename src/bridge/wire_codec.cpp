/*
 * Builds call arguments in memory obtained from the engine's buffer functions and reads replies
 * back with bounds checks. The writer checks for room before each put, grows the buffer when
 * needed and gives it away once through handOver; later puts throw. The reader moves a cursor over
 * bytes it does not own and calls need before touching them. Texts and byte arrays share one
 * layout, a 32-bit byte count followed by the bytes.
 */
#include "bridge/wire_codec.h"

#include <QStringDecoder>

EngineByteBuffer::EngineByteBuffer(const EngineBufferFunctions &fns, int32_t capacity)
    : m_fns(fns), m_ptr(fns.create(capacity)), m_capacity(capacity)
{
    if (!m_ptr)
        throw EngineStateError(QStringLiteral("The engine could not allocate an argument buffer"));
}

EngineByteBuffer::~EngineByteBuffer()
{
    // A buffer that was never handed over is still ours: shrinking to nothing frees it.
    if (m_ptr)
        m_fns.resize(m_ptr, m_capacity, 0);
}

void EngineByteBuffer::resize(int32_t newCapacity)
{
    // The members change only after success, so on a null result the old pointer and capacity are
    // still in place for the destructor.
    uint8_t *p = m_fns.resize(m_ptr, m_capacity, newCapacity);
    if (!p)
        throw EngineStateError(QStringLiteral("The engine could not grow an argument buffer"));
    m_ptr = p;
    m_capacity = newCapacity;
}

uint8_t *EngineByteBuffer::release()
{
    // The null left behind tells the destructor that there is nothing to free.
    return std::exchange(m_ptr, nullptr);
}

// The starting capacity must not be zero, because putU8 grows by doubling.
WireWriter::WireWriter(const EngineBufferFunctions &fns) : m_buffer(fns, 8) {}

void WireWriter::putU8(uint8_t v)
{
    if (m_finished)
        throw EngineStateError(QStringLiteral("This argument buffer was already handed to the engine"));
    if (m_length == m_buffer.capacity())
        m_buffer.resize(m_buffer.capacity() * 2);
    m_buffer.data()[m_length++] = v;
}

void WireWriter::ensureRoom(int32_t n)
{
    if (m_finished)
        throw EngineStateError(QStringLiteral("This argument buffer was already handed to the engine"));
    // Added in 64 bits so that the sum cannot wrap before it is compared with the limit.
    const int64_t needed = int64_t(m_length) + n;
    if (needed > INT32_MAX)
        throw EngineArgumentError(QStringLiteral("An engine call's arguments exceed 2 GiB"));
    // Also grows when the write would fill the buffer exactly: 4 bytes held plus 4 new reach 8, so
    // 8 becomes 16. A large write takes its own size instead: 4 plus 100 gives 104.
    if (needed >= m_buffer.capacity())
        m_buffer.resize(int32_t(std::max<int64_t>(int64_t(m_buffer.capacity()) * 2, needed)));
}

void WireWriter::putBytes(const void *data, int32_t n)
{
    ensureRoom(n);
    // An empty write may come with a null pointer, which memcpy must not receive.
    if (n > 0)
        std::memcpy(m_buffer.data() + m_length, data, size_t(n));
    m_length += n;
}

WireWriter::HandOver WireWriter::handOver()
{
    if (m_finished)
        throw EngineStateError(QStringLiteral("This argument buffer was already handed to the engine"));
    m_finished = true;
    // Filled in before release, which sets the buffer's pointer to null.
    HandOver h{m_buffer.data(), m_buffer.capacity(), m_length};
    m_buffer.release();
    return h;
}

void WireReader::need(qsizetype n) const
{
    // A read may end exactly at the end: at offset 6 of 8, two bytes pass and four throw.
    if (n < 0 || m_pos + n > m_length)
        throw EngineRangeError(QStringLiteral("Engine reply ended early: %1 byte(s) needed at offset %2 of %3")
                                   .arg(n).arg(m_pos).arg(m_length));
}

uint8_t WireReader::getU8()
{
    need(1);
    return m_data[m_pos++];
}

QByteArray WireReader::getBytes(qsizetype n)
{
    need(n);
    QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), n);
    m_pos += n;
    return out;
}

QString WireReader::getUtf8(qsizetype n)
{
    need(n);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call only prepares the conversion and the assignment to QString runs it, so hasError has
    // to be asked afterwards.
    QString s = decoder(QByteArrayView(m_data + m_pos, n));
    if (decoder.hasError())
        throw EngineFormatError(QStringLiteral("Engine reply holds malformed UTF-8 at offset %1").arg(m_pos));
    m_pos += n;
    return s;
}

qint32 readWireCount(WireReader &r)
{
    // Read as signed, so a count of 0xFFFFFFFF arrives as -1 and is refused.
    const qint32 n = r.getI32();
    if (n < 0)
        throw EngineRangeError(QStringLiteral("Negative length %1 in engine reply").arg(n));
    return n;
}

void WireCoder<QString>::write(WireWriter &w, const QString &v)
{
    const QByteArray utf8 = v.toUtf8();
    // The count is in UTF-8 bytes, not QString units: "é" has size 1 but writes a count of 2. Null
    // and empty texts both write 0.
    w.putU32(uint32_t(utf8.size()));
    w.putBytes(utf8.constData(), int32_t(utf8.size()));
}

QString WireCoder<QString>::read(WireReader &r)
{
    return r.getUtf8(readWireCount(r));
}

void WireCoder<QByteArray>::write(WireWriter &w, const QByteArray &v)
{
    w.putU32(uint32_t(v.size()));
    w.putBytes(v.constData(), int32_t(v.size()));
}

QByteArray WireCoder<QByteArray>::read(WireReader &r)
{
    return r.getBytes(readWireCount(r));
}
