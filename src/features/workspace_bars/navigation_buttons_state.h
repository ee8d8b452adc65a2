// The back-to-grid, Back and Forward buttons at the start of the library title bar: which of them
// show and which are enabled for the navigation history, and what a tap on each does.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/navigation_state.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// What the row shows for a history whose current entry is `index`. Back to grid is offered only
// over a detail view or the asset graph; every button is 26 px wide with its margins.
struct NavigationButtonsLayout {
    bool backToGrid = false;
    bool backEnabled = false;
    bool forwardEnabled = false;
    int width() const { return (backToGrid ? 3 : 2) * 26; }
    bool operator==(const NavigationButtonsLayout &) const = default;
};

NavigationButtonsLayout navigationButtonsFor(const QList<NavigationState> &entries, int index);

class NavigationButtonsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool showsBackToGrid READ showsBackToGrid NOTIFY showsBackToGridChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)

public:
    explicit NavigationButtonsState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);

    bool showsBackToGrid() const { return m_layout.backToGrid; }
    bool canGoBack() const { return m_layout.backEnabled; }
    bool canGoForward() const { return m_layout.forwardEnabled; }

    // Each does nothing while its button is disabled (or absent, for back to grid).
    Q_INVOKABLE void backToGrid();
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();

signals:
    void showsBackToGridChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void scopeChanged();

private:
    void follow();

    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_history;
    NavigationButtonsLayout m_layout;
    PropertyNotifier m_notifier;
};
