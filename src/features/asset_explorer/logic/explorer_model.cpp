/*
 * Reads relationship JSON into records, derives from a record and an anchor id which kind the far
 * end is, and builds a view's grouped, ranked neighbours and their labels on that. The kind is not
 * stored: grouping, ranking and labelling each ask kindFor again, so the same record reads
 * differently from its two ends. The order of the kinds' enumerators carries meaning, as it
 * indexes the text tables and is the rank itself. The other functions are separate calculations
 * over an asset, a links text or a geometry, and nothing is kept between calls.
 */
#include "explorer_model.h"

#include "core/services/loopback_transfer.h"
#include "features/asset_relationships/logic/relationship_roles.h"
#include "localization/app_localizations.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

QString textForm(ExplorerRelationKind kind)
{
    // Indexed by the enumerator's value: entries must stay in declaration order, and a new kind
    // needs one here or the read runs past the table.
    static const char *names[] = {"primaryParent", "parent", "derivationSource", "child", "derivationOutput", "related"};
    return QStringLiteral("ExplorerRelationKind.") + QLatin1String(names[int(kind)]);
}

QString viewName(ExplorerView view)
{
    static const char *names[] = {"children", "family", "related"};
    return QLatin1String(names[int(view)]);
}

QString textForm(ExplorerView view)
{
    return QStringLiteral("ExplorerView.") + viewName(view);
}

int rankOf(ExplorerRelationKind kind)
{
    // Declaration order is the ranking, from 0 for primaryParent to 5 for related, lower shown
    // first; moving an enumerator reorders the neighbours.
    return int(kind);
}

bool viewShows(ExplorerView view, ExplorerRelationKind kind)
{
    switch (view) {
    case ExplorerView::children:
        return kind == ExplorerRelationKind::child || kind == ExplorerRelationKind::derivationOutput;
    case ExplorerView::family:
        // Wider than parents alone: child and derivationOutput pass too, so whatever the children
        // view shows is also in this one.
        return kind != ExplorerRelationKind::related;
    case ExplorerView::related:
        return kind == ExplorerRelationKind::related;
    }
    return false;
}

ExplorerRelationship ExplorerRelationship::fromJson(const QJsonObject &object)
{
    // A value that is not text counts as missing, like an absent or empty one. The calls below run
    // in order, so an empty object is reported for "id".
    const auto required = [&object](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty())
            throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Missing relationship ") + QLatin1String(key));
        return value.toString();
    };
    ExplorerRelationship r;
    r.id = required("id");
    r.sourceAssetId = required("source_asset_id");
    r.targetAssetId = required("target_asset_id");
    r.relationshipType = required("relationship_type");
    // An absent key, null, 1 or "true" compares unequal to true and leaves the flag false without
    // failing the record.
    r.isPrimary = object.value(QLatin1String("is_primary")) == QJsonValue(true);
    const QJsonValue role = object.value(QLatin1String("role"));
    // An empty role is kept as it is, unlike an empty value of the four required keys.
    if (role.isString())
        r.role = role.toString();
    else if (!role.isUndefined() && !role.isNull())
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid relationship role"));
    return r;
}

std::optional<ExplorerRelationKind> ExplorerRelationship::kindFor(const QString &anchorId) const
{
    // A self-link has no direction to read. Past this check the anchor is exactly one of the two
    // ends, which the line below relies on.
    if (sourceAssetId == targetAssetId || (anchorId != sourceAssetId && anchorId != targetAssetId))
        return std::nullopt;
    const bool fromSource = anchorId == sourceAssetId;
    if (relationshipType == QLatin1String("related"))
        return ExplorerRelationKind::related;
    // For a primary link from P to C, anchor P sees C as child and anchor C sees P as
    // primaryParent; isPrimary has no effect seen from the source.
    if (relationshipType == QLatin1String("child"))
        return fromSource ? ExplorerRelationKind::child : isPrimary ? ExplorerRelationKind::primaryParent : ExplorerRelationKind::parent;
    if (relationshipType == QLatin1String("derivation"))
        return fromSource ? ExplorerRelationKind::derivationOutput : ExplorerRelationKind::derivationSource;
    return std::nullopt;
}

QList<ExplorerNeighbor> explorerNeighbors(const QString &anchorId, ExplorerView view, const QList<ExplorerRelationship> &relationships)
{
    QList<ExplorerNeighbor> neighbors;
    // Far-end id to its index in `neighbors`; an index stays right when an append moves the list's
    // storage.
    QHash<QString, qsizetype> at;
    for (const ExplorerRelationship &r : relationships) {
        const std::optional<ExplorerRelationKind> kind = r.kindFor(anchorId);
        if (!kind || !viewShows(view, *kind))
            continue;
        const QString far = r.farEnd(anchorId);
        auto found = at.constFind(far);
        if (found == at.constEnd()) {
            // Taken before the append, so the size is the index the new entry is about to get.
            found = at.insert(far, neighbors.size());
            neighbors.append({far, {}});
        }
        QList<ExplorerRelationship> &group = neighbors[*found].relationships;
        // A relationship id met again replaces the earlier record in its place, so duplicates
        // neither lengthen the group nor reorder it.
        const auto same = std::find_if(group.begin(), group.end(), [&r](const ExplorerRelationship &o) { return o.id == r.id; });
        if (same != group.end())
            *same = r;
        else
            group.append(r);
    }
    const auto rank = [&anchorId](const ExplorerNeighbor &n) {
        // One past the worst rank. Each group has at least one relationship, and only those with a
        // kind were grouped, so the loop lowers this and may dereference kindFor.
        int best = 6;
        for (const ExplorerRelationship &r : n.relationships)
            best = std::min(best, rankOf(*r.kindFor(anchorId)));
        return best;
    };
    // In the family view, X met first as child (3), then Y as parent (1), then X again as
    // derivationSource (2) gives ranks X 2 and Y 1, so Y comes before X.
    std::stable_sort(neighbors.begin(), neighbors.end(), [&rank](const ExplorerNeighbor &a, const ExplorerNeighbor &b) { return rank(a) < rank(b); });
    return neighbors;
}

