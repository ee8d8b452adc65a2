// Waiting on a task or a future for a bounded time, running the event loop meanwhile.
#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>

namespace quonta_test {

template<class T>
struct Settled {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template<class T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<Settled<T>> into)
{
    try {
        into->value.emplace(co_await std::move(task));
    } catch (...) {
        into->error = std::current_exception();
    }
    into->done = true;
}

// The task's value, or none when it failed or did not finish within `ms`.
template<class T>
std::optional<T> within(QCoro::Task<T> task, int ms = 20000)
{
    auto into = std::make_shared<Settled<T>>();
    settleInto(std::move(task), into);
    QTest::qWaitFor([&] { return into->done; }, ms);
    return into->done && !into->error ? into->value : std::nullopt;
}

inline QCoro::Task<bool> asTask(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

inline QCoro::Task<bool> asTask(QFuture<void> future)
{
    co_await future;
    co_return true;
}

// Whether the task or future finished without failing within `ms`.
inline bool succeeds(QCoro::Task<void> task, int ms = 20000) { return within(asTask(std::move(task)), ms).value_or(false); }
inline bool succeeds(QFuture<void> future, int ms = 20000) { return within(asTask(std::move(future)), ms).value_or(false); }

} // namespace quonta_test
