// One asset as the grid's cards read it: a value QML can hold and hand on (a layout's row gives
// it to its cell, the cell to its card) with the fields the cards draw.
#pragma once

#include "engine_types_assets.h"

#include <QHash>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class CardAsset {
    Q_GADGET
    QML_VALUE_TYPE(cardAsset)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString fileName READ fileName)
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(int pixelWidth READ pixelWidth)   // 0: unknown
    Q_PROPERTY(int pixelHeight READ pixelHeight) // 0: unknown
    // Width over height for the masonry cell: 1 when either is unknown or the height is below 1.
    Q_PROPERTY(qreal aspectRatio READ aspectRatio)
    // The list row's texts: "5.0 MB", "JPEG", "2024-03-05 07:08", "4000×3000".
    Q_PROPERTY(QString listSize READ listSize)
    Q_PROPERTY(QString listDimensions READ listDimensions)
    Q_PROPERTY(QString listExtension READ listExtension)
    Q_PROPERTY(QString listDateAdded READ listDateAdded)
    // The list row's picture box: the proportions clamped to 0.5 .. 2.5.
    Q_PROPERTY(qreal listPictureRatio READ listPictureRatio)

public:
    CardAsset() = default;
    explicit CardAsset(Asset asset) : m_asset(std::move(asset)) {}

    const std::optional<Asset> &asset() const { return m_asset; }
    bool isValid() const { return m_asset.has_value(); }
    QString id() const { return m_asset ? m_asset->id : QString(); }
    QString fileName() const { return m_asset ? m_asset->filename : QString(); }
    int pixelWidth() const { return m_asset && m_asset->width ? *m_asset->width : 0; }
    int pixelHeight() const { return m_asset && m_asset->height ? *m_asset->height : 0; }
    qreal aspectRatio() const;
    QString listSize() const;
    QString listExtension() const;
    QString listDateAdded() const;
    QString listDimensions() const;
    qreal listPictureRatio() const { return qBound<qreal>(0.5, aspectRatio(), 2.5); }

    friend bool operator==(const CardAsset &a, const CardAsset &b) { return a.m_asset == b.m_asset; }

private:
    std::optional<Asset> m_asset;
};

Q_DECLARE_METATYPE(CardAsset)

// The rows a list of assets gives the layout item and its cells (the grid view's list and the
// asset picker's): the card's value, the id and the pixel size the layouts read.
namespace CardAssetRows {
enum Role { AssetRole = Qt::UserRole + 1, AssetIdRole, PixelWidthRole, PixelHeightRole };
QVariant data(const Asset &asset, int role);
QHash<int, QByteArray> roleNames();
} // namespace CardAssetRows
