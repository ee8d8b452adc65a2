// The folder picker of the details panel: the search, the recently used folders and the whole
// tree with a tick on every row, folders created in place, and each row's menu. In toggle mode
// a pick adds the asset (or the selection) to the folder or takes it out, and the popup stays;
// in move mode a pick moves them there and the popup closes.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "logic/assignment_logic.h"
#include "view_feedback.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
class DialogHost;

// The picker's box, as FolderSelectorPopup draws it.
inline constexpr QSizeF kFolderPopupSize{320, 450};

struct FolderPopupOptions {
    QString assetId;
    std::shared_ptr<assignment::BatchSelectionState> batch;
    QSet<QString> assignedIds;
    bool moveMode = false;
    ViewFeedback feedback;
};

struct FolderPopupRow {
    enum Kind { heading, recent, divider, create, folder };
    Kind kind = folder;
    QString id;    // folder id; heading: "recent" or "all"
    QString name;  // folder name; create: the trimmed search; heading: its text
    QString path;  // recent rows
    int level = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool ticked = false;
    bool operator==(const FolderPopupRow &) const = default;
};

class FolderPopupRows : public ListModel<FolderPopupRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the folder popup")
public:
    explicit FolderPopupRows(QObject *parent);
};

class FolderPopupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by FolderSelectorPopupOverlay")
    Q_PROPERTY(FolderPopupRows *rows READ rows CONSTANT)
    Q_PROPERTY(qreal popupX READ popupX CONSTANT)
    Q_PROPERTY(qreal popupY READ popupY CONSTANT)
    // "loading", "error", "empty" or "data": the folder tree.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    // The create form's title ("" while the search field shows) and its parent.
    Q_PROPERTY(QString formTitle READ formTitle NOTIFY formTitleChanged)

public:
    FolderPopupState(AppScope &scope, DialogHost *dialogs, FolderPopupOptions options, QPointF at, QObject *parent = nullptr);

    FolderPopupRows *rows() const { return m_rows; }
    qreal popupX() const { return m_at.x(); }
    qreal popupY() const { return m_at.y(); }
    QString status() const { return m_status; }
    bool creating() const { return m_creating; }
    QString formTitle() const { return m_formTitle; }
    const QSet<QString> &assignedIds() const { return m_assigned; }
    bool isOpen() const { return !m_closed; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleFolder(const QString &folderId);
    Q_INVOKABLE void toggleExpanded(const QString &folderId);
    // The create row of a search: a root folder named by the trimmed search.
    Q_INVOKABLE void createFromSearch();
    // The row menu's "new folder" / "new subfolder": opens the create form.
    Q_INVOKABLE void promptCreate(const QString &parentId);
    Q_INVOKABLE void submitForm(const QString &name);
    Q_INVOKABLE void cancelForm();
    Q_INVOKABLE void showRowMenu(const QString &folderId, QPointF position);
    Q_INVOKABLE void close();

    // Picks and creations still running (tests).
    int busy() const { return m_busy; }
    QCoro::Task<void> pickFolder(QString folderId, bool add);
    QCoro::Task<void> createFolder(QString name, std::optional<QString> parentId);
    QCoro::Task<void> deleteFolder(QString folderId);

signals:
    void statusChanged();
    void creatingChanged();
    void formTitleChanged();
    void closeRequested();
    void clearSearch();

private:
    void rebuild();
    void takeRecentSnapshot();
    QCoro::Task<void> rowMenu(QString folderId, QPointF position);
    QStringList assetIds() const;

    AppScope &m_scope;
    QPointer<DialogHost> m_dialogs;
    FolderPopupOptions m_options;
    QPointF m_at;
    FolderPopupRows *m_rows;
    QSet<QString> m_assigned;
    QSet<QString> m_expanded;
    bool m_expandedOnce = false;
    std::optional<QList<FolderPopupRow>> m_recentSnapshot;
    QString m_search; // lower case
    QString m_typed;  // as typed
    QString m_formTitle;
    std::optional<QString> m_formParent;
    QString m_status = QStringLiteral("loading");
    bool m_creating = false;
    bool m_closed = false;
    int m_busy = 0;
    PropertyNotifier m_notifier;
};

namespace FolderSelectorPopupOverlay {
// Opens the picker at `anchor` (window coordinates); every call opens a new one.
FolderPopupState *show(DialogHost *dialogs, AppScope &scope, QPointF anchor, QSizeF window, FolderPopupOptions options);
// Opens the picker in the middle of the window over a darkened barrier (the asset menu's).
FolderPopupState *showCentred(DialogHost *dialogs, AppScope &scope, FolderPopupOptions options);
} // namespace FolderSelectorPopupOverlay
