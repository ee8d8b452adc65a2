/*
 * Turns a manifest file into a checked Loaded and later drives the import of a reviewed one.
 * loadManifest goes from cheap checks to costly ones and hands out the decoded manifest only when
 * they all pass; problemText words the outcome of a failed load. run reads the engine's event
 * queue one event at a time, and applyEvent computes from each the next progress state, which run
 * then publishes. The progress notifier may be destroyed while run waits, so run holds it through
 * a QPointer and tests it again after each event.
 */
#include "qimport_import.h"

#include "import_log.h"
#include "localization/app_localizations.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/utils/app_exception.h"

namespace QimportImport {

namespace {

// Records the problem and the key in `out` but only returns the sentence for the log, so the
// caller has to store it in `failure`. For the key tags the sentence is: "tags" has the wrong
// type.
QString typeProblem(Loaded &out, const char *key)
{
    out.problem = Problem::wrongType;
    out.detail = QLatin1String(key);
    return QStringLiteral("\"%1\" has the wrong type").arg(QLatin1String(key));
}

// The list's length; a present value that is neither null nor a list fails.
std::optional<int> countOf(const QimportManifest &manifest, const char *key)
{
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null())
        return 0;
    if (!it->is_array())
        return std::nullopt;
    return int(it->size());
}

} // namespace

Loaded loadManifest(const QString &path)
{
    Loaded out;
    const QFileInfo info(path);
    // isFile is false for a folder as well as for a missing path; exists() tells the two apart.
    if (!info.isFile()) {
        out.problem = Problem::unreadable;
        out.detail = info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        out.failure = out.detail;
        return out;
    }
    if (info.size() > kMaxManifestBytes) {
        out.problem = Problem::tooLarge;
        out.failure = QStringLiteral("The manifest is too large");
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.problem = Problem::unreadable;
        out.detail = file.errorString();
        out.failure = out.detail;
        return out;
    }
    // The file can grow after the size check, so one byte more than the limit is asked for:
    // 67108864 bytes are accepted, 67108865 show that the file is too long.
    const QByteArray bytes = file.read(kMaxManifestBytes + 1);
    if (bytes.size() > kMaxManifestBytes) {
        out.problem = Problem::tooLarge;
        out.failure = QStringLiteral("The manifest is too large");
        return out;
    }
    auto manifest = std::make_shared<QimportManifest>();
    bool tooDeep = false;
    *manifest = QimportManifest::parse(
        bytes.begin(), bytes.end(),
        [&](int depth, QimportManifest::parse_event_t, QimportManifest &) {
            // Once set, the flag stays set and the callback returns false for whatever follows, so
            // the parser keeps none of it. It is tested again after parsing, because what was kept
            // could still pass for a manifest.
            tooDeep = tooDeep || depth > kMaxManifestDepth;
            return !tooDeep;
        },
        false);
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw. A
    // valid list or number at the top level is refused as well.
    if (tooDeep || manifest->is_discarded() || !manifest->is_object()) {
        out.problem = Problem::notJson;
        out.failure = QStringLiteral("The manifest is not a JSON object");
        return out;
    }
    // Both arrays are read with the same index, so their order has to match.
    int *counts[] = {&out.folderCount, &out.tagCount, &out.assetCount, &out.smartFolderCount};
    const char *keys[] = {"folders", "tags", "assets", "smart_folders"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = countOf(*manifest, keys[i]);
        if (!n) {
            out.failure = typeProblem(out, keys[i]);
            return out;
        }
        *counts[i] = *n;
    }
    // A text other than "managed" leaves the mode at "referenced". With no mode, or null, the
    // first asset's "is_managed" decides for the whole manifest.
    const auto mode = manifest->find("default_import_mode");
    if (mode != manifest->end() && !mode->is_null()) {
        if (!mode->is_string()) {
            out.failure = typeProblem(out, "default_import_mode");
            return out;
        }
        if (mode->get<std::string>() == "managed")
            out.importMode = QStringLiteral("managed");
    } else if (out.assetCount > 0) {
        // assetCount is the length of this same list, so front() has an element here.
        const QimportManifest &first = manifestList(*manifest, "assets").front();
        if (!first.is_object()) {
            out.failure = typeProblem(out, "assets");
            return out;
        }
        const auto managed = first.find("is_managed");
        if (managed != first.end() && managed->is_boolean() && managed->get<bool>())
            out.importMode = QStringLiteral("managed");
    }
    // Set last, so every earlier return leaves `manifest` null.
    out.manifest = std::move(manifest);
    return out;
}

