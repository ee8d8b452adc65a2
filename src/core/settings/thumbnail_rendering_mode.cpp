/*
 * Keeps the thumbnail rendering mode and turns it into cache limits. The notifier shows quality at
 * once, reads the stored mode in the background, and uses a generation count so that a read
 * overtaken by invalidate() has no effect; a mode set during the read wins over the stored one.
 * The cache policy stands apart from the notifier: it is handed a mode and passes the matching
 * limits to its callback when the mode changes.
 */
#include "core/settings/thumbnail_rendering_mode.h"
#include "core/utils/signal_wait.h"

#include "core/settings/settings_log.h"
#include "core/utils/app_exception.h"

#include <QPointer>

namespace {
QString nameOf(ThumbnailRenderingMode mode)
{
    return mode == ThumbnailRenderingMode::performance ? QStringLiteral("performance") : QStringLiteral("quality");
}
} // namespace

ThumbnailRenderingModeNotifier::ThumbnailRenderingModeNotifier(std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("thumbnailRenderingModeProvider"));
    invalidate();
}

void ThumbnailRenderingModeNotifier::invalidate()
{
    const quint64 generation = ++m_generation;
    m_state = ThumbnailRenderingMode::quality;
    m_restoring = true;
    m_setDuringRestore = false;
    restore(generation);
}

QCoro::Task<void> ThumbnailRenderingModeNotifier::restored()
{
    QPointer<ThumbnailRenderingModeNotifier> self(this);
    while (self && self->m_restoring)
        co_await quonta::nextSignal(self.data(), &ThumbnailRenderingModeNotifier::restoreFinished);
}

QCoro::Task<void> ThumbnailRenderingModeNotifier::restore(quint64 generation)
{
    QPointer<ThumbnailRenderingModeNotifier> self(this);
    auto store = m_store;
    // Stays empty when the read fails, and then quality, set by invalidate(), remains.
    std::optional<QString> text;
    try {
        text = co_await store->getSetting(QLatin1String(kStorageKey));
    } catch (const std::exception &e) {
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to read the thumbnail rendering mode: " + errorText(e);
    }
    if (!self || self->m_generation != generation)
        co_return;
    // A mode the user chose meanwhile is newer than the stored one.
    if (!self->m_setDuringRestore && text == QStringLiteral("performance"))
        self->m_state = ThumbnailRenderingMode::performance;
    // Cleared before the signal, because restored() tests it again when it wakes.
    self->m_restoring = false;
    emit self->restoreFinished();
}

QCoro::Task<void> ThumbnailRenderingModeNotifier::setMode(ThumbnailRenderingMode mode)
{
    if (m_restoring)
        m_setDuringRestore = true;
    m_state = mode;
    // Keeps the store alive during the write; nothing after the await touches the notifier. A
    // failed write leaves the new mode showing.
    auto store = m_store;
    co_await store->setSetting(QLatin1String(kStorageKey), nameOf(mode));
}

QCoro::Task<void> setThumbnailRenderingMode(ThumbnailRenderingModeNotifier &notifier, ThumbnailRenderingMode mode)
{
    return notifier.setMode(mode);
}

ThumbnailImageCachePolicy::Limits ThumbnailImageCachePolicy::limitsFor(ThumbnailRenderingMode mode)
{
    if (mode == ThumbnailRenderingMode::performance)
        return {64LL * 1024 * 1024, 320};
    return {96LL * 1024 * 1024, 420};
}

ThumbnailImageCachePolicy::ThumbnailImageCachePolicy(std::function<void(Limits)> apply) : m_apply(std::move(apply))
{
    // Without a cache to size (a test that does not look) there is nothing to set.
    if (!m_apply)
        m_apply = [](Limits) {};
}

void ThumbnailImageCachePolicy::applyThumbnailImageCachePolicy(ThumbnailRenderingMode mode)
{
    // m_applied is empty before the first call, so that call reaches the callback even for
    // quality.
    if (m_applied == mode)
        return;
    m_applied = mode;
    m_apply(limitsFor(mode));
}
