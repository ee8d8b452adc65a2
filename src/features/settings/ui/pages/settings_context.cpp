/*
 * Keeps the dependencies it was made with and answers scope and dialogs, null once either object
 * is destroyed.
 */
#include "settings_context.h"

#include "core/providers/app_scope.h"
#include "widgets/qml_dialog.h"

SettingsContext::SettingsContext(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies)) {}

AppScope *SettingsContext::scope() const { return m_deps.scope; }

DialogHost *SettingsContext::dialogs() const { return m_deps.dialogs; }
