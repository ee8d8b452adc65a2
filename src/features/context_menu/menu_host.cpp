/*
 * Keeps a menu object's scope and dialogs for QML and packs them, with the toasts and the object
 * itself, into the context handed to menu actions.
 */
#include "menu_host.h"

#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "core/providers/app_scope.h"

#include <QQmlEngine>

void MenuHost::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void MenuHost::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

MenuContext MenuHost::hostContext() const
{
    MenuContext context;
    context.scope = m_scope;
    context.dialogs = m_dialogs;
    // Toasts given through setToasts win; otherwise they come from the QML engine, and stay null
    // when the object has none.
    context.toasts = m_toasts ? m_toasts.data() : (qmlEngine(this) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)) : nullptr);
    context.view = const_cast<MenuHost *>(this);
    QPointer<const MenuHost> self(this);
    context.texts = [self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); };
    return context;
}

AppScope *MenuHost::scope() const { return m_scope; }
