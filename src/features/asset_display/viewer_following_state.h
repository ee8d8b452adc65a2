// What the previews that load on their own (a 3D model's page, a web link's page and captures)
// share: the viewer they are bound to from QML, its scope, and what they follow there. Binding
// another viewer, or the viewer moving to another library, drops every connection made for the
// last one and follows again: the shown asset, the scope's local server, and what the preview
// adds in `followed`.
#pragma once

#include "core/utils/property_notifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppScope;
class AssetDisplayViewState;

Q_MOC_INCLUDE("asset_display_view_state.h")

class ViewerFollowingState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AssetDisplayViewState *viewer READ viewer WRITE setViewer NOTIFY viewerChanged)

public:
    using QObject::QObject;
    ~ViewerFollowingState() override;

    AssetDisplayViewState *viewer() const { return m_viewer; }
    void setViewer(AssetDisplayViewState *viewer);

signals:
    void viewerChanged();

protected:
    // The viewer shows another asset (or new data of the same one).
    virtual void assetShown() = 0;
    // The local server started, stopped or moved.
    virtual void serverStateChanged() {}
    // Connects what the preview follows besides; `m_viewer` is set, `m_scope` may be null.
    virtual void followed() {}
    // Held until the next follow, or `unfollow`.
    void keep(const QMetaObject::Connection &connection) { m_connections << connection; }
    // Called first by a subclass' destructor, so that nothing reaches it half destroyed.
    void unfollow();
    // Emits the NOTIFY of each property (the subclass' too) whose value changed since the last
    // publish; a subclass primes once its own state is set up.
    void publish() { m_notifier.publish(*this); }
    void primeNotifier() { m_notifier.prime(*this); }

    QPointer<AssetDisplayViewState> m_viewer;
    QPointer<AppScope> m_scope;
    // The asset the preview shows; cleared by every follow, so the next shown asset starts anew.
    QString m_assetId;

private:
    void follow();

    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
