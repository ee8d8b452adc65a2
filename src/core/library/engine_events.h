// The engine's app-wide event stream: lifecycle events go to the window service of this
// process, library events to the features that must refresh.
#pragma once

#include "engine_types_events.h"

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
class EngineStream;
class LibraryController;
class WindowService;

// One shared subscription to the engine's events (EngineEvent, decoded with the generated codec).
// Each event first passes the window routing, in arrival order, and is then re-emitted unchanged
// to every subscriber.
class EngineEventStream : public QObject {
    Q_OBJECT

public:
    // `windowService` gives the window roles of this process (empty or nothing: window messages
    // are dropped).
    explicit EngineEventStream(std::function<WindowService *()> windowService = {}, QObject *parent = nullptr);
    ~EngineEventStream() override;

    // Registers with the engine on the first call; later calls do nothing.
    void start();
    // Feeds an event as if the engine had posted it.
    void deliver(const EngineEvent &event);
    // Feeds one item as the engine encodes it; one that does not decode is logged and dropped.
    void deliverEncoded(const QByteArray &encoded);

    // Hands a window message (restore, hand-off, activation, quit) to the window roles.
    static QCoro::Task<void> routeLifecycleEvent(WindowService *service, EngineEvent event);

signals:
    void eventReceived(const EngineEvent &event);

private:
    QCoro::Task<void> drain();

    std::function<WindowService *()> m_windowService;
    std::shared_ptr<EngineStream> m_stream;
    QList<EngineEvent> m_queue;
    bool m_draining = false;
};

struct DuplicateEvent {
    QString source;
    QString existingAssetId;
    QString newFilePath;
    QString fileHash;
    QList<DuplicateCandidate> candidates;
    QStringList requestedFolderIds;
    QStringList requestedTagNames;
};

// The library events of the application root, one handler per event type.
class EngineEventDispatcher : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // Each imported asset of the open library, as it arrives.
        std::function<void(const QString &assetId)> assetImported;
        // Once per burst of imports, with the burst's asset ids in arrival order.
        std::function<void(const QStringList &assetIds)> assetsImported;
        std::function<void(const QString &key)> settingChanged;
        std::function<void(const QString &path)> switchLibrary;
        // The open library's database was replaced from a recovery point.
        std::function<void()> libraryRestored;
        // Once per burst of writes (any window's, any process's), what they changed, merged.
        std::function<void(const LibraryChanges &)> libraryChanges;
        std::function<void(const QString &state, const QString &message, double progress)> importProgress;
        std::function<void(const DuplicateEvent &)> duplicateDetected;
        // A rule's notification or navigation (another library's never arrive here).
        std::function<void(const EngineEvent_Ui_signal &)> uiSignal;
        // The id of the library the engine has open: asked once, and again only after
        // `libraryChanged` (each event carries its own library's id to compare with).
        std::function<QString()> currentLibraryId;
    };

    // A burst of imports ends once no asset arrived for kImportSettleMs, and never lasts longer
    // than kImportMaxDelayMs, so a long import still refreshes the views now and then.
    static constexpr int kImportSettleMs = 500;
    static constexpr int kImportMaxDelayMs = 2000;
    // A burst of change sets (a run of edits, a bulk write's commits) is applied once no set
    // arrived for kChangesSettleMs, and at the latest kChangesMaxDelayMs after its first set,
    // so one edit shows within a frame or two.
    static constexpr int kChangesSettleMs = 16;
    static constexpr int kChangesMaxDelayMs = 200;

    explicit EngineEventDispatcher(Handlers handlers, QObject *parent = nullptr);

    // The handlers of the running application: grid and tag refreshes, the stored tag states
    // and the library controller's switch. Import progress and duplicates go to `importHooks`.
    static Handlers applicationHandlers(AppScope &scope, LibraryController &controller, QObject *lifetime);

    void subscribe(EngineEventStream &stream);
    void dispatch(const EngineEvent &event);
    // The open library changed: the next library event asks for its id again.
    void libraryChanged() { m_openLibraryId.clear(); }
    // Forgets the open library's id whenever the window's library is replaced or read again.
    void followLibraryOf(AppScope &scope);

    void setImportProgressHandler(decltype(Handlers::importProgress) handler) { m_handlers.importProgress = std::move(handler); }
    void setDuplicateHandler(decltype(Handlers::duplicateDetected) handler) { m_handlers.duplicateDetected = std::move(handler); }
    void setUiSignalHandler(decltype(Handlers::uiSignal) handler) { m_handlers.uiSignal = std::move(handler); }
    // The application routes the engine's switch requests through the user's switching path.
    void setSwitchLibraryHandler(decltype(Handlers::switchLibrary) handler) { m_handlers.switchLibrary = std::move(handler); }

    // Whether change sets wait to be merged and handed on (a burst not yet settled).
    bool changesPending() const { return m_pendingChanges.has_value(); }

    // Whether an event's library id names the open library (trimmed, in any case).
    static bool targetsLibrary(const QString &eventLibraryId, const QString &currentLibraryId);

private:
    void handle(const EngineEvent &event);
    bool ofOpenLibrary(const QString &libraryId);
    void collectImportedAsset(const QString &assetId);
    void flushImportedAssets();
    void collectChanges(const LibraryChanges &changes);
    void flushChanges();

    Handlers m_handlers;
    QString m_openLibraryId; // empty until asked, and while none is open
    QTimer m_importSettle;
    QElapsedTimer m_burstAge;
    QStringList m_importedAssetIds;
    QTimer m_changesSettle;
    QElapsedTimer m_changesAge;
    std::optional<LibraryChanges> m_pendingChanges;
};
