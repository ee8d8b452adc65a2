// The detail viewer's web views: one start of the browser engine per process (prepareWebViews,
// before the application object), and the profiles they share, made only when the first web
// view needs one: nothing kept on disk, no downloads, no permissions, no new windows. Pages
// are untrusted; saved captures are drawn from memory under a scheme of ours with no network.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QQuickWebEngineProfile;
Q_MOC_INCLUDE(<QQuickWebEngineProfile>)

// Registers the capture scheme and starts the browser engine's set-up; call once before the
// QGuiApplication is made.
void prepareWebViews();

// Whether the browser engine would refuse to start: run by root (`userId` 0) with its sandbox
// on, it ends the whole process the moment a first page or profile needs it. Its sandbox is off
// when QTWEBENGINE_DISABLE_SANDBOX is set, or "--no-sandbox" is among its flags: those of
// QTWEBENGINE_CHROMIUM_FLAGS when set, else the program's arguments after "--webEngineArgs".
bool browserSandboxRefusesToStart(unsigned userId, const std::optional<QString> &disableSandbox,
                                  const std::optional<QString> &chromiumFlags, const QStringList &arguments);

class WebviewManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile *captureProfile READ captureProfile CONSTANT)
    // Whether this process may make web views: the previews that need one show their failure
    // state with the reason `refusal` (a key of the "webViewFailure" texts) instead of starting
    // the browser engine.
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString refusal READ refusal CONSTANT)

public:
    static constexpr const char *kCaptureScheme = "quonta-capture";

    static WebviewManager *instance();
    static WebviewManager *create(QQmlEngine *, QJSEngine *);

    // This process's user, environment and arguments.
    static bool available();
    // Empty while web views are available.
    static QString refusal();

    // Live pages and the 3D viewer's page.
    QQuickWebEngineProfile *profile();
    // Saved captures only: answers our scheme from memory and refuses every other request.
    QQuickWebEngineProfile *captureProfile();

    // Holds `bytes` for the view under a fresh address of the capture scheme, until forget().
    Q_INVOKABLE QUrl holdCapture(const QByteArray &bytes, const QByteArray &mimeType);
    void forget(const QUrl &url);
    // The bytes held for `url`, if any (the scheme handler answers from them).
    std::optional<std::pair<QByteArray, QByteArray>> held(const QUrl &url) const;

    // The navigation rules: a live page stays on http(s); a capture on its own address; the 3D
    // viewer on its page's origin.
    Q_INVOKABLE static bool allowsLiveNavigation(const QUrl &url);
    Q_INVOKABLE static bool sameOrigin(const QUrl &a, const QUrl &b);
    Q_INVOKABLE static bool isCaptureUrl(const QUrl &url);

private:
    explicit WebviewManager(QObject *parent = nullptr);

    QPointer<QQuickWebEngineProfile> m_profile;
    QPointer<QQuickWebEngineProfile> m_captureProfile;
    QHash<QString, std::pair<QByteArray, QByteArray>> m_held;
};
