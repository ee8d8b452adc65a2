/*
 * Keeps the ordered chips and swaps in a whole new list on each change. Every change goes through
 * setState, which signals without comparing.
 */
#include "core/navigation/center_filters_notifier.h"

bool CenterFiltersNotifier::isSingleInstanceKind(const QString &type)
{
    static const QStringList kinds = {
        QStringLiteral("favorite"), QStringLiteral("Favorite"), QStringLiteral("shape"), QStringLiteral("rating"),
        QStringLiteral("date"), QStringLiteral("date_from"), QStringLiteral("date_to"), QStringLiteral("color"),
        QStringLiteral("tag"), QStringLiteral("folder"), QStringLiteral("type"), QStringLiteral("reaction"),
        QStringLiteral("Dimensions"), QStringLiteral("Duration"), QStringLiteral("FileSize"),
        QStringLiteral("DateAdded"), QStringLiteral("DateModified"), QStringLiteral("Description")};
    return kinds.contains(type) || type.startsWith(QLatin1String("custom_"));
}

void CenterFiltersNotifier::setState(QList<ActiveCenterFilter> chips)
{
    m_state = std::move(chips);
    emit stateChanged();
}

// Replacing a chip signals twice: with [tag, shape], a new tag gives [shape], then [shape, tag].
void CenterFiltersNotifier::addFilter(const ActiveCenterFilter &chip)
{
    if (isSingleInstanceKind(chip.type)) {
        QList<ActiveCenterFilter> without;
        for (const auto &c : m_state)
            if (c.type != chip.type)
                without.append(c);
        setState(std::move(without));
    }
    // This check runs after the removal above, so a single-instance chip that returns with its old
    // id is not mistaken for a duplicate. Other chips with a known id are dropped silently.
    for (const auto &c : m_state)
        if (c.id == chip.id)
            return;
    auto next = m_state;
    next.append(chip);
    setState(std::move(next));
}

// An unknown id leaves the chips as they are but still signals.
void CenterFiltersNotifier::removeFilter(const QString &id)
{
    QList<ActiveCenterFilter> next;
    for (const auto &c : m_state)
        if (c.id != id)
            next.append(c);
    setState(std::move(next));
}
