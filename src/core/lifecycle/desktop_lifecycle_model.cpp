/*
 * Converts lifecycle enums to the names used in payloads, builds and strictly reads those payload
 * maps, and keeps the record of this process's window. The readers answer with an empty optional
 * when the type, key or value does not fit, so callers have one failure case to handle. The
 * registry hands out copies: its methods take the stored registration, derive a changed one and
 * put it back through store. Registering and updating draw on one activation counter, and the
 * orders it gives are what resolveRestoreTarget compares.
 */
#include "core/lifecycle/desktop_lifecycle_model.h"

#include <array>
#include <limits>

namespace {
// The enum's number is the index into the table. A value outside it, including a negative one that
// turns huge as size_t, gives a null string instead of reading past the end.
template<class E, size_t N>
QString nameIn(const std::array<const char *, N> &names, E value)
{
    const auto i = size_t(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

// Each table must follow the declaration order of its enum, since position is the only link:
// finalWindowClose is 1 and reads kReasons[1]. A new enumerator needs its name at the same
// position.
constexpr std::array<const char *, 5> kStates{"starting", "foreground", "background", "shuttingDown", "terminated"};
constexpr std::array<const char *, 1> kKinds{"application"};
constexpr std::array<const char *, 2> kHealth{"viable", "closing"};
constexpr std::array<const char *, 5> kReasons{"explicitQuit", "finalWindowClose", "windowsSessionEnd", "osSessionEnd", "crashCleanup"};
constexpr std::array<const char *, 4> kActivations{"restoreExistingWindow", "launchLibraryWindow", "launchStartupFlow",
                                                   "rejectedDuringShutdown"};
constexpr std::array<const char *, 4> kCloses{"ignored", "closeWindow", "enterBackground", "beginShutdown"};
constexpr std::array<const char *, 3> kCoordinator{"restored", "launchRequired", "unavailable"};
constexpr std::array<const char *, 4> kRestores{"activated", "launched", "busy", "unavailable"};

// Tests the stored type instead of asking QVariant to convert, because conversion would also take
// the text "12", a bool or a double as a number.
bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}
} // namespace

QString name(DesktopProcessLifecycleState v) { return nameIn(kStates, v); }
QString name(DesktopWindowKind v) { return nameIn(kKinds, v); }
QString name(DesktopWindowHealth v) { return nameIn(kHealth, v); }
QString name(DesktopShutdownReason v) { return nameIn(kReasons, v); }
QString name(DesktopActivationAction v) { return nameIn(kActivations, v); }
QString name(DesktopCloseAction v) { return nameIn(kCloses, v); }
QString name(DesktopCoordinatorRestoreOutcome v) { return nameIn(kCoordinator, v); }
QString name(DesktopLibraryRestoreOutcome v) { return nameIn(kRestores, v); }

QString toString(DesktopProcessLifecycleState v) { return QStringLiteral("DesktopProcessLifecycleState.") + name(v); }
QString toString(DesktopWindowKind v) { return QStringLiteral("DesktopWindowKind.") + name(v); }
QString toString(DesktopWindowHealth v) { return QStringLiteral("DesktopWindowHealth.") + name(v); }
QString toString(DesktopShutdownReason v) { return QStringLiteral("DesktopShutdownReason.") + name(v); }
QString toString(DesktopActivationAction v) { return QStringLiteral("DesktopActivationAction.") + name(v); }
QString toString(DesktopCloseAction v) { return QStringLiteral("DesktopCloseAction.") + name(v); }
QString toString(DesktopCoordinatorRestoreOutcome v) { return QStringLiteral("DesktopCoordinatorRestoreOutcome.") + name(v); }
QString toString(DesktopLibraryRestoreOutcome v) { return QStringLiteral("DesktopLibraryRestoreOutcome.") + name(v); }

// Starts from a full copy, so whatever the changes leave unset keeps its present value.
DesktopWindowRegistration DesktopWindowRegistration::copyWith(const DesktopWindowRegistrationChanges &changes) const
{
    DesktopWindowRegistration next = *this;
    if (changes.visible)
        next.visible = *changes.visible;
    if (changes.health)
        next.health = *changes.health;
    // An unset id means "keep", so removing the id needs its own flag. The flag wins when both are
    // given.
    if (changes.clearLibraryId)
        next.canonicalLibraryId.reset();
    else if (changes.canonicalLibraryId)
        next.canonicalLibraryId = changes.canonicalLibraryId;
    if (changes.activationOrder)
        next.activationOrder = *changes.activationOrder;
    return next;
}

// ---- contract

namespace DesktopLifecycleContract {

std::optional<QString> normalizeLibraryId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    // Length is measured after trimming: 127 characters with three spaces around them pass, 128
    // without spaces do not.
    const QString trimmed = id->trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 127)
        return std::nullopt;
    return trimmed;
}

std::optional<QString> readCanonicalLibraryId(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant id = value.toMap().value(kLibraryIdKey);
    // A missing key yields an invalid QVariant and stops here too. Numbers are refused rather than
    // turned into text.
    if (id.typeId() != QMetaType::QString)
        return std::nullopt;
    return normalizeLibraryId(id.toString());
}

QVariantMap libraryPayload(const std::optional<QString> &libraryId)
{
    // The key is present even for an id that fails normalisation. Its value is then an invalid
    // QVariant, which readCanonicalLibraryId reads back as no library.
    const auto id = normalizeLibraryId(libraryId);
    return {{kLibraryIdKey, id ? QVariant(*id) : QVariant()}};
}

QVariantMap shutdownPayload(qint64 generation)
{
    return {{kGenerationKey, generation}};
}

