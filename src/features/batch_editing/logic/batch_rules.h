// What the panel of a multi-selection shows, computed without a view: sizes, kinds, the
// storage of the selection, the folders and property values its assets share, the sections in
// the user's order, what a star click reports, and the batch texts' language and error words.
#pragma once

#include "engine_types_assets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;
struct DetailsPanelSettingsState;

namespace batch {

// "1023 B", "1.0 KB", "100 KB", "5.0 GB": one decimal below 100, the unit chosen on the
// unrounded value.
QString formatSelectionBytes(qint64 bytes);
// "images", "videos", "audio", "documents" (a PDF anywhere in the type, or text), "other".
QString typeKey(const QString &mimeType);
// The same kinds as the information card names them in every language.
QString selectionTypeLabel(const QString &mimeType);

enum class Storage { managed, referenced, mixed };
// Every asset managed (also for none), none managed, or some.
Storage storageOf(const QList<Asset> &assets);

// The folders every asset carries, in the first asset's order.
QList<Folder> commonFolders(const QList<Asset> &assets);

// One property over the loaded assets: the text they share (possibly empty), or multiple.
struct CommonValue {
    QString value;
    bool multiple = false;
    bool operator==(const CommonValue &) const = default;
};
CommonValue commonValue(const QList<std::optional<QString>> &values);
// The file name before its last "."; the whole name when it has none or starts with it.
QString stem(const QString &filename);

// The sections of the panel by key ("batch_properties", "batch_tags", "batch_folders",
// "batch_selection_info"), in the settings' order; none: settings not loaded, the default
// order with every section shown.
QStringList sectionKeys(const std::optional<DetailsPanelSettingsState> &settings);

// What a click on the star of `value` (1 to 5) reports: clicking the shared rating clears it.
std::optional<quint8> starClick(std::optional<quint8> rating, bool mixed, int value);

// ---- the batch texts
bool isFrenchLocale(const QString &localeName);
// The error a batch dialog shows, in the window's language: the client's fixed sentences and
// prefixes translated, an engine's own message passed through.
QString localizeBatchEditError(const AppLocalizations &texts, const QString &error);
QString batchRenamePreviewError(const AppLocalizations &texts, const QString &error);

} // namespace batch
