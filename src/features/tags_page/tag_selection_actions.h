// What the tags page does to several tags at once: copy them, delete them, add them to a tag
// group or take them out of one, and the menu that offers these. The engine calls are a set a
// test can script; each loop stops at its first failure and keeps what it did before it.
#pragma once

#include "engine_types_tags.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <functional>

class AppLocalizations;
class AppScope;
class DialogHost;
class QuontaSnackBar;

struct TagActionCalls {
    std::function<QCoro::Task<void>(QString tagId)> deleteTag;
    std::function<QCoro::Task<void>(QString tagId, QString groupId)> addTagToGroup;
    std::function<QCoro::Task<void>(QString tagId, QString groupId)> removeTagFromGroup;
    // Whether the confirmation of a delete was answered yes; empty: the window's dialog.
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    // Writes the system clipboard; empty: the application's clipboard.
    std::function<void(QString)> writeClipboard;
    static TagActionCalls engine();
};

struct TagActionContext {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    QPointer<QuontaSnackBar> toasts;
    // The view that asked; once it is gone no toast is shown and a delete not yet confirmed stops.
    QPointer<QObject> caller;
    TagActionCalls calls = TagActionCalls::engine();
};

class TagSelectionActions {
public:
    static QCoro::Task<void> copy(TagActionContext context, QList<Tag> tags);
    static QCoro::Task<void> deleteTags(TagActionContext context, QList<Tag> tags);
    static QCoro::Task<void> changeGroup(TagActionContext context, QList<Tag> tags, TagGroup group, bool remove);
    // `position` in the window's coordinates.
    static QCoro::Task<void> showContextMenu(TagActionContext context, QPointF position, QList<Tag> tags);
    // Every tag list loads again.
    static void refresh(AppScope &scope);
};
