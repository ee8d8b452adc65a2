// What the detail viewer's image preview draws: the original, a cached preview, the loopback
// address of an encrypted original, or the fallback tile. Pure: the caller answers whether
// files exist.
#pragma once

#include <QString>
#include <functional>
#include <optional>

struct ImageFileInputs {
    QString assetId;
    QString fileName;                       // the asset's file name (an encrypted path ends in ".qrx")
    QString filePath;                       // as stored: absolute, or relative to the library
    std::optional<QString> overridePath;    // a region's cached image
    std::optional<QString> libraryPath;
    std::optional<QString> previewPath;     // the largest cached preview that exists
    // The original is kept encrypted (`isEncryptedOriginal`): never read from disk.
    bool encrypted = false;
    std::optional<QString> encryptedUrl;    // its loopback address, once known
    bool animated = false;
    std::function<bool(const QString &path)> exists;
};

struct ImageFileChoice {
    enum class Drawing {
        image,        // `source` through the decoded-image provider
        animated,     // the animated player over `source`
        waitingForUrl,// an encrypted original before its address is known: a spinner
        fallback,     // nothing drawable: the file name, its type and (for plain files) open in system
    };
    Drawing drawing = Drawing::fallback;
    QString source;               // a file path or the loopback address
    std::optional<QString> placeholder; // the cached preview shown while the source decodes
    bool naturalSize = false;     // an encrypted AVIF is drawn at its own size
    bool canOpenInSystem = false; // never for an encrypted original: the system would get ciphertext
    bool operator==(const ImageFileChoice &) const = default;
};

// The file name's part after its last ".", lower-cased.
QString imageExtension(const QString &fileName);
// Formats drawn from the original (the rest from their cached preview).
bool isNativeImageExtension(const QString &extension);
bool isArchiveExtension(const QString &extension);
// A stored path made absolute against the library (unchanged without one).
QString resolveAssetPath(const QString &filePath, const std::optional<QString> &libraryPath);

ImageFileChoice chooseImageFile(const ImageFileInputs &in);
