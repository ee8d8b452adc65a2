// What the states behind the tags page's views share: the window's scope, dialogs and toasts
// as QML hands them over, and the language and theme of the QML engine that made them. A view
// state starts following its scope once QML has set every property, and again when the scope
// changes; `languageOrThemeChanged` hears the rest.
#pragma once

#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class TagsPageViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QuontaSnackBar *toasts READ toasts WRITE setToasts NOTIFY toastsChanged)

public:
    using QObject::QObject;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    QuontaSnackBar *toasts() const { return m_toasts; }
    void setToasts(QuontaSnackBar *toasts);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void dialogsChanged();
    void toastsChanged();

protected:
    // (Re)connects to the scope's state; runs once complete and on every new scope.
    virtual void follow() = 0;
    virtual void languageOrThemeChanged() = 0;
    Theme *theme() const { return m_theme; }
    bool complete() const { return m_complete; }

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<QuontaSnackBar> m_toasts;

private:
    QPointer<Localization> m_localization;
    QPointer<Theme> m_theme;
    bool m_complete = false;
};
