/*
 * Carries a question from an import to whoever answers it, and the answer back. publish stores the
 * question and signals it; complete keeps the first answer and emits completed, which resumes the
 * import awaiting result. m_open lists the published answers weakly and apart from the state, so
 * cancelOpen also reaches questions that a later publication has replaced.
 */
#include "duplicate_resolver.h"

#include <QCoroSignal>

QString toString(DuplicateResolution resolution)
{
    switch (resolution) {
    case DuplicateResolution::replaceExisting: return QStringLiteral("DuplicateResolution.replaceExisting");
    case DuplicateResolution::keepBoth: return QStringLiteral("DuplicateResolution.keepBoth");
    case DuplicateResolution::useExisting: return QStringLiteral("DuplicateResolution.useExisting");
    case DuplicateResolution::cancel: return QStringLiteral("DuplicateResolution.cancel");
    }
    return QStringLiteral("DuplicateResolution.?");
}

DuplicateMatchCandidate DuplicateMatchCandidate::of(const DuplicateCandidate &candidate)
{
    return {.assetId = candidate.asset_id, .confidence = int(candidate.confidence), .signals_ = candidate.signals_};
}

bool DuplicateAnswer::complete(DuplicateResolutionResult result)
{
    if (m_result)
        return false;
    // Stored before the signal, because result reads it on resuming.
    m_result = std::move(result);
    emit completed();
    return true;
}

QCoro::Task<DuplicateResolutionResult> DuplicateAnswer::result()
{
    // An answer already given is returned without waiting, as completed is not emitted again.
    if (!m_result)
        co_await qCoro(this, &DuplicateAnswer::completed);
    co_return *m_result;
}

void DuplicateResolverNotifier::publish(DuplicateResolver resolver)
{
    m_open.removeIf([](const std::weak_ptr<DuplicateAnswer> &a) {
        const auto live = a.lock();
        return !live || live->isCompleted();
    });
    m_open.append(resolver.completer);
    m_state = std::move(resolver);
    emit stateChanged();
}

void DuplicateResolverNotifier::clear()
{
    if (!m_state)
        return;
    m_state.reset();
    emit stateChanged();
}

void DuplicateResolverNotifier::cancelOpen()
{
    // Emptied first, since a cancelled import may publish again during the loop.
    const auto open = std::exchange(m_open, {});
    clear();
    for (const auto &weak : open)
        if (const auto answer = weak.lock())
            answer->complete({.resolution = DuplicateResolution::cancel, .selectedAssetId = {}, .mergeTags = true});
}
