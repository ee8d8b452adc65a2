// Whether one of the window's asset drags is running (hover previews and card hover effects
// stay hidden meanwhile). Window state, a child of the AppScope made on first use.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppScope;

class DragState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's drag state")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static DragState &of(AppScope &scope);
    explicit DragState(AppScope &scope);

    bool active() const { return m_active; }
    // `starting` first, so the hovered card gives way and no preview stays up under the drag.
    void startDrag();
    void endDrag();

signals:
    void activeChanged();
    void starting();

private:
    AppScope &m_scope;
    bool m_active = false;
};
