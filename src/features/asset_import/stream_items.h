// Reads an engine stream of encoded items (decoded by the caller with the generated codec) one
// item at a time from a coroutine, so that the next item waits until the current one is fully
// handled.
#pragma once

#include "bridge/engine_errors.h"
#include "bridge/engine_stream.h"

#include <QCoroTask>
#include <QObject>
#include <QByteArray>
#include <QList>
#include <coroutine>
#include <memory>
#include <optional>

class StreamItems : public QObject {
    Q_OBJECT
public:
    explicit StreamItems(std::shared_ptr<EngineStream> stream);
    // A stream left before its end is cancelled: the engine's later items are dropped.
    ~StreamItems() override;

    // The next item, or nothing at the end; throws the stream's error.
    QCoro::Task<std::optional<QByteArray>> next();

private:
    struct Arrival;
    // Resumes the waiting reader from the event loop, once per wait, never from inside the
    // stream's own delivery (the reader may end and drop the stream).
    void wake();

    std::coroutine_handle<> m_waiter;
    bool m_wakePosted = false;
    std::shared_ptr<EngineStream> m_stream;
    QList<QByteArray> m_items;
    std::optional<EngineError> m_error;
    bool m_ended = false;
};
