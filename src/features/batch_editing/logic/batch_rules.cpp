/*
 * Pure functions that turn a selection's assets and settings into the values and texts a panel
 * displays. They share no state and may be called in any order; the type label is built on the
 * type key, and both error functions first ask whether the locale is French. Empty input has a
 * defined answer in each list function, so callers needn't test for it.
 */
#include "batch_rules.h"

#include "core/settings/view_settings.h"
#include "localization/app_localizations.h"

#include <QSet>

namespace batch {

namespace {

// The choice between one decimal and none is made before rounding: 99.96 prints as "100.0", while
// 100.4 prints as "100".
QString printed(double value, const char *unit)
{
    const QString number = value < 100 ? QString::number(value, 'f', 1) : QString::number(qRound64(value));
    return number + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace

// Divides by 1024 until the value drops below it: 1536 bytes give "1.5 KB" and 153600 give "150
// KB". GB is the last unit, so 2048 GB is printed as such.
QString formatSelectionBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kb = double(bytes) / 1024;
    if (kb < 1024)
        return printed(kb, "KB");
    const double mb = kb / 1024;
    if (mb < 1024)
        return printed(mb, "MB");
    return printed(mb / 1024, "GB");
}

// The tests are case sensitive and run in this order, with the contains test for PDF after the
// media prefixes. An empty type ends as "other".
QString typeKey(const QString &mimeType)
{
    if (mimeType.startsWith(QLatin1String("image/")))
        return QStringLiteral("images");
    if (mimeType.startsWith(QLatin1String("video/")))
        return QStringLiteral("videos");
    if (mimeType.startsWith(QLatin1String("audio/")))
        return QStringLiteral("audio");
    if (mimeType.contains(QLatin1String("pdf")) || mimeType.startsWith(QLatin1String("text/")))
        return QStringLiteral("documents");
    return QStringLiteral("other");
}

QString selectionTypeLabel(const QString &mimeType)
{
    const QString key = typeKey(mimeType);
    if (key == QLatin1String("images"))
        return QStringLiteral("Images");
    if (key == QLatin1String("videos"))
        return QStringLiteral("Videos");
    if (key == QLatin1String("audio"))
        return QStringLiteral("Audio");
    if (key == QLatin1String("documents"))
        return QStringLiteral("Documents");
    return QStringLiteral("Other");
}

// For an empty list both counts are 0, so the first test answers managed; swapping the two tests
// would turn that into referenced. One managed asset of three gives mixed.
Storage storageOf(const QList<Asset> &assets)
{
    const auto managed = std::count_if(assets.cbegin(), assets.cend(), [](const Asset &a) { return a.isManaged; });
    if (managed == assets.size())
        return Storage::managed;
    return managed == 0 ? Storage::referenced : Storage::mixed;
}

// Folders are matched by id. With A, B, C on the first asset, C, A on the second and A, C, D on
// the third, the set shrinks to A and C, and the second pass over the first asset restores its
// order, which a QSet doesn't keep. The loop stops early once nothing is shared.
QList<Folder> commonFolders(const QList<Asset> &assets)
{
    if (assets.isEmpty())
        return {};
    QSet<QString> kept;
    for (const Folder &f : assets.first().folders)
        kept.insert(f.id);
    for (qsizetype i = 1; i < assets.size() && !kept.isEmpty(); ++i) {
        QSet<QString> carried;
        for (const Folder &f : assets[i].folders)
            carried.insert(f.id);
        kept.intersect(carried);
    }
    QList<Folder> out;
    for (const Folder &f : assets.first().folders)
        if (kept.contains(f.id))
            out.append(f);
    return out;
}

// An absent value equals an empty text: absent and "" share "", while "a" and absent are multiple.
// No values at all give the default, empty and not multiple.
CommonValue commonValue(const QList<std::optional<QString>> &values)
{
    if (values.isEmpty())
        return {};
    const QString first = values.first().value_or(QString());
    for (const auto &v : values)
        if (v.value_or(QString()) != first)
            return {QString(), true};
    return {first, false};
}

// "photo.tar.gz" gives "photo.tar". A dot at position 0, as in ".hidden", is treated like no dot,
// so the result isn't empty.
QString stem(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? filename : filename.left(dot);
}

// Keys outside the four known ones are dropped. The properties section has no switch of its own
// and appears whenever the order names it.
QStringList sectionKeys(const std::optional<DetailsPanelSettingsState> &settings)
{
    const QStringList order = settings ? settings->sectionOrder
                                       : QStringList{QStringLiteral("properties"), QStringLiteral("tags"), QStringLiteral("folders"),
                                                     QStringLiteral("file_info")};
    QStringList out;
    for (const QString &key : order) {
        if (key == QLatin1String("properties"))
            out << QStringLiteral("batch_properties");
        else if (key == QLatin1String("tags") && (!settings || settings->showTags))
            out << QStringLiteral("batch_tags");
        else if (key == QLatin1String("folders") && (!settings || settings->showFolders))
            out << QStringLiteral("batch_folders");
        else if (key == QLatin1String("file_info") && (!settings || settings->showFileInfo))
            out << QStringLiteral("batch_selection_info");
        // The single asset's media sections have no batch form.
    }
    return out;
}

// With a shared rating of 4, a click on 4 gives no value and a click on 2 gives 2. In a mixed
// selection a click on 4 gives 4, even if rating holds 4. The value is narrowed without a range
// check, so the caller must keep it within 1 to 5.
std::optional<quint8> starClick(std::optional<quint8> rating, bool mixed, int value)
{
    if (!mixed && rating && int(*rating) == value)
        return std::nullopt;
    return quint8(value);
}

bool isFrenchLocale(const QString &localeName) { return localeName.toLower().startsWith(QLatin1String("fr")); }

// Outside French the error is returned untouched. A known prefix is replaced and the rest kept:
// "Batch edit failed: disk full" becomes the translated prefix followed by ": disk full".
QString localizeBatchEditError(const AppLocalizations &texts, const QString &error)
{
    if (!isFrenchLocale(texts.localeName()))
        return error;
    // These are compared character by character with the incoming error. If the wording changes
    // where the error is made, it must change here too, or the text falls through to the select
    // below.
    static const QString starting = QStringLiteral("The current library is still starting. Try again in a moment.");
    static const QString unreachable = QStringLiteral("Could not reach the Quonta library service:");
    static const QString failed = QStringLiteral("Batch edit failed");
    if (error == starting)
        return texts.batchEditLibraryStarting();
    if (error.startsWith(unreachable))
        return texts.batchEditErrorUnreachable() + error.mid(unreachable.size());
    if (error.startsWith(failed))
        return texts.batchEditErrorFailed() + error.mid(failed.size());
    // The error is both the key to select by and the text placeholder.
    return texts.select(QStringLiteral("batchEditError"), error, {{QStringLiteral("text"), error}});
}

QString batchRenamePreviewError(const AppLocalizations &texts, const QString &error)
{
    if (!isFrenchLocale(texts.localeName()))
        return error;
    return texts.select(QStringLiteral("batchRenamePreviewError"), error, {{QStringLiteral("text"), error}});
}

} // namespace batch
