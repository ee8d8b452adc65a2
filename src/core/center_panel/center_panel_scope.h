// The center panel's state: the presentation controls of the open library and the window's
// "zoom in progress" flag. Made on first use; a test makes it first with a store of its own.
#pragma once

#include "core/settings/settings_store.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppScope;
class CenterControl;
class GridZoomInteraction;

class CenterPanelScope : public QObject {
    Q_OBJECT

public:
    static CenterPanelScope &of(AppScope &scope);
    // `scope` owns the result; the controls read and write the library's settings through `store`.
    CenterPanelScope(AppScope &scope, std::shared_ptr<SettingsStore> store);

    // The open library's controls: a child of its library scope, made on first use, kept while
    // that library is open and dropped with it.
    CenterControl *centerControlProvider();
    // Window state, kept for the life of the window.
    GridZoomInteraction *gridZoomInteractionProvider() const { return m_zoomInteraction; }

private:
    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    GridZoomInteraction *m_zoomInteraction = nullptr;
};
