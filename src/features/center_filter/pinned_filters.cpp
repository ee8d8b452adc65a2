/*
 * Loads, changes and stores the list of pinned filter kinds. The constructor starts a coroutine
 * that reads the setting; until it ends, toggles and reorders are queued, then replayed on the
 * loaded list. Each change goes through apply, which updates memory, tells listeners and starts a
 * write without awaiting it.
 */
#include "features/center_filter/pinned_filters.h"

#include "core/settings/settings_store.h"
#include "features/center_filter/logic/filter_kinds.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPinnedFilters, "quonta.filters.pins")

const QString PinnedFilters::kSettingKey = QStringLiteral("pinned_filters");

PinnedFilters::PinnedFilters(std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    load();
}

QCoro::Task<void> PinnedFilters::load()
{
    // The object may be deleted during the read, so members are touched again only after this
    // guard is checked.
    QPointer<PinnedFilters> self(this);
    std::optional<QString> stored;
    try {
        if (m_store) {
            auto read = m_store->getSetting(kSettingKey);
            stored = co_await read;
        }
    } catch (const std::exception &e) {
        qCWarning(lcPinnedFilters).noquote() << "Failed to load pinned filters:" << e.what();
    }
    if (!self)
        co_return;
    // A failed read arrives here too, with no value, and still ends the loading.
    m_pinned = FilterKinds::parsePinned(stored);
    m_loaded = true;
    emit changed();
    // Taken out before the replay. m_loaded is already true, so the replayed calls apply at once
    // instead of queueing again.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &op : waiting)
        op();
}

void PinnedFilters::togglePin(const QString &kindId)
{
    if (!m_loaded) {
        m_waiting.append([this, kindId] { togglePin(kindId); });
        return;
    }
    apply(FilterKinds::togglePinned(m_pinned, kindId));
}

void PinnedFilters::reorder(int oldIndex, int newIndex)
{
    if (!m_loaded) {
        m_waiting.append([this, oldIndex, newIndex] { reorder(oldIndex, newIndex); });
        return;
    }
    apply(FilterKinds::reorderPinned(m_pinned, oldIndex, newIndex));
}

void PinnedFilters::apply(QStringList next)
{
    m_pinned = next;
    emit changed();
    save(std::move(next));
}

QCoro::Task<void> PinnedFilters::save(QStringList pinned)
{
    QPointer<PinnedFilters> self(this);
    try {
        if (m_store) {
            auto write = m_store->setSetting(kSettingKey, FilterKinds::storedPinned(pinned));
            co_await write;
        }
    } catch (const std::exception &e) {
        qCWarning(lcPinnedFilters).noquote() << "Failed to save pinned filters:" << e.what();
    }
    if (self)
        emit self->saved();
}
