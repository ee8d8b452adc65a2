// The menus of the grid: a card's (one asset, a selection, a missing file, the Trash) and the
// empty area's (the library's, or the Trash view's), and those of the sidebar's Trash and Recently
// viewed entries. A view calls them with the pointer's place in the window; the picked
// row's id goes to its action. One per window, made in QML.
#pragma once

#include "context_menu_item.h"
#include "engine_types_assets.h"
#include "menu_context.h"
#include "menu_host.h"
#include "widgets/qml_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;

class AppLocalizations;

class AssetMenus : public MenuHost {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AssetMenus(QObject *parent = nullptr);

    // A secondary click on the card of `assetId` at `position` (window coordinates), after the
    // card's selection was updated for it.
    Q_INVOKABLE void showAssetMenu(const QString &assetId, QPointF position);
    // Assets of this window dropped onto the card of `anchorId` at `position` (window
    // coordinates): the menu of the ways to link them to it; `linkChoiceEnded` once it is over.
    Q_INVOKABLE void linkDroppedAssets(const QString &anchorId, const QStringList &ids, QPointF position);
    // A secondary click on the grid where no card is.
    Q_INVOKABLE void showBackgroundMenu(QPointF position);

    // A secondary click on the sidebar's "trash" or "recent" (recently viewed) entry; the other
    // entries have no menu.
    Q_INVOKABLE void showSidebarEntryMenu(const QString &entry, QPointF position);

    // The same, awaitable (tests, and the three above).
    QCoro::Task<void> assetMenu(QString assetId, QPointF position);
    QCoro::Task<void> backgroundMenu(QPointF position);
    QCoro::Task<void> sidebarEntryMenu(QString entry, QPointF position);

    // What the actions are handed; tests replace the opener.
    MenuContext context() const;
    void setOpenUrl(std::function<bool(const QUrl &)> open) { m_openUrl = std::move(open); }

signals:
    // The background menu's import rows: "files" or "folder", into the shown folder (empty:
    // none, when the view shows no single folder).
    void importRequested(const QString &kind, const QString &folderId);
    // The background menu's "Paste into library".
    void pasteRequested();
    // The link choice of a drop ended, whichever way.
    void linkChoiceEnded(const QString &anchorId);

private:
    // A menu whose picked id goes to the global actions.
    QCoro::Task<void> globalMenu(QPointF position, std::function<QList<ContextMenuItem>(const AppLocalizations &)> build);

    std::function<bool(const QUrl &)> m_openUrl;
};
