// The details panel's frosted strip: how opaque it is (the details content's scroll) and the
// accent of its gradient (the selected asset's dominant colour once known, else none and the
// view takes the theme's primary colour).
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

template<class T>
class AsyncProvider;

class DetailsTitleBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY opacityChanged)
    Q_PROPERTY(bool hasAccent READ hasAccent NOTIFY hasAccentChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)

public:
    explicit DetailsTitleBarState(QObject *parent = nullptr);
    ~DetailsTitleBarState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    double opacity() const { return m_opacity; }
    bool hasAccent() const { return m_accent.isValid(); }
    QColor accent() const { return m_accent; }

signals:
    void hasAccentChanged();
    void scopeChanged();
    void opacityChanged();
    void accentChanged();

private:
    void followOpacity();
    void followSelection();
    void followColour();

    QPointer<AppScope> m_scope;
    ConnectionList m_connections;
    QMetaObject::Connection m_colourConnection;
    std::shared_ptr<AsyncProvider<QColor>> m_dominant;
    double m_opacity = 0;
    QColor m_accent;
    PropertyNotifier m_notifier;
};
