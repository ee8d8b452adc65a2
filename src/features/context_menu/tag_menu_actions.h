// What the picked row of a tag's menu does. `TagBasicActions` carries out the one tag's rows
// (find its assets, star, delete), `TagRelationActions` its membership of tag groups; the router
// asks them in that order and ignores an id neither carries out. A failure is toasted, shown
// only while the view is there.
#pragma once

#include "engine_types_tags.h"
#include "menu_context.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>

namespace TagBasicActions {
// "filter_tag", "edit_tag", "toggle_star", "remove_tag_from_asset", "delete_tag".
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged);
}

namespace TagRelationActions {
// "open_parent_tag_selector" and the "add_to_tag_group:" / "remove_from_tag_group:" ids.
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged);
}

namespace MenuActions {
// The tag menu's ids this window carries out for `groups` (a group's own rows included).
QSet<QString> tagActions(const QList<TagGroup> &groups);
QCoro::Task<void> handleTagAction(MenuContext context, QString id, Tag tag, std::function<void()> onTagsChanged = {});
}
