#include "asset_grid_model.h"

namespace {

QList<ListModel<CardAsset>::Role> cardRoles()
{
    QList<ListModel<CardAsset>::Role> roles;
    const QHash<int, QByteArray> names = CardAssetRows::roleNames();
    for (const int role : {CardAssetRows::AssetRole, CardAssetRows::AssetIdRole, CardAssetRows::PixelWidthRole,
                           CardAssetRows::PixelHeightRole})
        roles.append({names.value(role), [role](const CardAsset &card) {
                          return card.asset() ? CardAssetRows::data(*card.asset(), role) : QVariant();
                      }});
    return roles;
}

} // namespace

AssetGridModel::AssetGridModel(QObject *parent)
    : ListModel<CardAsset>(cardRoles(), [](const CardAsset &card) { return card.id(); }, parent)
{
    // Deltas keep the ids the view orders its selection by.
    const auto idsFollow = [this] {
        QStringList ids;
        ids.reserve(items().size());
        for (const CardAsset &card : items())
            ids << card.id();
        if (ids == m_ids)
            return;
        m_ids = ids;
        emit orderedIdsChanged();
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, idsFollow);
    connect(this, &QAbstractItemModel::rowsRemoved, this, idsFollow);
    connect(this, &QAbstractItemModel::modelReset, this, idsFollow);
}

QList<Asset> AssetGridModel::assets() const
{
    QList<Asset> out;
    out.reserve(items().size());
    for (const CardAsset &card : items())
        if (card.asset())
            out << *card.asset();
    return out;
}

CardAsset AssetGridModel::assetAt(int index) const
{
    return index >= 0 && index < items().size() ? items().at(index) : CardAsset();
}

void AssetGridModel::setAssets(const QList<Asset> &shown)
{
    QList<CardAsset> cards;
    QStringList ids;
    cards.reserve(shown.size());
    ids.reserve(shown.size());
    for (const Asset &a : shown) {
        cards << CardAsset(a);
        ids << a.id;
    }
    const QStringList before = m_ids;
    if (!before.isEmpty() && ids.size() > before.size() && ids.mid(0, before.size()) == before) {
        // A page was added below: the cells above stay, the new ones are inserted after them.
        setItems(cards.mid(0, before.size()));
        for (qsizetype i = before.size(); i < cards.size(); ++i)
            upsert(cards.at(i));
    } else {
        setItems(cards);
        // A page put in front of the window (which may have dropped pages from its end): the
        // view keeps the assets it showed where they were.
        const qsizetype above = !before.isEmpty() && ids != before ? ids.indexOf(before.constFirst()) : -1;
        const qsizetype kept = above > 0 ? std::min(before.size(), ids.size() - above) : 0;
        if (kept > 0 && ids.mid(above, kept) == before.mid(0, kept))
            emit rowsAddedAbove(int(above));
    }
    ++m_revision;
    emit revisionChanged();
}
