/*
 * Keeps the scope, dialog host and toast bar that QML assigns, and holds back the first `follow()`
 * until QML has finished the object. `componentComplete()` fetches the engine's localization and
 * theme, connects both to `languageOrThemeChanged()` and then calls `follow()`.
 */
#include "tags_page_view_state.h"

#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "core/providers/app_scope.h"

#include <QQmlEngine>

void TagsPageViewState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    // Before completion the scope is only stored, since `componentComplete()` will follow it. A
    // change to null reaches `follow()` too.
    if (m_complete)
        follow();
}

void TagsPageViewState::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void TagsPageViewState::setToasts(QuontaSnackBar *toasts)
{
    if (toasts == m_toasts)
        return;
    m_toasts = toasts;
    emit toastsChanged();
}

void TagsPageViewState::componentComplete()
{
    m_complete = true;
    if (QQmlEngine *engine = qmlEngine(this)) {
        m_localization = quonta::providedToQml<Localization>(engine);
        m_theme = quonta::providedToQml<Theme>(engine);
    }
    if (m_localization)
        connect(m_localization, &Localization::changed, this, &TagsPageViewState::languageOrThemeChanged);
    if (m_theme)
        connect(m_theme, &Theme::currentChanged, this, &TagsPageViewState::languageOrThemeChanged);
    follow();
}

AppScope *TagsPageViewState::scope() const { return m_scope; }
