// What an export to disk is, without views: its settings (format, resize, recipe), the rules
// that say which asset converts to which format and what the output is called, and the plans
// and jobs the engine answers, read strictly from its JSON texts.
#pragma once

#include "engine_types_assets.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace ExportConversion {

enum class ExportFormat { original, jpeg, png, webp, mp4, mov, mkv, webm, avi };
QString formatName(ExportFormat format);
std::optional<ExportFormat> formatFromName(const QString &name);
bool isVideo(ExportFormat format);
bool isImage(ExportFormat format);

struct ExportResizeOptions {
    std::optional<QPair<int, int>> fit;
    std::optional<int> longestEdge;
    std::optional<int> scalePercent;
    bool isNone() const { return !fit && !longestEdge && !scalePercent; }
    bool operator==(const ExportResizeOptions &) const = default;
    // {"fit", "longest_edge", "scale_percent"}, absent values null.
    QByteArray toJson() const;
};

struct ExportRecipe {
    ExportFormat format = ExportFormat::original;
    std::optional<QPair<int, int>> fit;
    std::optional<int> longestEdge;
    std::optional<int> scalePercent;
    int quality = 90;
    std::optional<qint64> targetBytes;
    std::array<int, 3> background{255, 255, 255};
    bool saveToLibrary = false;
    std::optional<QString> folderId;
    QMap<QString, ExportResizeOptions> resizeOverrides;
    // The keys in the engine's order, absent values null; the overrides travel beside it.
    QByteArray toJson() const;
};

// The prepare request: the ids (distinct, in order), the destination and the recipe.
QByteArray prepareRequestJson(const QStringList &assetIds, const QString &destination, const ExportRecipe &recipe);

// The output size of a source under a rule: never enlarged, each side at least 1, for video even
// and at least 2. A side below 1 leaves both unchanged.
QPair<int, int> outputDimensions(const ExportResizeOptions &rule, int width, int height, bool video = false);

bool isConvertibleImageMime(const QString &mime);
bool isConvertibleVideoMime(const QString &mime);
bool isConvertibleMime(const QString &mime, ExportFormat format);
bool isConvertibleExportAsset(const Asset &asset, ExportFormat format);
QString proposedExportFilename(const QString &filename, ExportFormat format);
// The loaded engine predates video conversion or per-asset resizing.
bool needsUpdatedExportBackend(const QString &error);
// Whether a number field takes `text` while typing: empty, or digits only, no longer than the
// maximum's, with a value from 1 to the maximum.
bool boundedIntegerAccepts(const QString &text, int maximum);

struct ExportEntry {
    QString name;
    QString state;
    std::optional<QString> message;
    std::optional<QString> outputPath;
    std::optional<QPair<int, int>> dimensions;
    qint64 inputBytes = 0;
    std::optional<qint64> outputBytes;
    std::optional<QString> assetId;
    std::optional<QString> saveError;
    QString saveState = QStringLiteral("not_requested");
    bool operator==(const ExportEntry &) const = default;
};

struct ExportSnapshot {
    QString id;
    QString stage;
    QList<ExportEntry> items;
    bool isJob = false;
    bool finished = false;
    bool cancelRequested = false;
    std::optional<QString> error;
    double processingProgress = 0;

    int completed() const;
    int succeeded() const;
    int failed() const;
    int exclusions() const;
    bool hasRetryableSaves() const;
    bool canStart() const;
    double progress() const;
    bool operator==(const ExportSnapshot &) const = default;
};

// Strict readers of the engine's replies; std::runtime_error with the reason when a reply is
// not an object, lacks a required key or holds a value of the wrong type.
ExportSnapshot planFromJson(const QByteArray &text);
ExportSnapshot jobFromJson(const QByteArray &text);

// A row's size change: (output / input − 1) × 100 with one decimal and "%"; none without an
// output size or with an empty input.
std::optional<QString> sizeChangeText(const ExportEntry &entry);

} // namespace ExportConversion
