// The answer of a task a test starts without awaiting (a menu or dialog still open), read once
// the test has driven the view to its end.
#pragma once

#include <QCoroTask>
#include <memory>

namespace quonta_test {

template<class T> struct Settled {
    bool done = false;
    T value{};
};

template<class T> QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

} // namespace quonta_test
