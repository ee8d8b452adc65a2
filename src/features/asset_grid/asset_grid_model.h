// The grid's assets as the view lists them: the grid notifier's result in display order, one
// row per asset with the card value and the pixel size the layouts place it by.
#pragma once

#include "features/asset_grid/cards/card_asset.h"
#include "core/models/list_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// moc is shown the rows' QML base: the template in between adds no meta-object, and QML tools
// can then see the model's count and that it is an item model.
#ifdef Q_MOC_RUN
class AssetGridModel : public ListModelBase {
#else
class AssetGridModel : public ListModel<CardAsset> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the grid's frame state")
    Q_PROPERTY(QStringList orderedIds READ orderedIds NOTIFY orderedIdsChanged)
    // Rises with every new result: cells read their asset again (an edit keeps the rows).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit AssetGridModel(QObject *parent = nullptr);

    QStringList orderedIds() const { return m_ids; }
    int revision() const { return m_revision; }
    // The loaded assets in display order.
    QList<Asset> assets() const;
    Q_INVOKABLE CardAsset assetAt(int index) const;

    // The rows become `shown`: the same ids in the same order only change data, a page added
    // below inserts rows, anything else resets (a page put in front then says so with
    // `rowsAddedAbove`). One-row deltas go through `upsert` and `remove`.
    void setAssets(const QList<Asset> &shown);

signals:
    void orderedIdsChanged();
    void revisionChanged();
    // After a reset: `count` assets now stand in front of the ones shown before, which follow
    // them in the same order.
    void rowsAddedAbove(int count);

private:
    QStringList m_ids;
    int m_revision = 0;
};
