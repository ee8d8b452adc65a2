// The one router of a window process: which page a window shows once the first-launch gate
// chose the routed application. Workspace pages sit inside the shell route, whose frame runs
// the library start; the recovery and onboarding pages sit outside it. Navigation within a
// library (filters, folders, assets) is the navigation history, not routes.
#pragma once

#include "core/settings/release_feature_visibility.h"
#include "core/workspace/desktop_workspace.h"
#include "core/utils/qml_facade.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

struct AppRoute {
    QString path;
    bool inShell = false;
    QString page; // the name of the page the view builds
};

class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QVariant extra READ extra NOTIFY locationChanged)
    Q_PROPERTY(bool inShell READ inShell NOTIFY locationChanged)
    Q_PROPERTY(QString page READ page NOTIFY locationChanged)
    Q_PROPERTY(QQuickItem *rootOverlay READ rootOverlay WRITE setRootOverlay NOTIFY rootOverlayChanged)

public:
    static inline const QString kHome = QStringLiteral("/");
    static inline const QString kCreate = QStringLiteral("/create");
    static inline const QString kAutomations = QStringLiteral("/automatons");
    static inline const QString kExtensions = QStringLiteral("/extensions");
    static inline const QString kLibraryMissing = QStringLiteral("/library-missing");
    static inline const QString kWelcome = QStringLiteral("/welcome");
    static inline const QString kUnknownPath = QStringLiteral("Unknown Path");

    // The open library's release switches once they are loaded; the guarded routes wait for it.
    using VisibilityReader = std::function<QCoro::Task<DesktopReleaseFeatureVisibility>()>;

    // No constructor without arguments: QML then takes the window's router from create()
    // instead of making its own.
    explicit AppRouter(VisibilityReader visibility, QObject *parent = nullptr);

    static AppRouter *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<AppRouter>(engine); }

    static const QList<AppRoute> &routes();
    static const AppRoute *routeFor(const QString &path);

    const QString &location() const { return m_route.path; }
    const QVariant &extra() const { return m_extra; }
    bool inShell() const { return m_route.inShell; }
    const QString &page() const { return m_route.page; }
    // The library path the recovery page shows: the navigation's text, else "Unknown Path".
    Q_INVOKABLE QString libraryMissingPath() const;

    // Replaces the current location; redirects may settle later. A newer navigation wins.
    Q_INVOKABLE void go(const QString &path, const QVariant &extra = {});
    // The same, completing once the location is settled.
    QCoro::Task<void> navigate(QString path, QVariant extra = {});

    // The layer above every page that toasts and dialogs are shown in; none while the routed
    // application is not on screen.
    QQuickItem *rootOverlay() const { return m_rootOverlay; }
    void setRootOverlay(QQuickItem *overlay);

signals:
    void locationChanged();
    void rootOverlayChanged();

private:
    void settle(const AppRoute &route, const QVariant &extra);

    VisibilityReader m_visibility;
    AppRoute m_route;
    QVariant m_extra;
    QPointer<QQuickItem> m_rootOverlay;
    quint64 m_navigation = 0;
};
