// One engine call: encoding the arguments into engine memory, dispatching by function id,
// and turning the single reply into a value or the declared error.
#pragma once

#include "bridge/engine_errors.h"
#include "bridge/engine_stream.h"
#include "bridge/host_runtime.h"
#include "bridge/wire_codec.h"

#include <QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>

class EngineNativeBinding;

enum class EngineErrorKind { Text, EngineException, None };

// The decoders of one function's reply: the success value and, unless the function
// declares none, its error value.
template<class T> struct WireCodec {
    EngineErrorKind error = EngineErrorKind::Text;
    static T decodeSuccess(WireReader &r)
    {
        if constexpr (!std::is_void_v<T>)
            return WireCoder<T>::read(r);
    }
};

using EngineEncodeFn = std::function<void(WireWriter &)>;

// One call in flight: how its arguments are written and how its reply is read.
template<class T> struct EngineCallTask {
    qint32 functionId;
    EngineEncodeFn encode;
    WireCodec<T> codec;
};

// Throws what a reply whose action byte is not 0 stands for. `r` is positioned after it.
[[noreturn]] void throwReplyFailure(quint8 action, WireReader &r, EngineErrorKind error, QByteArrayView raw);

template<class T> T decodeReply(QByteArrayView bytes, EngineErrorKind error)
{
    WireReader r(bytes);
    const quint8 action = r.getU8();
    if (action != 0)
        throwReplyFailure(action, r, error, bytes);
    return WireCodec<T>::decodeSuccess(r);
}

namespace engine_call_detail {
struct ReplySlot {
    std::optional<QByteArray> bytes;
    std::coroutine_handle<> waiter;
    void complete(const QByteArray &b)
    {
        bytes = b;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};
// Holds a plain pointer on purpose: GCC 12 destroys some non-trivial temporaries of a co_await
// operand twice, and a shared_ptr here would then drop one reference too many.
struct ReplyAwaiter {
    ReplySlot *slot;
    bool await_ready() const { return slot->bytes.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { slot->waiter = h; }
    QByteArray await_resume() { return *slot->bytes; }
};
} // namespace engine_call_detail

class EngineCallHandler {
public:
    explicit EngineCallHandler(EngineNativeBinding &binding) : m_binding(binding) {}

    template<class T> QCoro::Task<T> runAsyncCall(qint32 functionId, EngineEncodeFn encode, EngineErrorKind error)
    {
        auto slot = std::make_shared<engine_call_detail::ReplySlot>();
        auto &runtime = HostRuntime::instance();
        const qint64 port = runtime.openPort(
            QStringLiteral("engine_reply"), [slot](const QByteArray &bytes) { slot->complete(bytes); }, true);
        try {
            dispatchAsync(functionId, port, encode);
        } catch (...) {
            runtime.closePort(port);
            throw;
        }
        const QByteArray bytes = co_await engine_call_detail::ReplyAwaiter{slot.get()};
        co_return decodeReply<T>(bytes, error);
    }

    template<class T> T runSyncCall(qint32 functionId, EngineEncodeFn encode, EngineErrorKind error)
    {
        EngineSyncResult result = dispatchSync(functionId, encode);
        if (result.len < 0) {
            freeSyncResult(result);
            throw EngineArgumentError(QStringLiteral("Negative reply length %1 from the engine").arg(result.len));
        }
        // The reply is read in place from engine memory and released exactly once.
        struct Release {
            EngineCallHandler *h;
            EngineSyncResult r;
            ~Release() { h->freeSyncResult(r); }
        } release{this, result};
        return decodeReply<T>(QByteArrayView(result.ptr, result.len), error);
    }

    // The final reply of a stream call is decoded and dropped, but a failure in it still
    // reaches the stream, so a failed import never looks finished.
    template<class T> std::shared_ptr<EngineStream> runAsyncStreamCall(qint32 functionId, EngineEncodeFn encode, EngineErrorKind error)
    {
        EngineStreamSink sink;
        auto &runtime = HostRuntime::instance();
        auto weak = std::make_shared<std::weak_ptr<EngineStream>>();
        const qint64 port = runtime.openPort(QStringLiteral("engine_reply"), [weak, error](const QByteArray &bytes) {
            try {
                decodeReply<T>(bytes, error);
            } catch (...) {
                if (auto stream = weak->lock())
                    stream->addError(std::current_exception());
            }
        }, true);
        try {
            dispatchAsync(functionId, port, [&sink, &encode](WireWriter &w) {
                WireCoder<QString>::write(w, QString::number(sink.serialize()));
                encode(w);
            });
        } catch (...) {
            runtime.closePort(port);
            throw;
        }
        *weak = sink.stream();
        return sink.stream();
    }

    std::shared_ptr<EngineStream> runSyncStreamCall(qint32 functionId, EngineEncodeFn encode, EngineErrorKind error);

    EngineNativeBinding &binding() { return m_binding; }

private:
    void dispatchAsync(qint32 functionId, qint64 port, const EngineEncodeFn &encode);
    EngineSyncResult dispatchSync(qint32 functionId, const EngineEncodeFn &encode);
    void freeSyncResult(EngineSyncResult result);

    EngineNativeBinding &m_binding;
};

// What the generated EngineApiImpl builds on: the handler and the native binding.
class EngineApiImplPlatform {
public:
    explicit EngineApiImplPlatform(EngineCallHandler &handler) : m_handler(handler) {}
    EngineCallHandler &handler() { return m_handler; }
    EngineNativeBinding &binding() { return m_handler.binding(); }

private:
    EngineCallHandler &m_handler;
};
