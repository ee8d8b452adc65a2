// Importing a manifest (".qimport") into the open library from the import menu: the file is
// chosen, read for its import mode (an unreadable one is reported, nothing started), and the
// engine's stream is shown in the import strip while the library views follow it.
#pragma once

#include "api/qimport.h"
#include "import_pack_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;

namespace QimportImport {

struct Dependencies {
    std::function<const AppLocalizations &()> texts;
    std::function<bool()> mounted;
    // The desktop file dialog for one ".qimport" file.
    std::function<QCoro::Task<std::optional<QString>>()> chooseFile;
    std::function<void(QString message)> toast;
    PackImportProgressNotifier *progress = nullptr;
    // Starts the engine's manifest import; the queue receives its events.
    std::function<std::shared_ptr<PackEventQueue>(api::ImportQimportFileArgs args)> start;
    // The library views read again.
    std::function<void()> refresh;
    // Runs `fn` after `ms` milliseconds (the finished progress hides later).
    std::function<void(int ms, std::function<void()> fn)> later;
};

// Largest manifest read, as the engine holds it.
constexpr qint64 kMaxManifestBytes = 64ll << 20;

// The manifest decoded, or the reason it cannot be used.
struct Loaded {
    QJsonObject manifest;
    QString importMode; // "managed" or "referenced"
    QString failure;    // empty on success
};
Loaded loadManifest(const QString &path);

// The progress state after one engine event; nothing for an event that is ignored or malformed.
std::optional<PackImportState> applyEvent(const PackImportState &current, const QString &eventJson);

QCoro::Task<void> importManifest(Dependencies deps);
QCoro::Task<void> importManifestFromPath(Dependencies deps, QString path);

} // namespace QimportImport
