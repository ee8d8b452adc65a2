// What the picked row of a tag's menu does. `TagBasicActions` carries out the one tag's rows
// (find its assets, star, delete), `TagRelationActions` its membership of tag groups; the router
// asks them in that order and ignores an id neither carries out. A failure is toasted, shown
// only while the view is there.
#pragma once

#include "engine_types_tags.h"
#include "menu_context.h"

#include <QCoroTask>
#include <QPointF>
#include <QSet>
#include <QString>
#include <functional>

namespace TagBasicActions {
// "filter_tag", "edit_tag", "toggle_star", "remove_tag_from_asset", "delete_tag".
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged);
// "remove_tag_from_asset" on the asset `assetId`: takes the tag off it, with an Undo that puts
// it back under the group key it had.
QCoro::Task<void> removeFromAsset(MenuContext context, Tag tag, QString assetId, std::function<void()> onTagsChanged = {});
}

namespace TagRelationActions {
// "open_parent_tag_selector" and the "add_to_tag_group:" / "remove_from_tag_group:" ids.
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged);
// "open_parent_tag_selector": the window's tag picker at `position`; each pick of another tag
// adds it as a parent or takes it away at once. A failed pick keeps the parents it had.
void pickParents(MenuContext context, Tag tag, QPointF position, std::function<void()> onTagsChanged);
}

namespace TagPageActions {
// The Tags page background's rows: "import_tags" (the manifest review), "export_tags",
// "delete_all_tags".
QSet<QString> pageActions();
QCoro::Task<void> handlePageAction(MenuContext context, QString id);
// A tag group row's menu: "edit_tag_group", "delete_tag_group".
QSet<QString> groupActions();
QCoro::Task<void> handleGroupAction(MenuContext context, QString id, TagGroup group);
}

namespace MenuActions {
// The tag menu's ids this window carries out for `groups` (a group's own rows included).
QSet<QString> tagActions(const QList<TagGroup> &groups);
QCoro::Task<void> handleTagAction(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged = {});
}
