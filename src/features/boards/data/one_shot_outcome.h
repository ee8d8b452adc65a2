// The end of one piece of work that several coroutines wait for: done, or failed with an error.
// Waiting on a settled outcome returns at once (or rethrows its error).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <exception>
#include <memory>

class OneShotOutcome : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isSettled() const { return m_settled; }
    std::exception_ptr error() const { return m_error; }
    void succeed() { settle(nullptr); }
    void fail(std::exception_ptr error) { settle(std::move(error)); }

    // Waits until the outcome is settled; rethrows its error unless `quiet`.
    static QCoro::Task<void> wait(std::shared_ptr<OneShotOutcome> outcome, bool quiet = false);

signals:
    void settled();

private:
    void settle(std::exception_ptr error);

    bool m_settled = false;
    std::exception_ptr m_error;
};
