/*
 * Builds new import jobs and gives them the text and hash forms that logs and hashed containers
 * need. The hash covers the same fields as the defaulted equality in the header, so a field added
 * to the job has to be added to the hash too.
 */
#include "import_job.h"

#include <QHash>
#include <QUuid>

QString toString(ImportJobStatus status)
{
    switch (status) {
    case ImportJobStatus::queued: return QStringLiteral("ImportJobStatus.queued");
    case ImportJobStatus::running: return QStringLiteral("ImportJobStatus.running");
    case ImportJobStatus::completed: return QStringLiteral("ImportJobStatus.completed");
    case ImportJobStatus::failed: return QStringLiteral("ImportJobStatus.failed");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status lacks a case.
    return QStringLiteral("ImportJobStatus.?");
}

ImportJob ImportJob::create(QStringList filePaths, ImportMode mode, std::optional<QString> folderId, bool allowDuplicate)
{
    // Fields not set below keep their defaults: the job is queued, with no progress, error or
    // problems.
    ImportJob job;
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.filePaths = std::move(filePaths);
    job.mode = mode;
    job.folderId = std::move(folderId);
    job.allowDuplicate = allowDuplicate;
    return job;
}

QString ImportJob::toString() const
{
    // Built by concatenation: a path or message may itself hold "%1".
    const auto optional = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); };
    const auto flag = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The leading :: is needed because the member toString hides the free functions of that name.
    // Problems are given as counts, not as file lists.
    return QStringLiteral("ImportJob(id: ") + id + QStringLiteral(", filePaths: [") + filePaths.join(QStringLiteral(", "))
        + QStringLiteral("], mode: ") + ::toString(mode) + QStringLiteral(", folderId: ") + optional(folderId)
        + QStringLiteral(", status: ") + ::toString(status) + QStringLiteral(", allowDuplicate: ") + flag(allowDuplicate)
        + QStringLiteral(", completedCount: ") + QString::number(completedCount) + QStringLiteral(", pendingDuplicates: ")
        + QString::number(pendingDuplicates) + QStringLiteral(", progress: ") + QString::number(progress)
        + QStringLiteral(", currentFile: ") + currentFile + QStringLiteral(", error: ") + optional(error)
        + QStringLiteral(", failed: ") + QString::number(problems.failed.size()) + QStringLiteral(", skipped: ")
        + QString::number(problems.skipped.size()) + QLatin1Char(')');
}

size_t qHash(const ImportJob &job, size_t seed)
{
    const size_t paths = qHashRange(job.filePaths.begin(), job.filePaths.end(), seed);
    // An optional enters as its value and as whether it is set, so an unset folder and an empty
    // folder id feed different input to the hash although value_or gives the same text for both.
    return qHashMulti(seed, job.id, paths, qint32(job.mode), job.folderId.value_or(QString()), job.folderId.has_value(),
                      int(job.status), job.allowDuplicate, job.completedCount, job.pendingDuplicates, job.progress,
                      job.currentFile, job.error.value_or(QString()), job.error.has_value(), qHash(job.problems));
}
