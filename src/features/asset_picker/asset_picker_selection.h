// What the asset picker's grid remembers of the user's choice: the selected ids in the order
// they were chosen and a copy of each chosen asset, so a selection survives a search that no
// longer lists it and is returned from that copy. Pure logic; the grid draws it.
#pragma once

#include "engine_types_assets.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class AssetPickerSelection {
public:
    // A further filter of the host; no answer keeps the asset.
    using Filter = std::function<std::optional<bool>(const Asset &)>;

    struct Options {
        QSet<QString> excludedAssetIds;
        bool multiSelect = false;
        QStringList initialSelectedIds;
        QList<Asset> initialSelectedAssets;
        Filter assetFilter;
        std::optional<int> maxSelection;
    };

    enum class Tap {
        Ignored, // the host is busy
        Picked,  // single selection: the tapped asset is the answer
        Toggled, // multi-select: the selection changed
    };

    explicit AssetPickerSelection(Options options);

    // A fresh list replaces the remembered copy of every selected asset it holds.
    void refresh(const QList<Asset> &assets);
    // The assets to show: never an excluded one, and only those the filter keeps.
    QList<Asset> visible(const QList<Asset> &assets) const;
    Tap tap(const Asset &asset, bool busy);
    void clear();

    bool isSelected(const QString &id) const { return m_ids.contains(id); }
    const QStringList &selectedIds() const { return m_ids; }
    // The remembered copies, in the order they were chosen.
    QList<Asset> remembered() const;
    bool canConfirm(bool busy) const { return !busy && !m_ids.isEmpty(); }
    bool canClear(bool busy) const { return canConfirm(busy); }
    // The confirmed selection over `current` (the list shown now): fresh copies where it has
    // them, the remembered ones otherwise; nothing when no selected asset passes the filter.
    std::optional<QList<Asset>> confirm(const QList<Asset> &current) const;

private:
    bool keeps(const Asset &asset) const;

    Options m_options;
    QStringList m_ids;
    QStringList m_rememberedOrder;
    QHash<QString, Asset> m_remembered;
};
