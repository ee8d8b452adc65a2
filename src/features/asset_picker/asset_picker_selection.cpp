/*
 * Keeps the chosen ids in m_ids and copies of the chosen assets in m_remembered, with
 * m_rememberedOrder giving the order of the copies. The last two hold the same ids and change
 * together; m_ids may also hold an initial id whose asset has not been seen yet. refresh() and
 * confirm() fill such gaps from a loaded list.
 */
#include "asset_picker_selection.h"

AssetPickerSelection::AssetPickerSelection(Options options)
    : m_options(std::move(options))
{
    for (const QString &id : m_options.initialSelectedIds) {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
    // Ids [a, b] with assets [b, c] give the selection a, b, c and copies of b and c. A repeated
    // asset keeps its place, and its last copy wins.
    for (const Asset &asset : m_options.initialSelectedAssets) {
        if (!m_ids.contains(asset.id))
            m_ids.append(asset.id);
        if (!m_remembered.contains(asset.id))
            m_rememberedOrder.append(asset.id);
        m_remembered.insert(asset.id, asset);
    }
}

bool AssetPickerSelection::keeps(const Asset &asset) const
{
    if (!m_options.assetFilter)
        return true;
    return m_options.assetFilter(asset).value_or(true);
}

void AssetPickerSelection::refresh(const QList<Asset> &assets)
{
    for (const Asset &asset : assets) {
        if (!m_ids.contains(asset.id))
            continue;
        if (!m_remembered.contains(asset.id))
            m_rememberedOrder.append(asset.id);
        m_remembered.insert(asset.id, asset);
    }
}

QList<Asset> AssetPickerSelection::visible(const QList<Asset> &assets) const
{
    QList<Asset> out;
    for (const Asset &asset : assets) {
        if (!m_options.excludedAssetIds.contains(asset.id) && keeps(asset))
            out.append(asset);
    }
    return out;
}

AssetPickerSelection::Tap AssetPickerSelection::tap(const Asset &asset, bool busy)
{
    if (busy)
        return Tap::Ignored;
    if (!m_options.multiSelect)
        return Tap::Picked;
    if (m_ids.contains(asset.id)) {
        m_ids.removeAll(asset.id);
        m_rememberedOrder.removeAll(asset.id);
        m_remembered.remove(asset.id);
        return Tap::Toggled;
    }
    // With a limit of 1, tapping b while a is selected leaves only b. Tapping a again was handled
    // above and leaves nothing selected.
    if (m_options.maxSelection == 1)
        clear();
    m_ids.append(asset.id);
    m_rememberedOrder.append(asset.id);
    m_remembered.insert(asset.id, asset);
    return Tap::Toggled;
}

void AssetPickerSelection::clear()
{
    m_ids.clear();
    m_rememberedOrder.clear();
    m_remembered.clear();
}

QList<Asset> AssetPickerSelection::remembered() const
{
    QList<Asset> out;
    for (const QString &id : m_rememberedOrder)
        out.append(m_remembered.value(id));
    return out;
}

std::optional<QList<Asset>> AssetPickerSelection::confirm(const QList<Asset> &current) const
{
    // Works on local copies, so confirming leaves the remembered state untouched. With b and c
    // remembered and a selected but first seen in `current`, the order is b, c, a.
    QStringList order = m_rememberedOrder;
    QHash<QString, Asset> copies = m_remembered;
    for (const Asset &asset : current) {
        if (!m_ids.contains(asset.id))
            continue;
        if (!copies.contains(asset.id))
            order.append(asset.id);
        copies.insert(asset.id, asset);
    }
    QList<Asset> out;
    for (const QString &id : order) {
        const Asset &asset = copies[id];
        // The filter is asked again because initial assets were never put through it.
        if (m_ids.contains(id) && keeps(asset))
            out.append(asset);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}
