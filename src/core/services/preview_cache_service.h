// The one queue through which this window's process asks the engine to render asset previews.
//
// API (stable; the preview path providers and AssetThumbnail build on it):
//   PreviewCacheService::ensurePreview(assetId, size, targetPath, libraryPath, serverBaseUrl, owner, onReady)
//       -> PreviewSubscription. onReady runs at once when the file exists, later (at most once) when an
//       attempt has produced it, never when it cannot be made. `dispose()` on the subscription withdraws
//       the owner; an owner asking again for a key keeps only its newest callback.
//   PreviewCacheService::reset()      forgets every request, the failures remembered and the library ids;
//                                     attempts running finish and only give their slot back.
//   requestState(key), inFlight(), negativeCache(), requestKey(...)   read-only views for callers and tests.
//   signal attemptStarted(key, attempt)  each HTTP attempt as it is dispatched (also the ones that
//                                     make no traffic because no server is known yet).
// Owned by the window (PicturesScope::of(scope).previewCacheService()); one per process.
#pragma once

#include "core/services/library_scoped_request.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QNetworkAccessManager;

enum class PreviewRequestState { pending, inFlight, retryWaiting, completed, permanentlyUnavailable };

// One look-up of a library's id on one server, shared by the attempts that need it meanwhile.
class PreviewLibraryLookup : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool settled = false;
    QString libraryId;
    std::exception_ptr error;
    void settle() { settled = true; emit didSettle(); }

signals:
    void didSettle();
};

struct PreviewRequest;

// What an asker holds: `dispose()` withdraws its callback. An inert one (nothing was registered)
// does nothing. Copies share the registration; disposing twice is harmless.
class PreviewSubscription {
public:
    PreviewSubscription() = default;
    void dispose();
    bool isInert() const { return !m_withdraw; }

private:
    friend class PreviewCacheService;
    explicit PreviewSubscription(std::function<void()> withdraw) : m_withdraw(std::move(withdraw)) {}
    std::function<void()> m_withdraw;
};

// Keys of previews that cannot be made, oldest forgotten first beyond `capacity`.
class PreviewNegativeCache {
public:
    static constexpr int capacity = 256;
    void add(const QString &key);
    bool contains(const QString &key) const { return m_keys.contains(key); }
    void clear();
    int size() const { return int(m_keys.size()); }

private:
    QSet<QString> m_keys;
    std::deque<QString> m_order;
};

class PreviewCacheService : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // Whether the preview file is there; by default a synchronous check of the file.
        std::function<bool(const QString &path)> fileExists;
        // The wait before the retry that follows attempt number `attempt` (1 or 2).
        std::function<std::chrono::milliseconds(int attempt)> retryDelay;
        // Until the request has been written to the connection.
        std::chrono::milliseconds connectTimeout{750};
        // From the request written until the library resolution's answer begins.
        std::chrono::milliseconds resolveTimeout{5000};
        // From the request written until the preview's answer begins.
        std::chrono::milliseconds responseTimeout{20000};
        // The library headers of each preview request; by default the engine's, remembered in `sessions`.
        LibraryHeadersSource headers;
    };

    static constexpr int maxInFlight = 3;
    static constexpr int maxAttempts = 3;

    explicit PreviewCacheService(Dependencies dependencies, QObject *parent = nullptr);
    ~PreviewCacheService() override;

    static std::chrono::milliseconds defaultRetryDelay(int attempt);
    static QString requestKey(const QString &assetId, const QString &size, const QString &targetPath,
                              const QString &libraryPath, const std::optional<QString> &serverBaseUrl);

    PreviewSubscription ensurePreview(const QString &assetId, const QString &size, const QString &targetPath,
                                      const QString &libraryPath, const std::optional<QString> &serverBaseUrl,
                                      const void *owner, std::function<void()> onReady);
    void reset();

    std::optional<PreviewRequestState> requestState(const QString &key) const;
    int inFlight() const { return m_inFlight; }
    const PreviewNegativeCache &negativeCache() const { return m_negativeCache; }

signals:
    void attemptStarted(const QString &key, int attempt);

private:
    using RequestPtr = std::shared_ptr<PreviewRequest>;

    bool isLive(const RequestPtr &request) const;
    void unsubscribe(const RequestPtr &request, const void *owner, quint64 serial);
    void pump();
    QCoro::Task<void> run(RequestPtr request);
    QCoro::Task<int> sendRequest(RequestPtr request);
    QCoro::Task<QString> libraryIdFor(QNetworkAccessManager &client, QString serverBaseUrl, QString libraryPath);
    void retryOrFail(const RequestPtr &request);
    void complete(const RequestPtr &request);

    Dependencies m_deps;
    std::deque<RequestPtr> m_queue;
    QHash<QString, RequestPtr> m_requests;
    PreviewNegativeCache m_negativeCache;
    QHash<QString, QPointer<PreviewLibraryLookup>> m_libraryIds;
    int m_inFlight = 0;
    quint64 m_nextSerial = 0;
};
