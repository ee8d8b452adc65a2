/*
 * Settles an outcome once and lets coroutines wait on it, then return or rethrow the stored error.
 */
#include "data/one_shot_outcome.h"

#include "core/utils/signal_wait.h"

void OneShotOutcome::settle(std::exception_ptr error)
{
    // The first result stands; a later one changes nothing and emits no signal.
    if (m_settled)
        return;
    m_settled = true;
    m_error = std::move(error);
    emit settled();
}

QCoro::Task<void> OneShotOutcome::wait(std::shared_ptr<OneShotOutcome> outcome, bool quiet)
{
    if (!outcome->isSettled()) {
        OneShotOutcome *raw = outcome.get();
        auto done = quonta::SignalWait(raw, &OneShotOutcome::settled, [raw] { return raw->isSettled(); });
        co_await done;
    }
    if (outcome->error() && !quiet)
        std::rethrow_exception(outcome->error());
}
