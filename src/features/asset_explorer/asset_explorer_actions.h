// Opening the explorer: a modal window through the window's DialogHost that a press beside it
// does not close, focus handed back to the button that opened it, and the asset chosen in it
// shown in the media view in place of the current one, while the same library is still open.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppScope;
class DialogHost;
class QQuickItem;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

// The window's answer (an asset id), or nothing; focus goes back to `returnFocus` once it closed.
QCoro::Task<std::optional<QString>> presentAssetExplorer(QPointer<DialogHost> dialogs, QPointer<AppScope> scope, QString assetId,
                                                         QPointer<QQuickItem> returnFocus);
QCoro::Task<void> openAssetExplorer(QPointer<AppScope> scope, QPointer<DialogHost> dialogs, QString assetId, QPointer<QQuickItem> returnFocus);

class AssetExplorerActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void open(AppScope *scope, DialogHost *dialogs, const QString &assetId, QQuickItem *returnFocus) const;
    // Whether the open library has an explorer repository now (the entry button's enabled).
    Q_INVOKABLE bool available(AppScope *scope) const;
};
