// The import queue: every import of files into the open library through the engine's import
// stream is a job here. Jobs run side by side as soon as they are queued; the progress strip
// watches the list, and each run puts its duplicates to the user through the duplicate channel.
#pragma once

#include "api/import.h"
#include "engine_types_transfer.h"
#include "duplicate_resolver.h"
#include "import_job.h"
#include "relink_download.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class AppScope;
class QNetworkAccessManager;

class ImportQueueNotifier : public QObject {
    Q_OBJECT
public:
    // The engine calls of a run; tests script them.
    struct EngineCalls {
        std::function<std::shared_ptr<EngineStream>(api::ImportAssetsStreamArgs)> importAssetsStream;
        std::function<QCoro::Task<void>(QList<QString> assetIds)> permanentlyDeleteAssets;
        std::function<QCoro::Task<void>(QString assetId, QString folderId)> addAssetToFolder;
        std::function<QCoro::Task<void>()> cancelCurrentImport;
        std::function<QCoro::Task<FolderScan>(QString folderPath)> scanFolderForAssets;
        // The engine's when unset.
        std::function<std::shared_ptr<EngineStream>(api::RelinkAssetStreamArgs)> relinkAssetStream;
        static EngineCalls real();
    };

    struct Dependencies {
        // The window's state: unlocked folder passwords and the library epoch (the grid learns
        // of imported assets from the engine's event feed, not from the queue). Fields below that are set take precedence.
        AppScope *scope = nullptr;
        DuplicateResolverNotifier *duplicates = nullptr;
        EngineCalls engine = EngineCalls::real();
        // The password a destination folder was unlocked with, if it was.
        std::function<std::optional<QString>(const QString &folderId)> folderPassword;
        // Raised by every library switch: answers that arrive after one are not carried out.
        std::function<quint64()> libraryEpoch;
        // Runs `fn` after `ms` milliseconds (the removal of ended jobs); tests use their own clock.
        std::function<void(int ms, std::function<void()> fn)> later;
        // The texts of failures shown on a job; English when unset.
        std::function<const AppLocalizations &()> texts;
        // The open library's folder: outside imports stage their copies in its "cache/incoming".
        std::function<QString()> libraryPath;
        // Reloads one asset everywhere it shows, its cached pictures dropped (after a relink).
        std::function<QCoro::Task<void>(QString assetId)> refreshAsset;
        // Relink downloads; one of the queue's own when unset.
        QNetworkAccessManager *network = nullptr;
        RelinkDownloadOptions downloadOptions;
    };

    static constexpr int kCleanupDelayMs = 3000;
    // The one job that stands for imports reaching the engine from outside this window.
    static inline const QString kExternalJobId = QStringLiteral("external_import");

    explicit ImportQueueNotifier(Dependencies dependencies, QObject *parent = nullptr);

    // Oldest first; replaced as a whole on every change.
    const QList<ImportJob> &state() const { return m_jobs; }
    std::optional<ImportJob> job(const QString &id) const;

    // Appends one job and starts its run without waiting for it; nothing for an empty list.
    // Answers the new job's id. `skipped` are files the job reports as left out; with no files
    // to import they make a job that has ended, so what was left out is still said.
    std::optional<QString> queueFiles(QStringList filePaths, ImportMode mode, std::optional<QString> folderId = std::nullopt,
                                      bool allowDuplicate = false, QList<FileProblem> skipped = {});
    // A directory goes to queueFolder, any other path becomes a job of its own; in order.
    QCoro::Task<void> queueImports(QStringList paths, std::optional<QString> folderId, ImportMode mode);
    // Every supported file under the folder as one job (no library folders are made).
    QCoro::Task<void> queueFolder(QString folderPath, ImportMode mode, std::optional<QString> folderId);
    // Points a missing asset at a new file: a path on disk, or a web link downloaded first. The
    // run shows as a job; its failures show only there.
    void queueRelink(QString assetId, QString source, bool isUrl);
    // Runs a relink job to its end; answers the job as it ended. Never throws.
    QCoro::Task<std::optional<ImportJob>> _processRelinkJob(ImportJob job, QString assetId, QString source, bool isUrl);
    // Asks the engine to stop every running import and empties the queue at once.
    void clearAll();
    // The library is gone: the queue empties and open duplicate questions are answered cancel.
    void resetForLibrarySwitch();
    // The window's language, for the failures shown on jobs (the window installs it).
    void setTexts(std::function<const AppLocalizations &()> texts) { m_deps.texts = std::move(texts); }

    // Runs one job to its end; answers the job as it ended, or nothing when it left the queue
    // meanwhile. Never throws.
    QCoro::Task<std::optional<ImportJob>> _processJob(ImportJob job);
    // An ended job leaves the list after a while; one with files it could not take or left out
    // stays, for its list of them, until the strip is closed.
    void _scheduleJobCleanup(const QString &jobId);

    // Imports from outside (the loopback import API, other processes), as the event feed
    // reports them: their progress shows as one job, their duplicates are asked about here.
    void handleExternalProgress(const QString &state, const QString &message, double progress);
    // Returns at once; the answer is carried out when it comes.
    void handleExternalDuplicate(QList<DuplicateMatchCandidate> candidates, QString existingAssetId, QString fileHash,
                                 QString newFilePath, QStringList requestedFolderIds, QStringList requestedTagNames);

signals:
    void stateChanged();

private:
    struct RunState;
    void publish(QList<ImportJob> jobs);
    void append(const ImportJob &job);
    // Replaces the job with `id` by its changed copy; nothing when no job has it.
    void updateJob(const QString &id, const std::function<ImportJob(const ImportJob &)> &change);
    QCoro::Task<void> handleEvent(const ImportJob &job, ImportStreamItem item, RunState &run);
    QCoro::Task<void> resolveDuplicate(ImportJob job, ImportStreamItem_DuplicateDetected event, RunState *run);
    QCoro::Task<void> carryOut(ImportJob job, DuplicateResolver resolver, DuplicateResolutionResult answer);
    const AppLocalizations &texts() const;
    // Imports the new file as a job of its own, then deletes the replaced asset; throws when the
    // new file did not come in (the asset is kept).
    QCoro::Task<void> replaceAfterImport(QString newFilePath, ImportMode mode, std::optional<QString> folderId, QString replacedAssetId);
    QCoro::Task<void> answerExternalDuplicate(DuplicateResolver resolver);
    QCoro::Task<void> carryOutExternal(DuplicateResolver resolver, DuplicateResolutionResult answer);
    // Asks the question, waits for the answer and carries it out (not after a library switch).
    struct Settled {
        bool alive = true; // false: the queue is gone, touch nothing
        std::optional<QString> failure;
    };
    QCoro::Task<Settled> settleDuplicate(DuplicateResolver resolver,
                                         std::function<QCoro::Task<void>(const DuplicateResolutionResult &)> action);
    // Deletes an outside import's leftover copy, only inside the library's staging folder.
    void deleteStagedCopy(const QString &path) const;

    Dependencies m_deps;
    QList<ImportJob> m_jobs;
};
