// Which library a folder path is, and whether it can be opened here: asked of the engine's
// loopback API before any window changes.
#pragma once

#include "core/lifecycle/shared_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

enum class LibraryOpenStateStatus { resolved, locked, unavailable, missing };
// "LibraryOpenStateStatus.resolved"
QString toString(LibraryOpenStateStatus status);

struct LibraryOpenState {
    std::optional<QString> libraryId; // trimmed, never empty when present
    bool isOpenElsewhere = false;
    LibraryOpenStateStatus status = LibraryOpenStateStatus::unavailable;

    bool isLocked() const { return status == LibraryOpenStateStatus::locked; }

    static LibraryOpenState locked() { return {std::nullopt, false, LibraryOpenStateStatus::locked}; }
    static LibraryOpenState unavailable() { return {std::nullopt, false, LibraryOpenStateStatus::unavailable}; }
    static LibraryOpenState missing() { return {std::nullopt, false, LibraryOpenStateStatus::missing}; }
    // The decoded body of a 200 reply to the resolve request.
    static LibraryOpenState fromResolveResponse(const QJsonValue &body);

    friend bool operator==(const LibraryOpenState &, const LibraryOpenState &) = default;
};

// Both present, and equal once made absolute and cleaned of ".", ".." and doubled separators.
bool sameLibraryPath(const std::optional<QString> &a, const std::optional<QString> &b);

inline constexpr auto kDefaultLoopbackBaseUrl = "http://127.0.0.1:41596";

// Never fails: every failure is the unavailable state. `hasOpenLibraryWindow` answers whether a
// window of this process holds the id (nothing: no window registry, e.g. in tests).
QCoro::Task<LibraryOpenState> resolveLibraryOpenState(QString baseUrl, QString libraryPath,
                                                      std::function<QCoro::Task<bool>(QString)> hasOpenLibraryWindow = {});

// One request per path while it runs; a finished answer is not kept, so the next caller asks
// again.
class LibraryOpenStateProvider {
public:
    using BaseUrl = std::function<std::optional<QString>()>;
    using Resolver = std::function<QCoro::Task<LibraryOpenState>(QString baseUrl, QString path)>;

    LibraryOpenStateProvider(BaseUrl baseUrl, Resolver resolver);
    QCoro::Task<LibraryOpenState> future(QString path);

private:
    BaseUrl m_baseUrl;
    Resolver m_resolver;
    QHash<QString, SharedTask<LibraryOpenState>> m_running;
};
