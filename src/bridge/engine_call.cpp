/*
 * Holds the parts of an engine call that do not depend on its result type: encoding and
 * dispatching the arguments, and turning a failed reply into an exception. The call templates in
 * the header decode the successful replies and use these functions for the rest.
 */
#include "bridge/engine_call.h"

#include "bridge/engine_lib.h"

namespace {
// The code that follows the text of an error reply; replies without one are `unspecified`.
EngineErrorCode readErrorCode(WireReader &r)
{
    if (r.remaining() < 4)
        return EngineErrorCode::unspecified;
    const qint32 code = r.getI32();
    // With a count of 8, codes 1 to 7 are accepted; 0, negatives and 8 upwards become
    // `unspecified`, so the cast cannot make a value outside the enumeration.
    return code > 0 && code < EnumInfo<EngineErrorCode>::count ? EngineErrorCode(code) : EngineErrorCode::unspecified;
}
} // namespace

void throwReplyFailure(quint8 action, WireReader &r, EngineErrorKind error, QByteArrayView raw)
{
    switch (action) {
    case 1:
        switch (error) {
        case EngineErrorKind::Text: {
            // Read in its own statement because the code follows the text in the reply, and the
            // order in which function arguments are evaluated is not fixed.
            QString text = WireCoder<QString>::read(r);
            throw EngineTextError(std::move(text), readErrorCode(r));
        }
        case EngineErrorKind::EngineException: {
            QString text = WireCoder<QString>::read(r);
            throw EngineException(std::move(text), readErrorCode(r));
        }
        case EngineErrorKind::None: {
            QStringList bytes;
            // `raw` is the whole reply, so the list starts with the action byte.
            for (char c : raw)
                bytes.append(QString::number(quint8(c)));
            throw EngineBridgeError(QStringLiteral("An error reply arrived for an engine function without an error decoder: [")
                                    + bytes.join(QStringLiteral(", ")) + QLatin1Char(']'));
        }
        }
        break;
    case 2:
        throw EngineEndOfStream{};
    case 3: {
        const qint32 n = r.getI32();
        throw EnginePanicException(r.getUtf8(n));
    }
    default:
        break;
    }
    throw EngineBridgeError(QStringLiteral("Unsupported message (action=%1)").arg(action));
}

void EngineCallHandler::dispatchAsync(qint32 functionId, qint64 port, const EngineEncodeFn &encode)
{
    WireWriter w(m_binding.bufferFunctions());
    encode(w);
    const auto h = w.handOver();
    m_binding.dispatchPrimary(functionId, port, h.ptr, h.capacity, h.length);
}

EngineSyncResult EngineCallHandler::dispatchSync(qint32 functionId, const EngineEncodeFn &encode)
{
    try {
        WireWriter w(m_binding.bufferFunctions());
        encode(w);
        const auto h = w.handOver();
        return m_binding.dispatchSync(functionId, h.ptr, h.capacity, h.length);
    } catch (const EngineError &) {
        // Bridge errors keep their type; other standard exceptions become a panic error below, so
        // a caller catching EngineError sees those too.
        throw;
    } catch (const std::exception &e) {
        throw EnginePanicException(QStringLiteral("EXECUTE_SYNC_ABORT ") + QString::fromUtf8(e.what()) + QStringLiteral(" ")
                                   + EngineNativeBinding::stackTrace());
    }
}

void EngineCallHandler::freeSyncResult(EngineSyncResult result)
{
    m_binding.freeSyncResult(result);
}

std::shared_ptr<EngineStream> EngineCallHandler::runSyncStreamCall(qint32 functionId, EngineEncodeFn encode, EngineErrorKind error)
{
    EngineStreamSink sink;
    // The sink's number goes ahead of the function's own arguments, as a decimal string. Capturing
    // by reference works because runSyncCall encodes before it returns.
    auto withSink = [&sink, &encode](WireWriter &w) {
        WireCoder<QString>::write(w, QString::number(sink.serialize()));
        encode(w);
    };
    try {
        runSyncCall<void>(functionId, withSink, error);
    } catch (...) {
        // The caller gets no stream when the call fails, so it has to be cancelled here.
        if (auto s = sink.stream())
            s->cancel();
        throw;
    }
    return sink.stream();
}
