// What a grid cell does with a click, a double click and a secondary click: the grid selection
// (through the selection's own click mapping), the details panel's asset, and the detail view
// (`openRequested`, which the grid view hands on); the asset menu waits for the menus. One per
// grid view; cells share it.
#pragma once

#include "core/utils/property_notifier.h"
#include "card_asset.h"
#include "widgets/qml_dialog.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class GridCellActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // Rises whenever the selection changes, so a cell's `isSelected(id)` binding reads again.
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionRevisionChanged)
    // The folder card selected in the grid, or empty.
    Q_PROPERTY(QString selectedFolderId READ selectedFolderId NOTIFY selectedFolderIdChanged)
    // Deep View: folder views take in the assets of every sub-folder.
    Q_PROPERTY(bool includeSubfolders READ includeSubfolders WRITE setIncludeSubfolders NOTIFY includeSubfoldersChanged)
    // The window's dialogs (the password prompt of a locked folder).
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)

public:
    explicit GridCellActions(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    int selectionRevision() const { return m_revision; }
    QString selectedFolderId() const;
    bool includeSubfolders() const;
    void setIncludeSubfolders(bool on);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);

    Q_INVOKABLE bool isSelected(const QString &assetId) const;
    Q_INVOKABLE bool isRenaming(const QString &assetId) const;
    // A plain, Ctrl/Meta or Shift click on the cell of `asset`; true when it was a plain click.
    Q_INVOKABLE bool click(const CardAsset &asset, const QStringList &orderedIds, int modifiers);
    // After the click's frame: the details panel follows the clicked asset while it stays selected.
    Q_INVOKABLE void followClick(const CardAsset &asset);
    // A double click: the selection becomes this asset, the details panel shows it; the detail
    // view opens it once the viewer exists.
    Q_INVOKABLE void open(const CardAsset &asset);

    // A folder card: a click selects it alone; a double click opens it as it is; the locked
    // state's button opens it through the password prompt.
    Q_INVOKABLE void selectFolder(const QString &folderId);
    Q_INVOKABLE void openFolder(const QString &folderId, bool skipDialog);
    // A card's "More emojis": the reaction picker for the asset, in the window's dialogs.
    Q_INVOKABLE void pickReaction(const QString &assetId);

signals:
    void scopeChanged();
    void selectionRevisionChanged();
    void selectedFolderIdChanged();
    void includeSubfoldersChanged();
    void dialogsChanged();
    // The cell asked for the detail view of an asset; nothing answers it until the viewer exists.
    void openRequested(const QString &assetId);

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    Asset freshest(const Asset &asset) const;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    int m_revision = 0;
    QMetaObject::Connection m_selection;
    QMetaObject::Connection m_subfolders;
    PropertyNotifier m_notifier;
};
