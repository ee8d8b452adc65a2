/*
 * Turns the failed and skipped files of an operation into text for the user. fileProblemRows()
 * resolves each problem to a name and a reason, and showFileProblems() hands those rows to a
 * dialog as QML maps; fileProblemsSummary() needs only the counts.
 */
#include "widgets/file_problems.h"

#include "core/utils/user_errors.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

size_t qHash(const FileProblems &problems, size_t seed)
{
    // The first list's hash seeds the second's, with no mark between them: a single problem hashes
    // alike in either list, and operator== tells the two apart.
    const auto hashOf = [](const QList<FileProblem> &list, size_t s) {
        for (const FileProblem &p : list)
            s = qHashMulti(s, p.filePath, int(p.code));
        return s;
    };
    return hashOf(problems.skipped, hashOf(problems.failed, seed));
}

QList<FileProblemRow> fileProblemRows(const AppLocalizations &texts, const FileProblems &problems)
{
    QList<FileProblemRow> rows;
    const auto add = [&](const QList<FileProblem> &list, bool skipped) {
        for (const FileProblem &p : list) {
            const QString name = QFileInfo(p.filePath).fileName();
            // A path ending in a slash has no file name, so the whole path is shown instead.
            rows.append({name.isEmpty() ? p.filePath : name, userErrorReason(texts, p.code), skipped});
        }
    };
    add(problems.failed, false);
    add(problems.skipped, true);
    return rows;
}

QString fileProblemsSummary(const AppLocalizations &texts, const QString &head, const FileProblems &problems)
{
    QStringList parts{head};
    // A group with no files adds no part; with both empty the head comes back alone.
    if (!problems.failed.isEmpty())
        parts.append(texts.fileProblemsFailedCount(int(problems.failed.size())));
    if (!problems.skipped.isEmpty())
        parts.append(texts.fileProblemsSkippedCount(int(problems.skipped.size())));
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<void> showFileProblems(DialogHost *dialogs, const AppLocalizations &texts, QString title, FileProblems problems)
{
    QPointer<DialogHost> host(dialogs);
    if (!host)
        co_return;
    QVariantList rows;
    // All texts are read before the wait below, so `texts` is not used again once the coroutine
    // resumes.
    for (const FileProblemRow &row : fileProblemRows(texts, problems))
        rows.append(QVariantMap{{QStringLiteral("file"), row.file},
                                {QStringLiteral("reason"), row.reason},
                                {QStringLiteral("kind"), row.skipped ? texts.fileProblemsSkipped() : texts.fileProblemsFailed()},
                                {QStringLiteral("skipped"), row.skipped}});
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("rows"), rows);
    properties.insert(QStringLiteral("closeLabel"), texts.fileProblemsClose());
    auto showing = host->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("FileProblemsDialog"), properties);
    co_await showing;
}
