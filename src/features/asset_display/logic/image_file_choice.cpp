/*
 * Decides what to draw for an asset from its paths, its flags and the previews at hand.
 * `chooseImageFile` first settles the encrypted case, which returns early and touches no file. For
 * the rest it picks one candidate path, original or preview, and then turns that into an
 * animation, an image or the fallback according to whether the file exists.
 */
#include "image_file_choice.h"

#include <QDir>
#include <QFileInfo>

QString imageExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool isNativeImageExtension(const QString &extension)
{
    static const QStringList native{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                                    QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("avif"),
                                    QStringLiteral("heic"), QStringLiteral("heif")};
    return native.contains(extension);
}

bool isArchiveExtension(const QString &extension)
{
    static const QStringList archives{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"), QStringLiteral("tar"),
                                      QStringLiteral("gz")};
    return archives.contains(extension);
}

QString resolveAssetPath(const QString &filePath, const std::optional<QString> &libraryPath)
{
    if (QDir::isAbsolutePath(filePath) || !libraryPath || libraryPath->isEmpty())
        return filePath;
    return *libraryPath + u'/' + filePath;
}

ImageFileChoice chooseImageFile(const ImageFileInputs &in)
{
    // Without a caller's `exists` function the real file system is asked.
    const auto exists = [&](const QString &path) { return in.exists ? in.exists(path) : QFileInfo::exists(path); };
    ImageFileChoice choice;
    // An override image takes the plain path even when the original is encrypted, as the override
    // is what gets read.
    const bool encrypted = !in.overridePath && in.encrypted;
    const QString extension = imageExtension(encrypted ? in.fileName : in.overridePath.value_or(in.filePath));

    if (encrypted) {
        // The file on disk is ciphertext: only the engine's address reads it, and nothing is
        // handed to the system.
        if (!in.encryptedUrl) {
            choice.drawing = ImageFileChoice::Drawing::waitingForUrl;
            return choice;
        }
        choice.source = *in.encryptedUrl;
        choice.drawing = in.animated ? ImageFileChoice::Drawing::animated : ImageFileChoice::Drawing::image;
        choice.naturalSize = !in.animated && extension == u"avif";
        choice.placeholder = in.previewPath;
        return choice;
    }

    const QString original = in.overridePath.value_or(resolveAssetPath(in.filePath, in.libraryPath));
    // An override counts as drawable whatever its extension.
    const bool useOriginal = in.overridePath.has_value() || isNativeImageExtension(extension);
    QString candidate = original;
    if ((extension == u"ai" || extension == u"eps") && in.libraryPath) {
        const QString large = *in.libraryPath + QStringLiteral("/cache/previews/") + in.assetId + QStringLiteral("_lg.png");
        if (exists(large))
            candidate = large;
    }
    // Still the original, so no large cached PNG was found. A drawable original that is missing
    // gives way to the preview; a format such as psd goes straight to the preview, or keeps the
    // original path when there is none.
    if (candidate == original) {
        if (useOriginal || !in.previewPath)
            candidate = exists(original) ? original : in.previewPath.value_or(original);
        else
            candidate = *in.previewPath;
    }
    choice.canOpenInSystem = true;
    choice.source = candidate;
    if (in.animated && candidate == original && exists(original)) {
        choice.drawing = ImageFileChoice::Drawing::animated;
        return choice;
    }
    // An undrawable format left without a preview still has the original as its candidate, and
    // ends here even though that file exists. `canOpenInSystem` stays true for the fallback.
    if (!exists(candidate) || (!useOriginal && candidate == original)) {
        choice.drawing = ImageFileChoice::Drawing::fallback;
        choice.source.clear();
        return choice;
    }
    choice.drawing = ImageFileChoice::Drawing::image;
    // A source that is itself the preview needs no placeholder.
    if (candidate != in.previewPath)
        choice.placeholder = in.previewPath;
    return choice;
}
