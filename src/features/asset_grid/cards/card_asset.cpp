/*
 * Derives the cards' and list rows' values from an optional asset and serves the same asset as
 * model roles. Missing data becomes a neutral value: ratio 1, empty text or pixel size 0.
 */
#include "card_asset.h"

#include "card_texts.h"

qreal CardAsset::aspectRatio() const
{
    if (!m_asset || !m_asset->width || !m_asset->height || *m_asset->height < 1)
        return 1;
    // Converted before dividing: 4000 by 3000 gives about 1.33, where integer division would give
    // 1.
    return qreal(*m_asset->width) / qreal(*m_asset->height);
}

QString CardAsset::listSize() const
{
    return m_asset ? card_texts::listSize(m_asset->fileSize) : QString();
}

QString CardAsset::listExtension() const
{
    // Needs no check of its own, since fileName() is empty without an asset.
    return card_texts::listExtensionTag(fileName());
}

QString CardAsset::listDimensions() const
{
    return m_asset ? card_texts::dimensions(m_asset->width, m_asset->height) : QString();
}

QString CardAsset::listDateAdded() const
{
    return m_asset ? card_texts::listDateAdded(m_asset->importedAt) : QString();
}

QVariant CardAssetRows::data(const Asset &asset, int role)
{
    switch (role) {
    case AssetRole:
        return QVariant::fromValue(CardAsset(asset));
    case AssetIdRole:
        return asset.id;
    case PixelWidthRole:
        return asset.width ? *asset.width : 0;
    case PixelHeightRole:
        return asset.height ? *asset.height : 0;
    }
    return {};
}

QHash<int, QByteArray> CardAssetRows::roleNames()
{
    // QML delegates bind to these names, so renaming one breaks them without a compile error.
    return {{AssetRole, "asset"}, {AssetIdRole, "assetId"}, {PixelWidthRole, "pixelWidth"}, {PixelHeightRole, "pixelHeight"}};
}
