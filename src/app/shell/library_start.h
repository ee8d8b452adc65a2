// The one-time library start of a window process, run by the application frame: the engine
// opens the current library, the window takes it, its geometry, the search index and the
// library path are settled side by side, and the loopback API is started. Held per process, so
// a frame made again after navigation does not start the library twice.
#pragma once

#include "core/utils/property_notifier.h"
#include "app/shell/frame_scheduler.h"
#include "engine_enums.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppRouter;
class AppScope;
class WindowService;

// What a failed start leads to, by the engine's error code.
struct StartFailure {
    enum class Kind { libraryMissing, noLibraryConfigured, error };
    Kind kind = Kind::error;
    QString libraryPath; // libraryMissing: the missing path, or "Unknown Path"
    QString message;     // error: what the error page shows
    friend bool operator==(const StartFailure &, const StartFailure &) = default;
};
// `errorText` is what the error page shows for any other failure.
StartFailure classifyStartError(EngineErrorCode code, const QString &errorText);

class LibraryStart : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by start-up")
    Q_PROPERTY(bool startCompleted READ startCompleted NOTIFY startCompletedChanged)
    Q_PROPERTY(QString startError READ startError NOTIFY startErrorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)

public:
    struct EngineSteps {
        std::function<QCoro::Task<void>()> initApp;
        std::function<QString()> currentLibraryId;
        std::function<QCoro::Task<void>()> ensureSearchIndex;
        std::function<QCoro::Task<quint16>()> startApiServer;
    };
    struct Dependencies {
        AppScope *scope = nullptr;
        WindowService *windowService = nullptr;
        AppRouter *router = nullptr;
        FrameScheduler afterNextFrame; // the primary window's when empty
        EngineSteps engine;            // the engine's when empty
    };

    static constexpr quint16 kApiPort = 41596;
    // The longest the work left for after the first grid frame waits for it.
    static constexpr int kDeferredStartLimitMs = 3000;

    explicit LibraryStart(Dependencies dependencies, QObject *parent = nullptr);

    bool startCompleted() const { return m_startCompleted; }
    QString startError() const { return m_startError.value_or(QString()); }
    bool hasError() const { return m_startError.has_value(); }
    bool isRunning() const { return m_running; }

    // A frame was made: the library starts unless it has started, failed or is starting.
    Q_INVOKABLE void frameCreated(QObject *frame);
    // The error page's Retry: clears the error and starts again.
    Q_INVOKABLE void retry(QObject *frame);

    QCoro::Task<void> initializeApp(QPointer<QObject> frame);

signals:
    void startCompletedChanged();
    void startErrorChanged();
    void hasErrorChanged();
    void ready();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QCoro::Task<void> startApiServer();
    void reportReadyAfterNextFrame(const QPointer<QObject> &frame);
    void startAfterFirstGridFrame(const QPointer<QObject> &frame);

    Dependencies m_deps;
    bool m_startCompleted = false;
    std::optional<QString> m_startError;
    bool m_running = false;
    PropertyNotifier m_notifier;
};
