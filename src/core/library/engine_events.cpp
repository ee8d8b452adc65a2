#include "core/library/engine_events.h"

#include "api/api_server.h"
#include "api/init.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/grid/grid_state.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_stream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEngineEvents, "quonta.engine.events")

EngineEventStream::EngineEventStream(std::function<WindowService *()> windowService, QObject *parent)
    : QObject(parent), m_windowService(std::move(windowService))
{
    if (!m_windowService)
        m_windowService = [] { return WindowService::instance(); };
}

EngineEventStream::~EngineEventStream()
{
    if (m_stream)
        m_stream->cancel();
}

void EngineEventStream::start()
{
    if (m_stream)
        return;
    m_stream = ::registerEventStream();
    QPointer<EngineEventStream> self(this);
    m_stream->listen([self](const QString &text) {
        if (self)
            self->deliver(text);
    });
}

void EngineEventStream::deliver(const QString &text)
{
    m_queue.append(text);
    if (!m_draining)
        drain();
}

QCoro::Task<void> EngineEventStream::drain()
{
    // One text's routing finishes before the next text is handed on.
    QPointer<EngineEventStream> self(this);
    m_draining = true;
    while (!m_queue.isEmpty()) {
        const QString text = m_queue.takeFirst();
        co_await routeLifecycleEvent(m_windowService(), text);
        if (!self)
            co_return;
        emit eventReceived(text);
        if (!self)
            co_return;
    }
    m_draining = false;
}

QCoro::Task<void> EngineEventStream::routeLifecycleEvent(WindowService *service, QString text)
{
    if (!service)
        co_return;
    try {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject())
            co_return;
        const QJsonObject event = doc.object();
        const QJsonValue payload = event.value(QLatin1String("payload"));
        if (!payload.isObject())
            co_return;
        const QJsonValue idValue = payload.toObject().value(QLatin1String("library_id"));
        if (!idValue.isString() || idValue.toString().trimmed().isEmpty())
            co_return;
        const QString libraryId = idValue.toString();
        const QString type = event.value(QLatin1String("type")).toString();
        if (type == QLatin1String("RESTORE_WINDOW"))
            co_await service->restoreOwnedLibraryWindow(libraryId);
        else if (type == QLatin1String("HANDOFF_LIBRARY_WINDOW"))
            co_await service->closeForLibraryHandoff(libraryId);
        else if (type == QLatin1String("LIBRARY_ACTIVATED"))
            service->assignPrimaryWindowLibrary(libraryId);
    } catch (...) {
    }
}

EngineEventDispatcher::EngineEventDispatcher(Handlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
    if (!m_handlers.currentLibraryId)
        m_handlers.currentLibraryId = [] { return ::getCurrentLibraryId(); };
    m_importSettle.setSingleShot(true);
    m_importSettle.setInterval(kImportSettleMs);
    connect(&m_importSettle, &QTimer::timeout, this, &EngineEventDispatcher::flushImportedAssets);
}

void EngineEventDispatcher::collectImportedAsset(const QString &assetId)
{
    // One refresh per burst: each asset restarts the settle timer, within the longest delay.
    if (!m_burstAge.isValid())
        m_burstAge.start();
    if (!assetId.isEmpty())
        m_importedAssetIds.append(assetId);
    if (m_burstAge.elapsed() >= kImportMaxDelayMs)
        flushImportedAssets();
    else
        m_importSettle.start();
}

void EngineEventDispatcher::flushImportedAssets()
{
    m_importSettle.stop();
    if (!m_burstAge.isValid())
        return;
    m_burstAge.invalidate();
    const QStringList ids = std::exchange(m_importedAssetIds, {});
    if (m_handlers.assetsImported)
        m_handlers.assetsImported(ids);
    emit assetsImported(ids);
}

void EngineEventDispatcher::subscribe(EngineEventStream &stream)
{
    connect(&stream, &EngineEventStream::eventReceived, this, &EngineEventDispatcher::dispatch);
}

bool EngineEventDispatcher::isLibraryScopedImportEvent(const QJsonObject &event)
{
    const QString type = event.value(QLatin1String("type")).toString();
    return type == QLatin1String("AssetImported") || type == QLatin1String("ImportProgress")
        || type == QLatin1String("DuplicateDetected");
}

bool EngineEventDispatcher::importEventTargetsLibrary(const QJsonObject &event, const QString &currentLibraryId)
{
    const QJsonValue id = event.value(QLatin1String("library_id"));
    if (!id.isString())
        return false;
    const QString target = id.toString().trimmed().toLower();
    const QString current = currentLibraryId.trimmed().toLower();
    return !target.isEmpty() && !current.isEmpty() && target == current;
}

namespace {

QString requiredText(const QJsonObject &event, const char *key)
{
    const QJsonValue v = event.value(QLatin1String(key));
    if (!v.isString())
        throw std::runtime_error(std::string("missing text member \"") + key + '"');
    return v.toString();
}

QString optionalText(const QJsonObject &event, const char *key)
{
    const QJsonValue v = event.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw std::runtime_error(std::string("member \"") + key + "\" is not a text");
    return v.toString();
}

QStringList textsOf(const QJsonValue &list)
{
    QStringList out;
    for (const QJsonValue &item : list.toArray())
        out.append(item.isString() ? item.toString() : item.toVariant().toString());
    return out;
}

} // namespace