QString explorerText(const AppLocalizations &texts, const char *key)
{
    return texts.select(QStringLiteral("assetExplorer"), QLatin1String(key));
}

QString explorerRelationLabel(const ExplorerRelationship &relationship, const QString &anchorId, const AppLocalizations &texts)
{
    static const char *keys[] = {"explorerKindPrimaryParent", "explorerKindParent", "explorerKindDerivationSource",
                                 "explorerKindChild", "explorerKindDerivationOutput", "explorerKindRelated"};
    const std::optional<ExplorerRelationKind> kind = relationship.kindFor(anchorId);
    const QString kindLabel = kind ? explorerText(texts, keys[int(*kind)]) : relationship.relationshipType;
    if (relationship.role)
        if (const RelationshipRoleDefinition *definition = RelationshipRoleCatalog::forRole(*relationship.role))
            return definition->label(texts) + QStringLiteral(" · ") + kindLabel;
    return kindLabel;
}

QString explorerMediaSummary(const Asset &asset)
{
    QString summary = asset.mimeType;
    if (asset.width && asset.height)
        summary += QStringLiteral(" · %1×%2").arg(*asset.width).arg(*asset.height);
    // Halves round away from zero: 12.5 reads as 13 s.
    if (asset.duration)
        summary += QStringLiteral(" · %1 s").arg(std::llround(*asset.duration));
    return summary;
}

std::optional<QString> explorerSourceSummary(const std::optional<QString> &links)
{
    if (!links || links->trimmed().isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(links->toUtf8());
    // Text that is not valid JSON parses to a null document, so it ends here as well.
    if (!document.isArray())
        return std::nullopt;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        // Both keys of one element are tried before the next element, so a usable "download_url"
        // in the first wins over a "url" in the second.
        for (const char *key : {"url", "download_url"}) {
            const QJsonValue value = element.toObject().value(QLatin1String(key));
            if (!value.isString())
                continue;
            const QString text = value.toString().trimmed();
            const QUrl url(text, QUrl::StrictMode);
            // A bare host and path parses as a valid relative URL, hence the separate test for a
            // scheme.
            if (!url.isValid() || url.scheme().isEmpty())
                continue;
            return url.host().isEmpty() ? text : url.host();
        }
    }
    return std::nullopt;
}

QString explorerAnchorName(const Asset &asset)
{
    // Trimming serves the test only; a title is returned with its surrounding spaces.
    return asset.title && !asset.title->trimmed().isEmpty() ? *asset.title : asset.filename;
}

QSizeF explorerSurfaceSize(QSizeF window, bool maximized)
{
    if (maximized)
        return window;
    // A 1000×800 window gives 968×720; at 380 wide the difference is 348 and the floor of 360
    // holds.
    return {std::clamp(window.width() - 32, 360.0, 1180.0), std::clamp(window.height() * 0.9, 360.0, 820.0)};
}

ExplorerBodyLayout explorerBodyLayout(QSizeF body)
{
    // Height is tested first, so a short body scrolls at any width, and width then decides only
    // `compact`.
    if (body.height() < 320)
        return {ExplorerBodyLayout::Kind::scrolling, 0, body.width() < 760};
    if (body.width() < 760)
        return {ExplorerBodyLayout::Kind::column, body.height() < 560 ? 190.0 : 240.0, true};
    // At 1100 wide the anchor gets 341; the floor holds below 1000 and the ceiling from about
    // 1194.
    return {ExplorerBodyLayout::Kind::row, std::clamp(body.width() * 0.31, 310.0, 370.0), false};
}

int explorerGridColumns(double width, int results)
{
    // 749 wide gives 2 columns and 750 gives 3. The outer max below keeps one column when there
    // are no results.
    const int columns = std::clamp(int(std::floor(width / 250)), 1, 4);
    return std::max(1, std::min(columns, results));
}

int nearestInDirection(const QRectF &from, const QList<QRectF> &candidates, FocusDirection direction)
{
    const QPointF origin = from.center();
    int best = -1;
    double bestScore = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        const QPointF d = candidates.at(i).center() - origin;
        double along = 0, across = 0;
        switch (direction) {
        case FocusDirection::left: along = -d.x(); across = d.y(); break;
        case FocusDirection::right: along = d.x(); across = d.y(); break;
        case FocusDirection::up: along = -d.y(); across = d.x(); break;
        case FocusDirection::down: along = d.y(); across = d.x(); break;
        }
        // Drops candidates behind or level with the origin, including `from` itself when it is
        // among them.
        if (along <= 0.5)
            continue;
        // Going right, a centre offset by (100, 40) scores 180 and one at (150, 0) scores 150, so
        // the farther but straighter one wins. On equal scores the earlier index stays.
        const double score = along + 2 * std::abs(across);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}