QVariantMap shutdownReasonPayload(DesktopShutdownReason reason)
{
    return {{kReasonKey, name(reason)}};
}

std::optional<DesktopShutdownReason> readShutdownReason(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant reason = value.toMap().value(kReasonKey);
    if (reason.typeId() != QMetaType::QString)
        return std::nullopt;
    // Inverse of name(): the matching index is cast back to the enum, so this also depends on the
    // table order. The comparison is case-sensitive, and an unknown name gives no reason.
    for (size_t i = 0; i < kReasons.size(); ++i)
        if (reason.toString() == QLatin1String(kReasons[i]))
            return DesktopShutdownReason(i);
    return std::nullopt;
}

std::optional<qint64> readShutdownGeneration(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant generation = value.toMap().value(kGenerationKey);
    if (!isIntegerType(generation))
        return std::nullopt;
    // Unsigned values above 9223372036854775807 do not fit a qint64, so they are refused before
    // the conversion below could change their sign.
    if (generation.typeId() == QMetaType::ULongLong && generation.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 n = generation.toLongLong();
    if (n <= 0)
        return std::nullopt;
    return n;
}

} // namespace DesktopLifecycleContract

// ---- registry

std::optional<DesktopWindowRegistration> DesktopWindowRegistry::lookup(const QString &windowId) const
{
    for (const auto &w : m_windows)
        if (w.windowId == windowId)
            return w;
    return std::nullopt;
}

// Replaces the entry with the same window id in place or appends a new one, so an id occurs at
// most once and keeps its position.
void DesktopWindowRegistry::store(const DesktopWindowRegistration &registration)
{
    for (auto &w : m_windows) {
        if (w.windowId == registration.windowId) {
            w = registration;
            return;
        }
    }
    m_windows.append(registration);
}

DesktopWindowRegistration DesktopWindowRegistry::registerWindow(const DesktopWindowRegistration &registration)
{
    // Registering again with the same library, visibility and health changes nothing. The given
    // activationOrder is not compared, so such a repeat neither moves the counter nor changes the
    // stored order.
    const auto stored = primary();
    if (stored && stored->canonicalLibraryId == registration.canonicalLibraryId && stored->visible == registration.visible
        && stored->health == registration.health)
        return *stored;

    // An explicit order of 1 or more is taken as given. Otherwise a visible, viable window gets
    // the next number, and a hidden or closing one keeps its stored order, or 0 if it is new. With
    // the counter at 4, a visible window without an order gets 5.
    qint64 order = 0;
    if (registration.activationOrder >= 1)
        order = registration.activationOrder;
    else if (registration.visible && registration.isViable())
        order = ++m_activationCounter;
    else
        order = stored ? stored->activationOrder : 0;
    // Lifts the counter to an explicit order above it, so later numbers stay higher: after an
    // explicit 9 the next one drawn is 10.
    if (order > m_activationCounter)
        m_activationCounter = order;

    // Built afresh, so the window id, runtime id and kind are the defaults whatever the caller
    // passed in.
    DesktopWindowRegistration next;
    next.canonicalLibraryId = registration.canonicalLibraryId;
    next.visible = registration.visible;
    next.health = registration.health;
    next.activationOrder = order;
    store(next);
    return next;
}

std::optional<DesktopWindowRegistration> DesktopWindowRegistry::update(const Update &update)
{
    const auto stored = primary();
    if (!stored)
        return std::nullopt;
    // Viability is judged by the stored health, not by the health in this update. A window already
    // closing gets no new number; with order left empty, copyWith keeps the old one.
    std::optional<qint64> order;
    if (update.markActive && stored->isViable())
        order = ++m_activationCounter;
    // The values are positional and must follow the field order of
    // DesktopWindowRegistrationChanges, which differs from that of Update.
    const auto next = stored->copyWith({update.visible, update.health, update.canonicalLibraryId, update.clearLibraryId, order});
    store(next);
    return next;
}

// Hides the window and marks it closing in one store; its library and activation order remain. A
// second call returns false because the window is no longer viable. The entry stays until
// unregisterDestroyed.
bool DesktopWindowRegistry::beginClosing()
{
    const auto stored = primary();
    if (!stored || !stored->isViable())
        return false;
    store(stored->copyWith({.visible = false, .health = DesktopWindowHealth::closing}));
    return true;
}

// Returns whether there was an entry to remove. The activation counter is not reset, so numbers
// drawn later continue above the earlier ones.
bool DesktopWindowRegistry::unregisterDestroyed()
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].windowId == DesktopWindowRegistration::kPrimaryWindowId) {
            m_windows.removeAt(i);
            return true;
        }
    }
    return false;
}

// A closing window does not count, even if an update has made it visible again.
int DesktopWindowRegistry::visibleApplicationWindowCount() const
{
    int count = 0;
    for (const auto &w : m_windows)
        if (w.isViable() && w.visible)
            ++count;
    return count;
}

// Visibility plays no part, so a hidden viable window can be the target. When a library is named,
// a window without one does not match. Equal orders keep the earlier entry, because only a greater
// order replaces the best so far.
std::optional<DesktopWindowRegistration> DesktopWindowRegistry::resolveRestoreTarget(const std::optional<QString> &canonicalLibraryId) const
{
    std::optional<DesktopWindowRegistration> best;
    for (const auto &w : m_windows) {
        if (!w.isViable())
            continue;
        if (canonicalLibraryId && w.canonicalLibraryId != canonicalLibraryId)
            continue;
        if (!best || w.activationOrder > best->activationOrder)
            best = w;
    }
    return best;
}
