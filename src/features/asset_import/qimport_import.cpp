#include "qimport_import.h"

#include "import_log.h"
#include "localization/app_localizations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace QimportImport {

namespace {

bool mounted(const Dependencies &deps) { return !deps.mounted || deps.mounted(); }

bool isListOrAbsent(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() || v.isArray();
}

} // namespace

Loaded loadManifest(const QString &path)
{
    Loaded out;
    out.importMode = QStringLiteral("referenced");
    QFile file(path);
    if (file.size() > kMaxManifestBytes) {
        out.failure = QStringLiteral("The manifest is too large");
        return out;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out.failure = file.errorString();
        return out;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxManifestBytes + 1), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        out.failure = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("The manifest is not a JSON object");
        return out;
    }
    const QJsonObject manifest = doc.object();
    for (const char *key : {"folders", "tags", "assets", "smart_folders"})
        if (!isListOrAbsent(manifest, key)) {
            out.failure = QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key));
            return out;
        }
    const QJsonValue mode = manifest.value(QStringLiteral("default_import_mode"));
    if (!mode.isUndefined() && !mode.isNull()) {
        if (!mode.isString()) {
            out.failure = QStringLiteral("\"default_import_mode\" is not a text");
            return out;
        }
        if (mode.toString() == QLatin1String("managed"))
            out.importMode = QStringLiteral("managed");
    } else {
        const QJsonArray assets = manifest.value(QStringLiteral("assets")).toArray();
        if (!assets.isEmpty()) {
            if (!assets.first().isObject()) {
                out.failure = QStringLiteral("The first asset is not an object");
                return out;
            }
            if (assets.first().toObject().value(QStringLiteral("is_managed")) == QJsonValue(true))
                out.importMode = QStringLiteral("managed");
        }
    }
    out.manifest = manifest;
    return out;
}

std::optional<PackImportState> applyEvent(const PackImportState &current, const QString &eventJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(eventJson.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject event = doc.object();
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("ImportProgress")) {
        const QJsonValue stateValue = event.value(QStringLiteral("state"));
        const QString state = stateValue.isString() ? stateValue.toString() : QStringLiteral("processing");
        const QJsonValue progress = event.value(QStringLiteral("progress"));
        const QJsonValue message = event.value(QStringLiteral("message"));
        const bool done = state == QLatin1String("done") || state == QLatin1String("Done");
        return current.copyWith(state, std::nullopt, done ? std::optional(true) : std::nullopt,
                                message.isString() ? message.toString() : QString(), progress.isDouble() ? progress.toDouble() : 0.0);
    }
    if (type == QLatin1String("ImportError")) {
        const QJsonValue message = event.value(QStringLiteral("message"));
        return current.copyWith(QStringLiteral("Error"), true, std::nullopt,
                                message.isString() ? message.toString() : QStringLiteral("An error occurred"));
    }
    return std::nullopt;
}

QCoro::Task<void> importManifest(Dependencies deps)
{
    if (!deps.chooseFile || !mounted(deps))
        co_return;
    auto choosing = deps.chooseFile();
    const std::optional<QString> path = co_await choosing;
    if (!path || path->isEmpty() || !mounted(deps))
        co_return;
    auto importing = importManifestFromPath(std::move(deps), *path);
    co_await importing;
}

QCoro::Task<void> importManifestFromPath(Dependencies deps, QString path)
{
    // An unreadable manifest is reported, never imported as if it were empty.
    const Loaded loaded = loadManifest(path);
    if (!loaded.failure.isEmpty()) {
        qCWarning(lcImport).noquote() << "A manifest could not be read:" << loaded.failure;
        if (deps.toast && deps.texts && mounted(deps))
            deps.toast(fillMessage(deps.texts().menuActionFailed(), {{QStringLiteral("error"), loaded.failure}}));
        co_return;
    }
    QPointer<PackImportProgressNotifier> progress(deps.progress);
    if (!progress || !deps.start)
        co_return;
    progress->update(PackImportState{true, 0.0, QStringLiteral("Starting..."), QStringLiteral("Preparing Universal Importer Engine"), false, false});
    std::shared_ptr<PackEventQueue> events = deps.start(
        {.importAssets = true, .importFolders = true, .importMode = loaded.importMode, .importTags = true, .path = path});
    double lastRefresh = 0.0;
    for (;;) {
        auto reading = events->next();
        const PackEventQueue::Event event = co_await reading;
        if (!progress)
            co_return;
        if (const auto *failed = std::get_if<PackEventQueue::Failed>(&event)) {
            progress->update(progress->state().copyWith(QStringLiteral("Error"), true, std::nullopt, failed->message));
            co_return;
        }
        if (std::holds_alternative<PackEventQueue::Ended>(event))
            break;
        const std::optional<PackImportState> next = applyEvent(progress->state(), std::get<QString>(event));
        if (!next)
            continue;
        progress->update(*next);
        // The views follow the import at most every 5 % and once more at the end.
        if (next->state != QLatin1String("Error") && next->progress < 0.95 && next->progress - lastRefresh >= 0.05) {
            lastRefresh = next->progress;
            if (deps.refresh)
                deps.refresh();
        }
    }
    if (!progress->state().isDone)
        progress->update(progress->state().copyWith(QStringLiteral("Done"), std::nullopt, true, std::nullopt, 1.0));
    if (deps.refresh)
        deps.refresh();
    if (deps.later && !progress->state().hasError)
        deps.later(3000, [progress] {
            if (progress)
                progress->hide();
        });
}

} // namespace QimportImport
