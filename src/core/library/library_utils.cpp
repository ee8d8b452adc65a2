/*
 * Turns library paths into display names and names into folder names.
 */
#include "core/library/library_utils.h"

#include <QStringList>

QString LibraryUtils::beautifyName(const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return QStringLiteral("No Library");
    QString name = libraryPath.section(QLatin1Char('/'), -1);
    // Seven is the length of ".quonta"; this test is case-sensitive.
    if (name.endsWith(QLatin1String(".quonta")))
        name.chop(7);
    if (name.contains(QLatin1Char('.'))) {
        const QStringList parts = name.split(QLatin1Char('.'));
        name = parts.last();
        // "my.archive.QUONTA" escapes the chop above and splits into three parts, so the middle
        // one, "archive", is taken.
        if (name.toLower() == QLatin1String("quonta") && parts.size() >= 3)
            name = parts[parts.size() - 2];
    }
    // Reached by a path ending in "/", for example.
    if (name.isEmpty())
        return QStringLiteral("Library");
    return name.left(1).toUpper() + name.mid(1);
}

QString LibraryUtils::withLibraryExtension(const QString &name)
{
    static const QString extension = QStringLiteral(".quonta");
    return name.endsWith(extension) ? name : name + extension;
}
