// The text that names one filtered load of the grid, and the small memory of recent results kept
// under such texts: going back to a view shown a moment ago answers at once.
#pragma once

#include "core/models/center_filter.h"
#include "engine_types_filters.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Equal inputs give equal keys; the key is never parsed back. The caller appends the mode and the
// search columns.
struct AssetGridLoadKeyInputs {
    QList<ActiveCenterFilter> centerFilters;
    AssetFilter filter;
    bool forceReshuffle = false;
    bool includeSubfolders = false;
    QString libraryPath;
    std::optional<QString> searchQuery;
    int unlockGeneration = 0;
};

QString assetGridLoadKey(const AssetGridLoadKeyInputs &inputs);
// One chip's 37 fields joined by "|"; custom data is written in key order, lists in their order.
QString centerFilterKey(const ActiveCenterFilter &chip);
// "||paged" or "||full", then "||scopes:" and the enabled search columns ("" when all are on).
QString withModeAndScopes(const QString &key, bool paged, const QStringList &enabledColumns);

// Insertion-ordered results by key; storing past the limit drops the entry stored longest ago.
// Reading does not refresh an entry.
template<class T>
class AssetGridMemoryCache {
public:
    explicit AssetGridMemoryCache(int maxEntries) : m_maxEntries(maxEntries) {}

    const T *get(const QString &key) const
    {
        for (const auto &[k, v] : m_entries)
            if (k == key)
                return &v;
        return nullptr;
    }
    void put(const QString &key, T value)
    {
        remove(key);
        m_entries.append({key, std::move(value)});
        while (m_entries.size() > m_maxEntries)
            m_entries.removeFirst();
    }
    void clear() { m_entries.clear(); }
    void removeWhere(const std::function<bool(const QString &)> &test)
    {
        m_entries.removeIf([&](const std::pair<QString, T> &e) { return test(e.first); });
    }
    QStringList keys() const
    {
        QStringList out;
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    int maxEntries() const { return m_maxEntries; }

private:
    void remove(const QString &key)
    {
        m_entries.removeIf([&](const std::pair<QString, T> &e) { return e.first == key; });
    }
    int m_maxEntries;
    QList<std::pair<QString, T>> m_entries;
};
