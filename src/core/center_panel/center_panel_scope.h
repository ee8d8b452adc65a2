// The center panel's state: the presentation controls of the open library and the window's
// "zoom in progress" flag. The controls read the library's settings through the store the
// library scope was given.
#pragma once

#include <QObject>

class AppScope;
class CenterControl;
class GridZoomInteraction;

class CenterPanelScope : public QObject {
    Q_OBJECT

public:
    static CenterPanelScope &of(AppScope &scope);
    // Made by the scope's composition; `scope` owns the result.
    explicit CenterPanelScope(AppScope &scope);

    // The open library's controls: a member of its library scope, made on first use, kept while
    // that library is open and dropped with it.
    CenterControl *centerControlProvider();
    // Window state, kept for the life of the window.
    GridZoomInteraction *gridZoomInteractionProvider() const { return m_zoomInteraction; }

private:
    AppScope &m_scope;
    GridZoomInteraction *m_zoomInteraction = nullptr;
};