void EngineEventDispatcher::dispatch(const QString &text)
{
    try {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        if (!doc.isObject())
            throw std::runtime_error(parseError.error != QJsonParseError::NoError ? parseError.errorString().toStdString()
                                                                                  : "not an object");
        const QJsonObject event = doc.object();
        if (isLibraryScopedImportEvent(event) && !importEventTargetsLibrary(event, m_handlers.currentLibraryId())) {
            qCDebug(lcEngineEvents) << "Ignoring an import event of another library";
            return;
        }
        const QString type = event.value(QLatin1String("type")).toString();
        if (type == QLatin1String("AssetImported")) {
            const QString assetId = optionalText(event, "asset_id");
            if (m_handlers.assetImported)
                m_handlers.assetImported(assetId);
            collectImportedAsset(assetId);
        } else if (type == QLatin1String("SETTING_CHANGED")) {
            const QString key = optionalText(event, "key");
            qCDebug(lcEngineEvents).noquote() << "Setting changed:" << key;
            if (m_handlers.settingChanged)
                m_handlers.settingChanged(key);
        } else if (type == QLatin1String("SWITCH_LIBRARY")) {
            const QString path = requiredText(event.value(QLatin1String("payload")).toObject(), "path");
            qCDebug(lcEngineEvents) << "The engine asks to switch the library";
            if (m_handlers.switchLibrary)
                m_handlers.switchLibrary(path);
        } else if (type == QLatin1String("LIBRARY_RESTORED")) {
            // Every window of the restored library reloads; other libraries are not concerned.
            if (!importEventTargetsLibrary(event, m_handlers.currentLibraryId()))
                return;
            qCDebug(lcEngineEvents) << "Library restored from a recovery point: reloading library state";
            if (m_handlers.libraryRestored)
                m_handlers.libraryRestored();
        } else if (type == QLatin1String("ImportProgress")) {
            const QJsonValue state = event.value(QLatin1String("state"));
            if (state.isString() && m_handlers.importProgress)
                m_handlers.importProgress(state.toString(), optionalText(event, "message"),
                                          event.value(QLatin1String("progress")).toDouble(0));
        } else if (type == QLatin1String("DuplicateDetected")) {
            DuplicateEvent dup;
            dup.source = optionalText(event, "source");
            dup.existingAssetId = requiredText(event, "existing_asset_id");
            dup.newFilePath = requiredText(event, "new_file_path");
            dup.fileHash = requiredText(event, "file_hash");
            for (const QJsonValue &item : event.value(QLatin1String("duplicate_candidates")).toArray())
                if (item.isObject())
                    dup.candidates.append(item.toObject());
            dup.requestedFolderIds = textsOf(event.value(QLatin1String("requested_folder_ids")));
            dup.requestedTagNames = textsOf(event.value(QLatin1String("requested_tag_names")));
            if (dup.source == QLatin1String("BrowserExtension")) {
                qCDebug(lcEngineEvents) << "Skipping the duplicate dialog: the browser extension resolves it itself";
                return;
            }
            if (m_handlers.duplicateDetected)
                m_handlers.duplicateDetected(dup);
        }
    } catch (const std::exception &e) {
        qCWarning(lcEngineEvents).noquote() << "Event parse error:" << errorText(e);
    }
}

EngineEventDispatcher::Handlers EngineEventDispatcher::applicationHandlers(AppScope &scope, LibraryController &controller,
                                                                           QObject *lifetime)
{
    Handlers h;
    QPointer<QObject> alive(lifetime);
    AppScope *s = &scope;
    h.assetsImported = [alive, s](const QStringList &) {
        // Once per burst, after the engine settled it: the grid and the lists new assets change.
        if (!alive)
            return;
        if (AssetGridNotifier *grid = s->assetGridProvider())
            grid->refreshAssets();
        s->allTagsProvider()->invalidate();
        s->tagGroupProvider()->invalidate();
        s->tagsInGroupProvider().invalidateAll();
        s->uncategorizedTagsProvider()->invalidate();
        s->mainFiltersProvider()->invalidate();
    };
    h.settingChanged = [s](const QString &key) {
        if (key == QLatin1String("recent_tags_list"))
            s->recentTagsProvider()->load();
        else if (key == QLatin1String("tag_popup_expansion_states"))
            s->tagExpansionProvider()->load();
    };
    QPointer<LibraryController> ctl(&controller);
    // An engine request takes the same path as the user's choice: the controller's serialised
    // switch, whose load goes through the engine's ownership checks.
    h.switchLibrary = [ctl](const QString &path) {
        if (!ctl)
            return;
        [](QPointer<LibraryController> ctl, QString path) -> QCoro::Task<void> {
            try {
                co_await ctl->switchLibrary(path);
            } catch (const std::exception &e) {
                qWarning().noquote() << "Failed to switch library via controller:" << errorText(e);
            }
        }(ctl, path);
    };
    h.libraryRestored = [ctl] {
        if (!ctl)
            return;
        [](QPointer<LibraryController> ctl) -> QCoro::Task<void> {
            if (ctl)
                co_await ctl->refreshLibraryState();
        }(ctl);
    };
    return h;
}
