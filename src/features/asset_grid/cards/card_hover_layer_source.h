// The window's hover layer for asset cards outside the grid (the asset picker's): the window
// shell hands in the component it gives the grid, and the picker's cards read it, so the picker
// knows nothing of the hover previews either.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class CardHoverLayerSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // Writing it sets the window's layer; reading gives the window's (none until set).
    Q_PROPERTY(QQmlComponent *layer READ layer WRITE setLayer NOTIFY layerChanged)

public:
    explicit CardHoverLayerSource(QObject *parent = nullptr) : QObject(parent) {}

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QQmlComponent *layer() const;
    void setLayer(QQmlComponent *layer);

signals:
    void scopeChanged();
    void layerChanged();

private:
    void follow();
    QPointer<AppScope> m_scope;
    QPointer<QQmlComponent> m_pending;
    QMetaObject::Connection m_connection;
};
