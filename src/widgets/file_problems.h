// What an operation left out or could not do, file by file, for the user: the engine names each
// file and gives its reason as a code; the words come from the same table as every failure's, in
// the user's language. File, folder and manifest imports and the move to managed storage report
// their ends through it.
#pragma once

#include "engine_types_transfer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppLocalizations;
class DialogHost;

struct FileProblems {
    QList<FileProblem> failed;
    QList<FileProblem> skipped;

    bool isEmpty() const { return failed.isEmpty() && skipped.isEmpty(); }
    bool operator==(const FileProblems &) const = default;
};

size_t qHash(const FileProblems &problems, size_t seed = 0);

// One row of the list: the file's name (not its folders), its reason, and whether it was left
// out on purpose (a kind the operation does not take) or failed.
struct FileProblemRow {
    QString file;
    QString reason;
    bool skipped = false;
};

// Failed files first, each group in the order the operation met them.
QList<FileProblemRow> fileProblemRows(const AppLocalizations &texts, const FileProblems &problems);

// `head` (what the operation did: "2 of 3 files imported") with the counts of what it did not:
// "2 of 3 files imported · 1 failed · 4 skipped".
QString fileProblemsSummary(const AppLocalizations &texts, const QString &head, const FileProblems &problems);

// The list in the window's dialog, under `title`; completes when the user closes it.
QCoro::Task<void> showFileProblems(DialogHost *dialogs, const AppLocalizations &texts, QString title, FileProblems problems);
