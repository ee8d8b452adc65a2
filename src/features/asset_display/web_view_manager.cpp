/*
 * Sets up the browser engine, decides whether it may start, and serves saved captures from memory.
 * `prepareWebViews` has to run before the application object exists; the profiles are made later,
 * on first use, and only if `available` allows it. A capture goes in through `holdCapture`, which
 * returns an address for it. When a view on the capture profile opens that address, the handler
 * looks the bytes up in the shared manager and replies with them, until `forget` removes them.
 */
#include "web_view_manager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QRandomGenerator>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace {

// Everything a capture's page asks for that is not the capture itself is refused: no page
// reaches the network or the loopback API from a saved copy.
class CaptureOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        // A data address carries its content in itself, so images and styles embedded in the
        // capture still show.
        if (scheme != QLatin1String(WebviewManager::kCaptureScheme) && scheme != u"data")
            info.block(true);
    }
};

class CaptureHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != "GET")
            return job->fail(QWebEngineUrlRequestJob::RequestDenied);
        // An address that was never held, or is already forgotten, is answered as not found.
        const auto held = WebviewManager::instance()->held(job->requestUrl());
        if (!held)
            return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        // The buffer must stay alive while the engine reads from it, so the job owns it. It has
        // its own hold on the bytes, and a `forget` during the reply does not cut it short.
        auto *buffer = new QBuffer(job);
        buffer->setData(held->first);
        buffer->open(QIODevice::ReadOnly);
        job->reply(held->second, buffer);
    }
};

QQuickWebEngineProfile *makeProfile(QObject *parent, const QString &name)
{
    auto *profile = new QQuickWebEngineProfile(parent);
    profile->setObjectName(name);
    profile->setOffTheRecord(true);
    profile->setHttpCacheType(QQuickWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    // A download that nobody accepts is cancelled; none is ever accepted here.
    return profile;
}

} // namespace

void prepareWebViews()
{
    QWebEngineUrlScheme scheme(WebviewManager::kCaptureScheme);
    // Path syntax means an address has no host or port, just the scheme and the name `holdCapture`
    // puts in its path.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // No flag: not secure, not local, no access to anything else; each capture its own address.
    scheme.setFlags({});
    // Custom schemes have to be registered before the engine is initialised, so these two calls
    // keep this order.
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
}

bool browserSandboxRefusesToStart(unsigned userId, const std::optional<QString> &disableSandbox,
                                  const std::optional<QString> &chromiumFlags, const QStringList &arguments)
{
    // Only the presence of the variable counts: set to an empty text or to "0", it still turns the
    // sandbox off.
    if (userId != 0 || disableSandbox)
        return false;
    QStringList flags;
    if (chromiumFlags) {
        // Once this variable is set, even to nothing, the program's arguments are not looked at.
        flags = chromiumFlags->split(u' ', Qt::SkipEmptyParts);
    } else {
        const qsizetype from = arguments.indexOf(QStringLiteral("--webEngineArgs"));
        // For the arguments "app", "--webEngineArgs", "--no-sandbox" the index is 1, so the flags
        // are what starts at 2, and the engine may start.
        if (from >= 0)
            flags = arguments.mid(from + 1);
    }
    return !flags.contains(QStringLiteral("--no-sandbox"));
}

namespace {
std::optional<QString> variable(const char *name)
{
    // An empty variable must stay distinct from an unset one, as the sandbox check treats them
    // differently.
    return qEnvironmentVariableIsSet(name) ? std::optional<QString>(qEnvironmentVariable(name)) : std::nullopt;
}
} // namespace

bool WebviewManager::available()
{
    // Either identity being root is enough for the engine's check.
    const unsigned user = getuid() == 0 || geteuid() == 0 ? 0 : unsigned(getuid());
    // Before the application object exists there are no arguments to read, so a "--no-sandbox"
    // given there is not seen yet.
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return !browserSandboxRefusesToStart(user, variable("QTWEBENGINE_DISABLE_SANDBOX"), variable("QTWEBENGINE_CHROMIUM_FLAGS"),
                                         arguments);
}

QString WebviewManager::refusal()
{
    return available() ? QString() : QStringLiteral("root");
}

WebviewManager::WebviewManager(QObject *parent) : QObject(parent) {}

WebviewManager *WebviewManager::instance()
{
    // The application owns the manager, and the QPointer turns null when it is deleted, leaving no
    // dangling address.
    static QPointer<WebviewManager> one;
    if (!one)
        one = new WebviewManager(QCoreApplication::instance());
    return one;
}

WebviewManager *WebviewManager::create(QQmlEngine *, QJSEngine *)
{
    WebviewManager *one = instance();
    // C++ code uses the same object, so the QML engine must not delete it as its own.
    QQmlEngine::setObjectOwnership(one, QQmlEngine::CppOwnership);
    return one;
}

QQuickWebEngineProfile *WebviewManager::profile()
{
    // A profile starts the browser engine, which would end the process here.
    if (!available())
        return nullptr;
    if (!m_profile)
        m_profile = makeProfile(this, QStringLiteral("webPages"));
    return m_profile;
}

QQuickWebEngineProfile *WebviewManager::captureProfile()
{
    if (!available())
        return nullptr;
    if (!m_captureProfile) {
        m_captureProfile = makeProfile(this, QStringLiteral("webCaptures"));
        // Both are in place before the profile is handed out, so they apply from a view's first
        // request on.
        m_captureProfile->setUrlRequestInterceptor(new CaptureOnly(m_captureProfile));
        m_captureProfile->installUrlSchemeHandler(kCaptureScheme, new CaptureHandler(m_captureProfile));
    }
    return m_captureProfile;
}

QUrl WebviewManager::holdCapture(const QByteArray &bytes, const QByteArray &mimeType)
{
    QByteArray name(16, Qt::Uninitialized);
    // Four 32-bit numbers fill the 16 bytes, which make a name of 32 hex digits. Holding the same
    // bytes twice gives two addresses, each to be forgotten by itself.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(name.data()), 4);
    QUrl url;
    url.setScheme(QLatin1String(kCaptureScheme));
    url.setPath(QString::fromLatin1(name.toHex()));
    m_held.insert(url.path(), {bytes, mimeType});
    return url;
}

void WebviewManager::forget(const QUrl &url)
{
    m_held.remove(url.path());
}

std::optional<std::pair<QByteArray, QByteArray>> WebviewManager::held(const QUrl &url) const
{
    // The path alone is the key, so an address with a fragment added still finds its capture.
    const auto it = m_held.constFind(url.path());
    if (it == m_held.constEnd())
        return std::nullopt;
    return *it;
}

bool WebviewManager::allowsLiveNavigation(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

bool WebviewManager::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

bool WebviewManager::isCaptureUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String(kCaptureScheme);
}
