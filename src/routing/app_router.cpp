/*
 * Keeps a window's current page and switches it by path. A request goes through navigate, which
 * looks the path up in a fixed table, may suspend to read the release switches, and ends in
 * settle, the one place that changes the location after construction and signals it.
 */
#include "routing/app_router.h"

#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "quonta.routing")

const QList<AppRoute> &AppRouter::routes()
{
    // Built once and kept for the whole run, so pointers from routeFor stay valid while navigate
    // is suspended. Keep a row for kHome: its lookup is dereferenced unchecked.
    static const QList<AppRoute> table = {
        {kHome, true, QStringLiteral("HomePage")},
        {kCreate, true, QStringLiteral("CreatePage")},
        {kAutomations, true, QStringLiteral("HomePage")},
        {kExtensions, true, QStringLiteral("ExtensionsWorkspace")},
        {kLibraryMissing, false, QStringLiteral("LibraryMissingScreen")},
        {kWelcome, false, QStringLiteral("OnboardingPage")},
    };
    return table;
}

const AppRoute *AppRouter::routeFor(const QString &path)
{
    for (const AppRoute &route : routes())
        if (route.path == path)
            return &route;
    return nullptr;
}

AppRouter::AppRouter(VisibilityReader visibility, QObject *parent)
    : QObject(parent)
    , m_visibility(std::move(visibility))
    , m_route(*routeFor(kHome))
{
}

QString AppRouter::libraryMissingPath() const
{
    return m_extra.typeId() == QMetaType::QString ? m_extra.toString() : kUnknownPath;
}

void AppRouter::setRootOverlay(QQuickItem *overlay)
{
    if (m_rootOverlay == overlay)
        return;
    m_rootOverlay = overlay;
    emit rootOverlayChanged();
}

void AppRouter::go(const QString &path, const QVariant &extra)
{
    // The dropped task still runs on; routes without a guard are settled before this returns.
    navigate(path, extra);
}

void AppRouter::settle(const AppRoute &route, const QVariant &extra)
{
    m_route = route;
    m_extra = extra;
    emit locationChanged();
}

QCoro::Task<void> AppRouter::navigate(QString path, QVariant extra)
{
    // With navigation 1 waiting on the switches, a go to /create becomes 2 and settles; when 1
    // resumes, 1 != 2 and it ends without touching the location.
    const quint64 navigation = ++m_navigation;
    const AppRoute *route = routeFor(path);
    if (!route) {
        qCWarning(lcRouter) << "No route for" << path << "- going home";
        route = routeFor(kHome);
    }
    if (route->path == kAutomations || route->path == kExtensions) {
        QPointer<AppRouter> self(this);
        DesktopReleaseFeatureVisibility flags;
        try {
            auto read = m_visibility();
            flags = co_await read;
        } catch (const std::exception &e) {
            qCWarning(lcRouter) << "Release features unavailable:" << e.what();
        }
        // self is tested first, since m_navigation cannot be read once the router is destroyed.
        if (!self || navigation != m_navigation)
            co_return;
        const bool stays = route->path == kAutomations ? flags.showsAutomations() : flags.showsExtensions();
        if (!stays) {
            route = routeFor(kHome);
            extra = QVariant();
        }
    }
    settle(*route, extra);
}
