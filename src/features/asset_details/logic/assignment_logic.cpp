#include "assignment_logic.h"

#include <algorithm>

namespace assignment {

QPointF placeTagPopup(QPointF anchor, QSizeF window, TagPopupAlignment alignment)
{
    constexpr qreal margin = 10;
    qreal x = alignment == TagPopupAlignment::left    ? anchor.x() - kTagPopupWidth - margin
              : alignment == TagPopupAlignment::right ? anchor.x() + margin
                                                      : anchor.x() - kTagPopupWidth / 2;
    qreal y = anchor.y() + 30;
    if (x < margin)
        x = margin;
    if (x + kTagPopupWidth > window.width() - margin)
        x = window.width() - kTagPopupWidth - margin;
    if (y < margin)
        y = margin;
    if (y + kTagPopupHeight > window.height() - margin)
        y = window.height() - kTagPopupHeight - margin;
    // A window smaller than the popup: its top-left corner stays inside.
    return {std::max(x, margin), std::max(y, margin)};
}

QPointF placeFolderPopup(QPointF anchor, QSizeF window)
{
    constexpr qreal width = 320, height = 450, margin = 8;
    qreal left = anchor.x() - width / 2;
    if (left + width > window.width() - margin)
        left = window.width() - width - margin;
    if (left < margin)
        left = margin;
    qreal top = anchor.y() + 30;
    if (top + height > window.height() - margin) {
        top = anchor.y() - height - margin;
        if (top < margin)
            top = margin;
    }
    return {left, top};
}

QPointF placeGlassMenu(QPointF position, QSizeF window, int itemCount)
{
    constexpr qreal width = 220, margin = 8;
    qreal left = position.x(), top = position.y();
    if (left + width > window.width())
        left = window.width() - width - margin;
    const qreal estimate = itemCount * 40 + 12;
    if (top + estimate > window.height())
        top = std::max(margin, window.height() - estimate - margin);
    return {left, top};
}

// ---- batch

QString BatchSelectionState::anchorAssetId() const
{
    if (!selectedAssets.isEmpty())
        return selectedAssets.first().id;
    return selectedAssetIds.isEmpty() ? QString() : selectedAssetIds.first();
}

TagPresence BatchSelectionState::presenceOf(const QString &tagId) const
{
    for (const auto &[id, presence] : tagPresence)
        if (id == tagId)
            return presence;
    return TagPresence::none;
}

BatchSelectionState BatchSelectionState::fromAssets(QStringList selectedIds, QList<Asset> loaded)
{
    BatchSelectionState s;
    s.selectedAssetIds = std::move(selectedIds);
    s.selectedAssets = std::move(loaded);
    QStringList order;
    QHash<QString, int> holders;
    for (const Asset &a : std::as_const(s.selectedAssets)) {
        QSet<QString> seen;
        for (const auto &[group, tags] : a.groupedTags)
            for (const Tag &t : tags) {
                if (seen.contains(t.id))
                    continue;
                seen.insert(t.id);
                if (!holders.contains(t.id))
                    order << t.id;
                holders[t.id] += 1;
                s.tagsById.insert(t.id, t);
            }
    }
    for (const QString &id : std::as_const(order))
        s.tagPresence.append({id, holders.value(id) >= s.selectedAssets.size() ? TagPresence::all : TagPresence::some});
    if (!s.selectedAssets.isEmpty()) {
        const std::optional<quint8> first = s.selectedAssets.constFirst().rating;
        s.hasMixedRatings = std::any_of(s.selectedAssets.cbegin() + 1, s.selectedAssets.cend(),
                                        [&first](const Asset &a) { return a.rating != first; });
        if (!s.hasMixedRatings)
            s.commonRating = first;
    }
    return s;
}

// ---- tag popup

QList<Tag> StableSearchOrder::apply(const QString &query, const QList<Tag> &results)
{
    Order &order = m_orders[query];
    QHash<QString, const Tag *> byId;
    for (const Tag &t : results) {
        if (!order.seen.contains(t.id)) {
            order.seen.insert(t.id);
            order.ids << t.id;
        }
        byId.insert(t.id, &t);
    }
    QList<Tag> out;
    for (const QString &id : std::as_const(order.ids))
        if (const Tag *t = byId.value(id))
            out << *t;
    return out;
}

bool assetHasTag(const Asset &asset, const QString &tagId)
{
    for (const auto &[group, tags] : asset.groupedTags)
        for (const Tag &t : tags)
            if (t.id == tagId)
                return true;
    return false;
}

bool tagSelected(const Tag &tag, const PickTarget &target)
{
    if (target.batch)
        return target.batch->presenceOf(tag.id) != TagPresence::none;
    return target.asset && assetHasTag(*target.asset, tag.id);
}

PickKind pickKind(const Tag &tag, const PickTarget &target)
{
    if (target.batch) {
        if (target.batch->selectedAssetIds.isEmpty())
            return PickKind::nothing;
        return target.batch->presenceOf(tag.id) == TagPresence::all ? PickKind::removeFromAll : PickKind::addToAll;
    }
    if (!target.asset)
        return PickKind::nothing;
    return assetHasTag(*target.asset, tag.id) ? PickKind::removeFromAsset : PickKind::addToAsset;
}

QString pickGroupKey(bool exclusiveGroup, const std::optional<QString> &initialGroupId)
{
    if (exclusiveGroup && initialGroupId && !initialGroupId->isEmpty())
        return *initialGroupId;
    return QStringLiteral("General");
}

void applyBatchPick(BatchSelectionState &batch, const Tag &tag, PickKind kind)
{
    if (kind != PickKind::addToAll && kind != PickKind::removeFromAll)
        return;
    const TagPresence now = kind == PickKind::addToAll ? TagPresence::all : TagPresence::none;
    batch.tagsById.insert(tag.id, tag);
    for (auto &[id, presence] : batch.tagPresence)
        if (id == tag.id) {
            presence = now;
            return;
        }
    batch.tagPresence.append({tag.id, now});
}

SubmitAction submitAction(const QList<Tag> &visible, int highlight, const QString &text, const QList<Tag> &known)
{
    const QString wanted = text.trimmed();
    auto named = [&](const QList<Tag> &list) -> const Tag * {
        if (wanted.isEmpty())
            return nullptr;
        for (const Tag &t : list)
            if (t.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    // The highlighted row is the one the keys point at; a listed tag named like the text waits
    // for the arrows to reach it.
    if (!visible.isEmpty()) {
        if (highlight >= 0 && highlight < visible.size())
            return {SubmitAction::pick, visible.at(highlight), {}};
        return {};
    }
    if (const Tag *t = named(known))
        return {SubmitAction::pick, *t, {}};
    if (wanted.isEmpty())
        return {};
    return {SubmitAction::create, {}, text};
}

int moveHighlight(int index, int step, int count)
{
    if (count <= 0)
        return index;
    return std::clamp(index + step, 0, count - 1);
}

QString TagPopupRow::rowKey() const
{
    QString k = QString::number(int(kind)) + QLatin1Char(':') + key;
    if (kind == tile && !tags.isEmpty())
        k += QLatin1Char(':') + tags.first().id;
    return k;
}

namespace {
bool inGroup(const Tag &t, const QString &groupId) { return t.groupIds.contains(groupId); }

QList<Tag> onlyGroup(const QList<Tag> &tags, const QString &groupId)
{
    QList<Tag> out;
    for (const Tag &t : tags)
        if (inGroup(t, groupId))
            out << t;
    return out;
}

void appendTags(QList<TagPopupRow> &rows, const QString &key, const QList<Tag> &tags, bool grid)
{
    if (tags.isEmpty())
        return;
    if (grid) {
        rows.append({TagPopupRow::chips, key, {}, true, tags});
        return;
    }
    for (const Tag &t : tags)
        rows.append({TagPopupRow::tile, key, {}, true, {t}});
}

void appendSection(QList<TagPopupRow> &rows, const TagPopupInput &in, const QString &key, const QString &title,
                   const QList<Tag> &tags)
{
    const bool open = in.isExpanded ? in.isExpanded(key) : true;
    rows.append({TagPopupRow::section, key, title, open, {}});
    if (open)
        appendTags(rows, key, tags, in.gridView);
}

void appendGroupSections(QList<TagPopupRow> &rows, const TagPopupInput &in, const TagPopupTexts &texts)
{
    QHash<QString, const TagGroup *> groups;
    for (const TagGroup &g : in.groups)
        groups.insert(g.id, &g);
    QStringList order;
    QHash<QString, QList<Tag>> sections;
    QList<Tag> uncategorized;
    for (const Tag &t : in.tags) {
        if (t.groupIds.isEmpty()) {
            uncategorized << t;
            continue;
        }
        for (const QString &g : t.groupIds) {
            if (!sections.contains(g))
                order << g;
            sections[g] << t;
        }
    }
    auto nameOf = [&](const QString &id) { return groups.contains(id) ? groups.value(id)->name : QString(); };
    std::stable_sort(order.begin(), order.end(), [&](const QString &a, const QString &b) { return nameOf(a) < nameOf(b); });
    for (const QString &id : std::as_const(order)) {
        const QString name = groups.contains(id) ? groups.value(id)->name : texts.groupFallback;
        const auto &tags = sections.value(id);
        appendSection(rows, in, id, name + QStringLiteral(" (") + QString::number(tags.size()) + QLatin1Char(')'), tags);
    }
    if (!uncategorized.isEmpty())
        appendSection(rows, in, QStringLiteral("uncategorized"),
                      texts.uncategorized + QStringLiteral(" (") + QString::number(uncategorized.size()) + QLatin1Char(')'),
                      uncategorized);
}
} // namespace

QList<TagPopupRow> tagPopupRows(const TagPopupInput &in, const TagPopupTexts &texts)
{
    QList<TagPopupRow> rows;
    if (in.tags.isEmpty() && !in.searchQuery.isEmpty()) {
        rows.append({TagPopupRow::emptySearch, {}, in.searchQuery, true, {}});
        return rows;
    }
    const bool noSections = !in.sectionedTags || in.sectionedTags->isEmpty();
    if (in.tags.isEmpty() && in.recentTags.isEmpty() && in.mostlyUsedTags.isEmpty() && in.starredTags.isEmpty() && noSections) {
        rows.append({TagPopupRow::empty, {}, {}, true, {}});
        return rows;
    }
    if (!in.searchQuery.isEmpty()) {
        const bool named = std::any_of(in.tags.begin(), in.tags.end(), [&](const Tag &t) {
            return t.name.compare(in.searchQuery, Qt::CaseInsensitive) == 0;
        });
        if (!named)
            rows.append({TagPopupRow::createRow, {}, in.searchQuery, true, {}});
        appendGroupSections(rows, in, texts);
        return rows;
    }
    QList<Tag> recent = in.recentTags, mostly = in.mostlyUsedTags, starred = in.starredTags;
    if (in.selectedGroupId) {
        recent = onlyGroup(recent, *in.selectedGroupId);
        mostly = onlyGroup(mostly, *in.selectedGroupId);
        starred = onlyGroup(starred, *in.selectedGroupId);
    }
    if (in.selectedGroupId && *in.selectedGroupId != kUncategorizedGroup) {
        const QString &id = *in.selectedGroupId;
        QString name = texts.groupFallback;
        for (const TagGroup &g : in.groups)
            if (g.id == id)
                name = g.name;
        rows.append({TagPopupRow::heading, id, name, true, {}});
        if (!recent.isEmpty())
            appendSection(rows, in, QStringLiteral("recent_") + id, texts.recent, recent);
        if (!mostly.isEmpty())
            appendSection(rows, in, QStringLiteral("mostly_") + id, texts.mostlyUsed, mostly);
        if (!starred.isEmpty())
            appendSection(rows, in, QStringLiteral("starred_") + id, texts.starred, starred);
        appendTags(rows, QStringLiteral("group_") + id, in.tags, in.gridView);
        return rows;
    }
    if (!recent.isEmpty())
        appendSection(rows, in, QStringLiteral("recent"), texts.recent, recent);
    if (!mostly.isEmpty())
        appendSection(rows, in, QStringLiteral("mostly-used"), texts.mostlyUsed, mostly);
    if (!starred.isEmpty() && !in.selectedGroupId)
        appendSection(rows, in, QStringLiteral("starred"), texts.starred, starred);
    if (in.sectionedTags) {
        for (const auto &[title, tags] : *in.sectionedTags)
            appendSection(rows, in, QStringLiteral("pregroup_") + title, texts.sectionTitles.value(title, title), tags);
        return rows;
    }
    appendGroupSections(rows, in, texts);
    return rows;
}

QList<Tag> mostlyUsedTags(QList<Tag> all)
{
    std::stable_sort(all.begin(), all.end(), [](const Tag &a, const Tag &b) {
        if (a.assetCount != b.assetCount)
            return a.assetCount > b.assetCount;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    QList<Tag> out;
    for (const Tag &t : all) {
        if (out.size() == 15 || t.assetCount <= 0)
            break;
        out << t;
    }
    return out;
}

QList<Tag> recentTags(const QStringList &ids, const QList<Tag> &all)
{
    QHash<QString, const Tag *> byId;
    for (const Tag &t : all)
        byId.insert(t.id, &t);
    QList<Tag> out;
    for (const QString &id : ids) {
        if (out.size() == 20)
            break;
        if (const Tag *t = byId.value(id))
            out << *t;
    }
    return out;
}

// ---- the tags section

QList<TagChipData> collectTags(const std::optional<Asset> &asset, const BatchSelectionState *batch,
                               const QSet<QString> &excludedGroupIds, const QList<Tag> &all)
{
    QList<TagChipData> out;
    if (batch) {
        for (const auto &[id, presence] : batch->tagPresence) {
            if (presence == TagPresence::none || !batch->tagsById.contains(id))
                continue;
            const Tag &t = batch->tagsById[id];
            if (std::any_of(t.groupIds.begin(), t.groupIds.end(), [&](const QString &g) { return excludedGroupIds.contains(g); }))
                continue;
            out.append({t, presence == TagPresence::some});
        }
    } else if (asset) {
        for (const auto &[group, tags] : asset->groupedTags) {
            if (excludedGroupIds.contains(group))
                continue;
            for (const Tag &t : tags)
                out.append({t, false});
        }
    }
    if (!all.isEmpty()) {
        QHash<QString, const Tag *> byId;
        for (const Tag &t : all)
            byId.insert(t.id, &t);
        for (TagChipData &c : out)
            if (const Tag *current = byId.value(c.tag.id))
                c.tag = *current;
    }
    return out;
}

// ---- folders

namespace {
const Folder *findFolder(const QList<Folder> &nodes, const QString &id)
{
    for (const Folder &f : nodes) {
        if (f.id == id)
            return &f;
        if (const Folder *c = findFolder(f.children, id))
            return c;
    }
    return nullptr;
}

bool pathTo(const QList<Folder> &nodes, const QString &id, const QString &prefix, QString &out)
{
    for (const Folder &f : nodes) {
        const QString path = prefix.isEmpty() ? f.name : prefix + QStringLiteral(" / ") + f.name;
        if (f.id == id) {
            out = path;
            return true;
        }
        if (pathTo(f.children, id, path, out))
            return true;
    }
    return false;
}
} // namespace

QList<FolderChipData> collectFolders(const QList<Folder> &folders, const BatchSelectionState *batch, const QList<Folder> &tree)
{
    QList<FolderChipData> out;
    if (batch && !batch->selectedAssets.isEmpty()) {
        QStringList order;
        QHash<QString, Folder> byId;
        QHash<QString, int> counts;
        for (const Asset &a : batch->selectedAssets) {
            QSet<QString> seen;
            for (const Folder &f : a.folders) {
                if (seen.contains(f.id))
                    continue;
                seen.insert(f.id);
                if (!byId.contains(f.id))
                    order << f.id;
                byId.insert(f.id, f);
                counts[f.id] += 1;
            }
        }
        for (const QString &id : std::as_const(order))
            out.append({byId.value(id), counts.value(id) < batch->selectedAssets.size()});
    } else {
        for (const Folder &f : folders)
            out.append({f, false});
    }
    for (FolderChipData &c : out)
        if (const Folder *current = findFolder(tree, c.folder.id))
            c.folder = *current;
    return out;
}

QString folderPath(const QList<Folder> &tree, const Folder &folder)
{
    QString out;
    return pathTo(tree, folder.id, {}, out) ? out : folder.name;
}

QStringList assetsInFolder(const BatchSelectionState &batch, const QString &folderId)
{
    QStringList out;
    for (const Asset &a : batch.selectedAssets)
        if (std::any_of(a.folders.begin(), a.folders.end(), [&](const Folder &f) { return f.id == folderId; }))
            out << a.id;
    return out;
}

MoveDecision moveDecision(bool alreadyAssigned, const std::optional<QString> &filterFolderId, const QString &picked)
{
    if (alreadyAssigned)
        return {};
    if (filterFolderId && !filterFolderId->isEmpty() && *filterFolderId != picked)
        return {MoveDecision::moveFromSource, *filterFolderId};
    return {MoveDecision::exclusive, {}};
}

QString viewModeKey(const std::optional<QString> &mode)
{
    if (!mode)
        return QStringLiteral("default");
    const QString m = mode->toLower();
    if (m == QStringLiteral("grid") || m == QStringLiteral("list") || m == QStringLiteral("gallery"))
        return m;
    return QStringLiteral("default");
}

} // namespace assignment
