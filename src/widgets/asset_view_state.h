// What the states of the views about one asset of the window share: the window's scope, its
// dialog host and the asset, each set from QML; a change of scope or asset connects the state
// anew (`follow`), dropping the links it made before.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

class AssetViewState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)

public:
    explicit AssetViewState(QObject *parent = nullptr);
    ~AssetViewState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);

signals:
    void scopeChanged();
    void dialogsChanged();
    void assetIdChanged();

protected:
    // The scope or the asset changed (the links of the last call are dropped already).
    virtual void follow() {}
    // The asset changed; by default the state follows it like a new scope.
    virtual void assetChanged() { refollow(); }
    // Drops the links and calls `follow`.
    void refollow();

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QString m_assetId;
    // What `follow` connected.
    QList<QMetaObject::Connection> m_links;
};
