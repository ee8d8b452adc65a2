// The 3D model preview's life: for the shown model it starts a BrowserModelViewer on the
// engine's model bytes, hands its page address to the web view, asks the page for its state
// once a second, and ends in the failure panel when the page fails, stays silent or access
// ends. Every start carries a generation; a newer start, another asset, another library or
// the view going away stops older work, so at most one server lives per preview.
#pragma once

#include "model_viewer_server.h"
#include "viewer_following_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

// Which engine route gives a model's GLB bytes: a ".glb" file as it is (any letter case), every
// other format through the engine's conversion.
QString modelSourceRoute(const QString &fileName);

class AppLocalizations;

class Model3dPreviewState : public ViewerFollowingState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool rotating READ rotating NOTIFY rotatingChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY hasPageChanged)
    // The failure panel's picture: the large preview, never for an encrypted model (its icon shows).
    Q_PROPERTY(QString failurePicture READ failurePicture NOTIFY failurePictureChanged)
    // Why the model could not be drawn when that is known, a key of the "webViewFailure" texts
    // ("webgl": no WebGL; "root": no browser engine for root); empty otherwise.
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY failureReasonChanged)
    // The script the web view runs for pageState.
    Q_PROPERTY(QString stateQuery READ stateQuery CONSTANT)

public:
    explicit Model3dPreviewState(QObject *parent = nullptr);
    ~Model3dPreviewState() override;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool rotating() const { return m_rotating; }
    QUrl pageUrl() const { return m_server ? m_server->uri() : QUrl(); }
    bool hasPage() const { return m_server != nullptr; }
    QString failurePicture() const;
    QString failureReason() const { return m_failureReason; }
    BrowserModelViewer *server() const { return m_server.get(); }

    Q_INVOKABLE void retry() { open(); }
    Q_INVOKABLE void toggleRotation();
    // The web view's answers: its page finished loading (or not); the page's state query, which
    // answers the page's state and, after a space, what stopped it when the page knows.
    Q_INVOKABLE void pageLoaded(bool ok);
    Q_INVOKABLE void pageState(int generation, const QString &state);
    static QString stateQuery()
    {
        return QStringLiteral("window.quontaModelState + (window.quontaModelProblem ? ' ' + window.quontaModelProblem : '')");
    }

    // Tests shorten the waits.
    struct Timing {
        std::chrono::milliseconds viewReady = std::chrono::seconds(30);
        std::chrono::milliseconds loadDeadline = std::chrono::seconds(60);
        std::chrono::milliseconds poll = std::chrono::seconds(1);
        std::chrono::milliseconds query = std::chrono::seconds(5);
    };
    void setTiming(Timing timing) { m_timing = timing; }

signals:
    void loadingChanged();
    void failedChanged();
    void rotatingChanged();
    void pageUrlChanged();
    void hasPageChanged();
    void failurePictureChanged();
    void failureReasonChanged();
    // Ask the page for `window.quontaModelState` and answer through pageState(generation, …).
    void queryPage(int generation);
    // Run `script` in the page, not waited for.
    void runScript(const QString &script);

private:
    // The page's texts in the window's language.
    static QHash<QString, QString> pageMessages(const AppLocalizations &texts);
    void retext();
    void assetShown() override;
    void serverStateChanged() override;
    void followed() override;
    void open();
    void release();
    void fail(const char *why, QString reason = {});
    void poll();
    bool isCurrent(quint64 generation, const QString &libraryId, const QString &assetId) const;

    QString m_fileName;
    quint64 m_generation = 0;
    bool m_loading = true;
    bool m_failed = false;
    QString m_failureReason;
    bool m_rotating = false;
    bool m_viewReady = false;
    bool m_checking = false;
    std::unique_ptr<BrowserModelViewer> m_server;
    QTimer m_pollTimer;
    QTimer m_readyTimer;
    QTimer m_queryTimer;
    std::chrono::steady_clock::time_point m_loadDeadline;
    Timing m_timing;
};
