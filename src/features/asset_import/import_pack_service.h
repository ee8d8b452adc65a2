// Importing a pack into the open library: the confirmation, the engine's stream as progress for
// the import strip, and each possible duplicate asked through the window's duplicate dialog and
// answered to the engine exactly once. Reached from the import menu, from a pack dropped on the
// window and from a pack named on the command line.
#pragma once

#include "duplicate_resolver.h"
#include "import_progress_strip.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppLocalizations;
class DialogHost;

// The window's file dialog for one file to import (a pack, a manifest), listing only those:
// `filter` names them in the user's language, "Name (*.ext)". Nothing when cancelled.
QCoro::Task<std::optional<QString>> chooseImportFile(DialogHost *dialogs, QString filter, QString title = {});

// What an import did, as the engine counts it at its end.
struct ImportResultCounts {
    int imported = 0;
    int skipped = 0;
    int failed = 0;
    bool operator==(const ImportResultCounts &) const = default;
};

struct PackImportState {
    bool isVisible = false;
    double progress = 0.0;
    QString state = QStringLiteral("Idle");
    QString message;
    bool hasError = false;
    bool isDone = false;
    // Set by the engine's last event; the strip words them, never the engine's English line.
    std::optional<ImportResultCounts> counts;
    // The entries the import could not take, each with its reason's code.
    FileProblems problems;

    static PackImportState idle() { return {}; }
    // Every copy sets the state text; the rest is taken over unless given.
    PackImportState copyWith(QString newState, std::optional<bool> newHasError = std::nullopt, std::optional<bool> newIsDone = std::nullopt,
                             std::optional<QString> newMessage = std::nullopt, std::optional<double> newProgress = std::nullopt) const;
    bool operator==(const PackImportState &) const = default;
};

class PackImportProgressNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const PackImportState &state() const { return m_state; }
    void update(PackImportState state);
    void hide() { update(PackImportState::idle()); }

signals:
    void changed();

private:
    PackImportState m_state;
};

// The pack import (or, through the same progress, a manifest's) as the strip shows it. Its close
// button stops the import for real (the engine answers a waiting duplicate "cancel") and hides
// the progress.
class PackImportStripSource : public ImportStripSource {
    Q_OBJECT
public:
    // What is being imported, which names the strip: a manifest's import is no pack.
    enum class Source { pack, manifest };
    PackImportStripSource(PackImportProgressNotifier *progress, std::function<void()> cancelImport, QObject *parent = nullptr,
                          Source source = Source::pack);
    static std::optional<ImportStripState> stateOf(const PackImportState &state, const AppLocalizations &texts,
                                                   Source source = Source::pack);
    std::optional<ImportStripState> state(const AppLocalizations &texts) const override;
    void close() override;
    FileProblems problems() const override;

private:
    QPointer<PackImportProgressNotifier> m_progress;
    std::function<void()> m_cancelImport;
    Source m_source;
};

// The engine's stream as a queue the import reads one event at a time.
class PackEventQueue : public QObject {
    Q_OBJECT
public:
    struct Failed {
        QString message;
    };
    struct Ended {};
    using Event = std::variant<QString, Failed, Ended>;

    using QObject::QObject;
    void push(Event event);
    // The next event, waiting for it while there is none. One reader at a time.
    QCoro::Task<Event> next();

private:
    struct Arrival;
    std::deque<Event> m_events;
    // The reader waiting for an event, resumed by the push that brings one.
    std::coroutine_handle<> m_waiting;
};

namespace ImportPackService {

struct Dependencies {
    std::function<const AppLocalizations &()> texts;
    // Whether the view that started the import is still there.
    std::function<bool()> mounted;
    // The desktop file dialog for one ".quontapack" file.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> chooseFile;
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirm, QString cancel)> confirm;
    std::function<void(QString message)> toast;
    PackImportProgressNotifier *progress = nullptr;
    DuplicateResolverNotifier *duplicates = nullptr;
    // Starts the engine's pack import; the queue receives its events.
    std::function<std::shared_ptr<PackEventQueue>(QString path)> start;
    std::function<QCoro::Task<void>(QString requestId, QString resolution, QString selectedAssetId, bool mergeTags)> resolve;
    // The library views read again once a pack is in.
    std::function<void()> refresh;
    // Runs `fn` after `ms` milliseconds (the progress hides later).
    std::function<void(int ms, std::function<void()> fn)> later;
    // How long a duplicate question waits for the shared slot between looks.
    std::function<QCoro::Task<void>()> slotPause;
};

// The file name, a line break, the size in MB with one decimal, two line breaks and the question.
QString announcement(const QString &path, qint64 bytes, const AppLocalizations &texts);
// The progress an "ImportProgress" event makes of `current`; nothing when "progress" is missing.
std::optional<PackImportState> progressFrom(const QJsonObject &event);
// The counts of a finished import's last event; nothing when one of them is not a number.
std::optional<ImportResultCounts> countsFrom(const QJsonObject &event);
// The question of a "PackDuplicateDetected" event.
DuplicateResolver questionFrom(const QJsonObject &event);

QCoro::Task<void> importQuontaPack(Dependencies deps);
QCoro::Task<void> importQuontaPackFromPath(Dependencies deps, QString path);

} // namespace ImportPackService
