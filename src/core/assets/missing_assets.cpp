/*
 * Keeps the set of missing asset ids, filled by two routes over the same verify hook. check() is
 * the provider's own build and returns its result, while verifyReferencedAssets() runs on request
 * and publishes through setState(). Both record a success in m_lastKnown, the set a failed build
 * falls back to, and both log a std::exception instead of passing it on.
 */
#include "core/assets/missing_assets.h"

#include "api/verification.h"
#include "core/utils/app_exception.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMissingAssets, "quonta.grid.missing")

MissingAssets::MissingAssets(Dependencies deps, QObject *parent)
    : AsyncProvider<QSet<QString>>(QStringLiteral("missingAssetsProvider"), [this] { return check(); }, parent),
      m_deps(std::move(deps))
{
    if (!m_deps.verify)
        m_deps.verify = [] { return api::verifyReferencedAssets(); };
}

// The build: a check that never fails the provider, so a failed one reads as the last known set.
QCoro::Task<QSet<QString>> MissingAssets::check()
{
    QPointer<MissingAssets> self(this);
    // Copied before the await, since the object may be gone by the time a check fails and the
    // fallback must not touch its members.
    const QSet<QString> before = m_lastKnown;
    qCDebug(lcMissingAssets) << "Starting missing asset verification...";
    try {
        auto call = m_deps.verify();
        const QList<QString> ids = co_await call;
        const QSet<QString> found(ids.begin(), ids.end());
        // A few ids name the kind of loss; all of them would put megabytes in one log line.
        qCDebug(lcMissingAssets).noquote() << "Found" << found.size() << "missing assets:" << ids.mid(0, 10)
                                           << (ids.size() > 10 ? "..." : "");
        // Only the member needs the object alive; the result itself is a local and is returned
        // either way.
        if (self)
            self->m_lastKnown = found;
        co_return found;
    } catch (const std::exception &e) {
        qCWarning(lcMissingAssets).noquote() << "Failed to verify referenced assets:" << errorText(e);
    }
    co_return before;
}

QCoro::Task<void> MissingAssets::verifyReferencedAssets()
{
    QPointer<MissingAssets> self(this);
    try {
        auto call = m_deps.verify();
        const QList<QString> ids = co_await call;
        if (!self)
            co_return;
        // Recorded along with the state, so that a later failed check() returns this set and not
        // an older one.
        self->m_lastKnown = QSet<QString>(ids.begin(), ids.end());
        self->setState(AsyncValue<QSet<QString>>::data(self->m_lastKnown));
        qCDebug(lcMissingAssets) << "Updated state with" << self->m_lastKnown.size() << "missing assets";
    } catch (const std::exception &e) {
        qCWarning(lcMissingAssets).noquote() << "Failed to verify referenced assets:" << errorText(e);
    }
}

QSet<QString> MissingAssets::clear()
{
    // The remembered set is emptied too, or a later check() that fails would bring the old ids
    // back.
    m_lastKnown.clear();
    setState(AsyncValue<QSet<QString>>::data({}));
    return {};
}
