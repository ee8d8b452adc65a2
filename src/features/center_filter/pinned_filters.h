// The filter kinds that stand as buttons in the filter bar, in the user's order, kept in the
// library's setting "pinned_filters". A toggle or a reorder asked for while the list still loads
// waits for the load and then changes the loaded list, so the stored pins are never replaced by
// the default list.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class SettingsStore;

class PinnedFilters : public QObject {
    Q_OBJECT

public:
    static const QString kSettingKey;

    // Starts reading the setting at once.
    PinnedFilters(std::shared_ptr<SettingsStore> store, QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    // The pinned kind ids; empty while loading.
    const QStringList &pinned() const { return m_pinned; }

    // Publish the new list at once and write it without waiting; asked for during the load, they
    // run on the loaded list once it is in, in the order asked.
    void togglePin(const QString &kindId);
    void reorder(int oldIndex, int newIndex);

signals:
    void changed();
    // A write of the whole list finished (or failed and was logged).
    void saved();

private:
    QCoro::Task<void> load();
    void apply(QStringList next);
    QCoro::Task<void> save(QStringList pinned);

    std::shared_ptr<SettingsStore> m_store;
    bool m_loaded = false;
    QStringList m_pinned;
    QList<std::function<void()>> m_waiting;
};
