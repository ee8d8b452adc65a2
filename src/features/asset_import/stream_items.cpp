/*
 * Queues the items an engine stream delivers and hands them to a coroutine one by one: the
 * stream's callbacks fill the queue and call wake, which posts the resumption of a reader
 * suspended in next.
 */
#include "stream_items.h"

struct StreamItems::Arrival {
    StreamItems *items;
    bool await_ready() const noexcept { return !items->m_items.isEmpty() || items->m_ended; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { items->m_waiter = waiter; }
    void await_resume() const noexcept {}
};

StreamItems::StreamItems(std::shared_ptr<EngineStream> stream) : m_stream(std::move(stream))
{
    m_stream->listenValues(
        [this](const QByteArray &item) {
            m_items.append(item);
            wake();
        },
        [this](const EngineError &error) { m_error = EngineError(error.message(), error.code()); },
        [this] {
            m_ended = true;
            wake();
        });
}

StreamItems::~StreamItems()
{
    if (!m_ended)
        m_stream->cancel();
}

void StreamItems::wake()
{
    if (!m_waiter || m_wakePosted)
        return;
    m_wakePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePosted = false;
            // Cleared before resuming, because the reader may wait again, or destroy this object,
            // while resume runs.
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<QByteArray>> StreamItems::next()
{
    while (m_items.isEmpty() && !m_ended) {
        Arrival arrival{this};
        co_await arrival;
    }
    if (!m_items.isEmpty())
        co_return m_items.takeFirst();
    // Reached only with the queue empty, so items that came before the error are handed out first.
    if (m_error)
        throw EngineError(*m_error);
    co_return std::nullopt;
}