QString problemText(const Loaded &loaded, const AppLocalizations &texts)
{
    QString why;
    switch (loaded.problem) {
    case Problem::none:
        return QString();
    case Problem::unreadable:
        why = fillMessage(texts.qimportProblemUnreadable(), {{QStringLiteral("error"), loaded.detail}});
        break;
    case Problem::tooLarge:
        why = texts.qimportProblemTooLarge();
        break;
    case Problem::notJson:
        why = texts.qimportProblemNotJson();
        break;
    case Problem::wrongType:
        why = fillMessage(texts.qimportProblemWrongType(), {{QStringLiteral("key"), loaded.detail}});
        break;
    }
    return fillMessage(texts.qimportUnusable(), {{QStringLiteral("error"), why}});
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
        PackImportState next = current.copyWith(state, std::nullopt, done ? std::optional(true) : std::nullopt,
                                                message.isString() ? message.toString() : QString(), progress.isDouble() ? progress.toDouble() : 0.0);
        if (done)
            next.counts = ImportPackService::countsFrom(event);
        return next;
    }
    if (type == QLatin1String("ImportError")) {
        // One entry that could not be taken: the import goes on, and its end lists each with the
        // reason its code gives. The engine's own words are for the log.
        const QString message = event.value(QStringLiteral("message")).toString();
        qCInfo(lcImport).noquote() << "A manifest entry could not be imported:" << message;
        const int code = event.value(QStringLiteral("code")).toInt(int(EngineErrorCode::unspecified));
        QString item = event.value(QStringLiteral("item")).toString();
        // Without an item the name comes from the message, up to the first ": ". "a.jpg:
        // unreadable" gives "a.jpg", and a message without that separator is used whole.
        if (item.isEmpty())
            item = message.section(QStringLiteral(": "), 0, 0);
        PackImportState next = current.copyWith(QStringLiteral("Error"), true);
        // The range is checked before the cast: -1, or a number at or past the enum's count,
        // becomes unspecified.
        next.problems.failed.append(
            {item, code >= 0 && code < EnumInfo<EngineErrorCode>::count ? EngineErrorCode(code) : EngineErrorCode::unspecified});
        return next;
    }
    return std::nullopt;
}

// Takes its arguments by value, since a coroutine can go on after the caller's own objects are
// gone.
QCoro::Task<void> run(Dependencies deps, Request request)
{
    QPointer<PackImportProgressNotifier> progress(deps.progress);
    if (!progress || !deps.start)
        co_return;
    const QString preparing = deps.texts ? deps.texts().qimportImportPreparing() : QStringLiteral("Preparing Universal Importer Engine");
    progress->update(PackImportState{true, 0.0, QStringLiteral("Starting..."), preparing, false, false});
    auto fail = [&](const QString &message) {
        if (progress)
            progress->update(progress->state().copyWith(QStringLiteral("Error"), true, std::nullopt, message));
    };
    if (request.beforeImport) {
        // The await sits inside the try, so an exception thrown by the task is shown in the
        // progress and the engine is not started.
        try {
            auto preparing = request.beforeImport();
            co_await preparing;
        } catch (const std::exception &e) {
            fail(errorText(e));
            co_return;
        }
    }
    std::shared_ptr<PackEventQueue> events;
    try {
        events = deps.start(request.args);
    } catch (const std::exception &e) {
        fail(errorText(e));
        co_return;
    }
    double lastRefresh = 0.0;
    for (;;) {
        auto reading = events->next();
        const PackEventQueue::Event event = co_await reading;
        if (!progress)
            co_return;
        // A failed stream returns at once, without the closing refreshes; an ended one leaves the
        // loop and gets them.
        if (const auto *failed = std::get_if<PackEventQueue::Failed>(&event)) {
            fail(failed->message);
            co_return;
        }
        if (std::holds_alternative<PackEventQueue::Ended>(event))
            break;
        const std::optional<PackImportState> next = applyEvent(progress->state(), std::get<QString>(event));
        if (!next)
            continue;
        progress->update(*next);
        // The views follow the import at most every 5 %, at its "done" and once more at the end.
        if (next->state == QLatin1String("done")
            || (next->state != QLatin1String("Error") && next->progress < 0.95 && next->progress - lastRefresh >= 0.05)) {
            // With the last refresh at 0.10, progress 0.13 is passed over, while 0.16 refreshes
            // and becomes the new mark. From 0.95 on, only "done" refreshes here.
            lastRefresh = next->progress;
            if (deps.refresh)
                deps.refresh();
        }
    }
    // The stream can end without a "done" event; the state is completed here then.
    if (!progress->state().isDone)
        progress->update(progress->state().copyWith(QStringLiteral("Done"), std::nullopt, true, std::nullopt, 1.0));
    if (deps.refreshPictures)
        deps.refreshPictures();
    if (deps.refresh)
        deps.refresh();
    // An import that could not take every entry stays, for their list, until it is closed.
    if (deps.later && !progress->state().hasError)
        deps.later(3000, [progress] {
            // The notifier may be gone once the 3000 ms have passed.
            if (progress)
                progress->hide();
        });
}

} // namespace QimportImport
