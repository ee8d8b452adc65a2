// A sequence of text items from the engine (import progress, the event feed). Items that
// arrive before anyone listens are kept until `listen` is called.
#pragma once

#include "bridge/engine_errors.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <variant>

class EngineStream : public QObject {
    Q_OBJECT
public:
    using ItemFn = std::function<void(const QString &)>;
    using ErrorFn = std::function<void(const EngineError &)>;
    using DoneFn = std::function<void()>;
    // An item that is an encoded value rather than a text (the event feed's EngineEvent), for
    // the caller's WireCoder.
    using ValueFn = std::function<void(const QByteArray &encoded)>;

    explicit EngineStream(qint64 port);
    ~EngineStream() override;

    // Starts delivery: buffered items first, then live ones. Signals fire as well.
    void listen(ItemFn onItem = {}, ErrorFn onError = {}, DoneFn onDone = {});
    // The same for a stream whose items are encoded values; call it before control returns to
    // the event loop, so that no item is read as a text.
    void listenValues(ValueFn onValue, ErrorFn onError = {}, DoneFn onDone = {});
    bool takesValues() const { return bool(m_onValue); }
    void pause();
    void resume();
    // Stops listening and closes the port; later posts from the engine are lost.
    void cancel();

    bool isClosed() const { return m_closed; }
    bool isCancelled() const { return m_cancelled; }
    qint64 port() const { return m_port; }

    // Fed by the bridge.
    void addItem(const QString &item);
    void addValue(const QByteArray &encoded);
    void addError(std::exception_ptr error);
    void end();

signals:
    void item(const QString &item);
    void valueItem(const QByteArray &encoded);
    void errorOccurred(const QString &message);
    void finished();

private:
    struct Done {};
    using Event = std::variant<QString, QByteArray, std::exception_ptr, Done>;
    void push(Event e);
    void drain();
    void closePort();

    qint64 m_port;
    QList<Event> m_pending;
    ItemFn m_onItem;
    ValueFn m_onValue;
    ErrorFn m_onError;
    DoneFn m_onDone;
    bool m_listening = false;
    bool m_paused = false;
    bool m_inputClosed = false; // no more events will be accepted
    bool m_closed = false;      // the consumer saw the end
    bool m_cancelled = false;
};

// The first argument of every stream-returning engine function. Serialising it creates
// the port and the stream once; serialising it again yields the same port number.
class EngineStreamSink {
public:
    EngineStreamSink();
    qint64 serialize();
    std::shared_ptr<EngineStream> stream() const { return m_stream; }
    QString portName() const { return m_name; }

    // Port names carry a per-process counter; the name only labels the port.
    static QString nextPortName();

private:
    QString m_name;
    std::shared_ptr<EngineStream> m_stream;
};
