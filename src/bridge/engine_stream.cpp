/*
 * Queues the events that arrive for one engine port and hands them to callbacks and signals once
 * someone listens. Input passes through push, which appends to the pending list and calls drain;
 * drain delivers in order while the stream is listening, not paused and not closed. The sink opens
 * the port with a handler that sorts each message into a value, a text, an end or an error. No
 * lock guards this state, so calls for one stream must not overlap between threads.
 */
#include "bridge/engine_stream.h"

#include "bridge/engine_call.h"
#include "bridge/host_runtime.h"

EngineStream::EngineStream(qint64 port) : m_port(port) {}

EngineStream::~EngineStream()
{
    closePort();
}

void EngineStream::listen(ItemFn onItem, ErrorFn onError, DoneFn onDone)
{
    // The callbacks must be in place before drain, which delivers buffered events inside this
    // call.
    m_onItem = std::move(onItem);
    m_onError = std::move(onError);
    m_onDone = std::move(onDone);
    m_listening = true;
    drain();
}

void EngineStream::listenValues(ValueFn onValue, ErrorFn onError, DoneFn onDone)
{
    // Set first, since listen drains at once and leaves this callback alone.
    m_onValue = std::move(onValue);
    listen({}, std::move(onError), std::move(onDone));
}

void EngineStream::pause()
{
    m_paused = true;
}

void EngineStream::resume()
{
    m_paused = false;
    drain();
}

void EngineStream::cancel()
{
    // The stream closes without calling onDone, and a cancel made inside a callback ends drain's
    // loop after the current event.
    m_cancelled = true;
    m_inputClosed = true;
    m_closed = true;
    m_pending.clear();
    closePort();
}

void EngineStream::addItem(const QString &item)
{
    push(item);
}

void EngineStream::addValue(const QByteArray &encoded)
{
    push(encoded);
}

void EngineStream::addError(std::exception_ptr error)
{
    // An error also ends the stream, so the listener gets onError and then onDone.
    push(error);
    push(Done{});
}

void EngineStream::end()
{
    push(Done{});
}

void EngineStream::push(Event e)
{
    if (m_inputClosed)
        return;
    if (std::holds_alternative<Done>(e)) {
        // Input and port close at once, while events already queued still wait for delivery.
        m_inputClosed = true;
        closePort();
    }
    m_pending.append(std::move(e));
    drain();
}

void EngineStream::drain()
{
    // The flags are read again for each event, so a callback can pause or cancel before the next
    // one.
    while (m_listening && !m_paused && !m_closed && !m_pending.isEmpty()) {
        Event e = m_pending.takeFirst();
        if (auto *text = std::get_if<QString>(&e)) {
            if (m_onItem)
                m_onItem(*text);
            emit item(*text);
        } else if (auto *value = std::get_if<QByteArray>(&e)) {
            if (m_onValue)
                m_onValue(*value);
            emit valueItem(*value);
        } else if (auto *err = std::get_if<std::exception_ptr>(&e)) {
            QString message;
            try {
                // Rethrowing recovers the concrete type; other standard exceptions are wrapped so
                // that onError still gets an EngineError.
                std::rethrow_exception(*err);
            } catch (const EngineError &ex) {
                message = ex.toString();
                if (m_onError)
                    m_onError(ex);
            } catch (const std::exception &ex) {
                EngineBridgeError wrapped(QString::fromUtf8(ex.what()));
                message = wrapped.message();
                if (m_onError)
                    m_onError(wrapped);
            }
            emit errorOccurred(message);
        } else {
            m_closed = true;
            if (m_onDone)
                m_onDone();
            emit finished();
        }
    }
}

void EngineStream::closePort()
{
    if (m_port != 0) {
        HostRuntime::instance().closePort(m_port);
        m_port = 0;
    }
}

QString EngineStreamSink::nextPortName()
{
    static int counter = 0;
    return QStringLiteral("__engine_streamsink_EngineStreamSink_%1").arg(counter++);
}

EngineStreamSink::EngineStreamSink() = default;

qint64 EngineStreamSink::serialize()
{
    if (m_stream)
        return m_stream->port();
    m_name = nextPortName();
    // The handler must exist before the stream, which needs the port number, so it captures a cell
    // that is filled in afterwards. The weak pointer keeps the handler from holding the stream
    // alive.
    auto weak = std::make_shared<std::weak_ptr<EngineStream>>();
    const qint64 port = HostRuntime::instance().openPort(m_name, [weak](const QByteArray &bytes) {
        auto stream = weak->lock();
        if (!stream || stream->isCancelled())
            return;
        try {
            // A value item is the success byte and the encoded value; the reader is the listener's.
            if (stream->takesValues() && !bytes.isEmpty() && bytes.front() == 0)
                stream->addValue(bytes.mid(1));
            else
                stream->addItem(decodeReply<QString>(bytes, EngineErrorKind::EngineException));
        } catch (const EngineEndOfStream &) {
            stream->end();
        } catch (...) {
            stream->addError(std::current_exception());
        }
    });
    m_stream = std::make_shared<EngineStream>(port);
    *weak = m_stream;
    return port;
}
