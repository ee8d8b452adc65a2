// One job of the import queue: the files it brings in, where they go and how far it got.
#pragma once

#include "widgets/file_problems.h"
#include "engine_enums.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class ImportJobStatus { queued, running, completed, failed };
QString toString(ImportJobStatus status);

// An immutable record; changes are copies made with the `with…` helpers, which touch only the
// fields a job may change during its life.
struct ImportJob {
    QString id;
    QStringList filePaths;
    ImportMode mode = ImportMode::managed;
    std::optional<QString> folderId;
    ImportJobStatus status = ImportJobStatus::queued;
    bool allowDuplicate = false;
    int completedCount = 0;
    int pendingDuplicates = 0;
    double progress = 0.0;
    QString currentFile;
    std::optional<QString> error;
    // The files it could not take (their reasons' codes from the engine) and those it was
    // given to leave out (a folder's files of kinds the engine does not take).
    FileProblems problems;

    // A queued job with a new random id.
    static ImportJob create(QStringList filePaths, ImportMode mode, std::optional<QString> folderId, bool allowDuplicate);

    ImportJob withStatus(ImportJobStatus value) const { return with(&ImportJob::status, value); }
    ImportJob withCompletedCount(int value) const { return with(&ImportJob::completedCount, value); }
    ImportJob withPendingDuplicates(int value) const { return with(&ImportJob::pendingDuplicates, value); }
    ImportJob withProgress(double value) const { return with(&ImportJob::progress, value); }
    ImportJob withCurrentFile(QString value) const { return with(&ImportJob::currentFile, std::move(value)); }
    ImportJob withError(std::optional<QString> value) const { return with(&ImportJob::error, std::move(value)); }
    ImportJob withProblems(FileProblems value) const { return with(&ImportJob::problems, std::move(value)); }

    // Shown or still running, as opposed to completed.
    bool isEnded() const { return status == ImportJobStatus::completed || status == ImportJobStatus::failed; }

    QString toString() const;
    bool operator==(const ImportJob &) const = default;

private:
    template<class T>
    ImportJob with(T ImportJob::*field, T value) const
    {
        ImportJob copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

size_t qHash(const ImportJob &job, size_t seed = 0);
