// Importing a manifest (".qimport") into the open library: the file is read for its counts and
// import mode (an unusable one is reported, never imported as if it were empty), and once the
// user has reviewed it the engine's stream is shown in the import strip while the library views
// follow it.
#pragma once

#include "api/qimport.h"
#include "import_pack_service.h"
#include "qimport_manifest_filter.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;

namespace QimportImport {

// Largest manifest read, as the engine holds it.
constexpr qint64 kMaxManifestBytes = 64ll << 20;
// Deeper nesting than any manifest needs is refused before it is built.
constexpr int kMaxManifestDepth = 256;

enum class Problem { none, unreadable, tooLarge, notJson, wrongType };

// The manifest decoded, or the reason it cannot be used.
struct Loaded {
    std::shared_ptr<const QimportManifest> manifest; // set on success
    QString importMode = QStringLiteral("referenced"); // "managed" or "referenced"
    int folderCount = 0, tagCount = 0, assetCount = 0, smartFolderCount = 0;
    Problem problem = Problem::none;
    QString failure; // for the log; empty on success
    QString detail;  // the failing key, or the system's reason
};
Loaded loadManifest(const QString &path);
// What the user reads about an unusable manifest, in their language.
QString problemText(const Loaded &loaded, const AppLocalizations &texts);

// The progress state after one engine event; nothing for an event that is ignored or malformed.
std::optional<PackImportState> applyEvent(const PackImportState &current, const QString &eventJson);

struct Dependencies {
    PackImportProgressNotifier *progress = nullptr;
    // Starts the engine's manifest import; the queue receives its events.
    std::function<std::shared_ptr<PackEventQueue>(api::ImportQimportFileArgs args)> start;
    // The library views read again, during the import and at its end.
    std::function<void()> refresh;
    // At the end only: the previews asked for and every thumbnail shown start again.
    std::function<void()> refreshPictures;
    // Runs `fn` after `ms` milliseconds (the finished progress hides later).
    std::function<void(int ms, std::function<void()> fn)> later;
    // The user's language, for the strip's first line; without it the line stays English.
    std::function<const AppLocalizations &()> texts;
};

// One reviewed import: what the engine is asked and what runs around it.
struct Request {
    api::ImportQimportFileArgs args;
    // Awaited before the engine starts (a library to create); its failure ends the import.
    std::function<QCoro::Task<void>()> beforeImport;
};

// Runs `request` to its end; the progress shows it, a failure included.
QCoro::Task<void> run(Dependencies deps, Request request);

} // namespace QimportImport
