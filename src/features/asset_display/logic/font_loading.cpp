/*
 * Decides from the stored path whether a font comes from the engine or the disk, and maps HTTP
 * statuses to outcomes.
 */
#include "font_loading.h"

#include <QDir>

FontSource fontSourceFor(const QString &filePath, const std::optional<QString> &libraryPath)
{
    if (filePath.endsWith(QStringLiteral(".qrx"), Qt::CaseInsensitive))
        return {true, {}};
    if (QDir::isAbsolutePath(filePath) || !libraryPath || libraryPath->isEmpty())
        return {false, filePath};
    return {false, *libraryPath + u'/' + filePath};
}

FontOutcome fontOutcomeForStatus(int status)
{
    if (status == 200)
        return {};
    if (status == 403)
        return {FontFailure::folderLocked, {}};
    // A 404 becomes fetchFailed with "404" as its detail.
    return {FontFailure::fetchFailed, QString::number(status)};
}
