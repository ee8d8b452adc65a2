/*
 * Turns a window's drops, menu picks, pastes and manifest reviews into runs of the import
 * services. A drop is split into web items, packs and ordinary paths, and each kind goes out
 * through a callback; WindowImports builds those callbacks from its scope and dialog host. Drops,
 * menus, packs and pastes do nothing until setScope has supplied a scope, which also creates the
 * progress strip and its sources. Much of the work runs in coroutines that can outlast the window,
 * so callbacks hold QPointers and look at them again when called.
 */
#include "window_imports.h"

#include "api/init.h"
#include "api/assets/import_pack.h"
#include "api/import.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/relationship_refresh.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/asset_filter_ext.h"
#include "folder_import_service.h"
#include "import_log.h"
#include "import_progress_strip.h"
#include "import_queue.h"
#include "import_scope.h"
#include "qimport_import.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"

#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/navigation/tag_view_state.h"
#include "core/services/preview_cache_service.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/grid/grid_state.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/qml_facade.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/file_problems.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <limits>
#include <QFileInfo>
#include <QTimer>

namespace {

// Asked again after suspensions, because the view can be destroyed while a drop waits for a dialog
// or a save.
bool stillMounted(const AppDropHandler::Dependencies &deps)
{
    return !deps.mounted || deps.mounted();
}

// Resumes after the current frame's work, as a drop's import step does.
QCoro::Task<void> afterThisFrame()
{
    // The timer lives in the coroutine frame, so it survives the suspension. A zero interval fires
    // once control is back in the event loop, not inside the current call.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace

// Reads the whole drop first, then works in a fixed order: web items, packs, folders, and loose
// files last. The arguments are taken by value because the coroutine suspends several times and
// the caller's objects may be gone by then. Steps already finished stay done when a later check
// ends the run.
QCoro::Task<void> AppDropHandler::handleExternalDrop(Dependencies deps, QVariantMap drop, std::optional<QString> targetFolder)
{
    // The library open at the moment of the drop. Later steps compare against it, so items meant
    // for one library do not land in another that was opened during a wait.
    const QString libraryId = deps.currentLibraryId ? deps.currentLibraryId() : QString();
    QStringList paths;
    QList<BrowserImportItem> webItems;
    try {
        if (drop.contains(QStringLiteral("webItem")))
            webItems.append(BrowserImportItem::fromVariant(drop.value(QStringLiteral("webItem")).toMap()));
        // The data object stays owned here until the loop has read its items.
        const std::unique_ptr<QMimeData> mime = mimeFromDrop(drop);
        for (const std::unique_ptr<QMimeData> &item : transferItems(*mime, std::numeric_limits<int>::max())) {
            const std::optional<BrowserTransfer> read = readBrowserTransfer(*item);
            if (!read)
                continue;
            // Path and web item are tested separately, so one transfer can add to both lists. A
            // transfer that yields neither adds nothing.
            if (read->filePath)
                paths.append(*read->filePath);
            if (read->item)
                webItems.append(*read->item);
        }
    } catch (const std::exception &e) {
        // One unreadable item gives up the whole drop. Nothing has been queued or saved yet, so
        // the items read before it are discarded with it and no partial import results.
        qCWarning(lcImport).noquote() << "[AppDropHandler] A dropped item could not be read:" << errorText(e);
        if (stillMounted(deps) && deps.message)
            deps.message(QStringLiteral("failed"));
        co_return;
    }
    // Captures by reference, which holds because deps and libraryId live in this coroutine's
    // frame. Without a currentLibraryId callback the answer is always true.
    auto sameLibrary = [&] { return !deps.currentLibraryId || deps.currentLibraryId() == libraryId; };
    if ((paths.isEmpty() && webItems.isEmpty()) || !sameLibrary() || !stillMounted(deps))
        co_return;
    auto waiting = afterThisFrame();
    co_await waiting;
    // The event loop ran during the wait, so both the library and the view are checked again.
    if (!sameLibrary() || !stillMounted(deps))
        co_return;
    if (!webItems.isEmpty() && deps.saveWebItems) {
        // Saving is awaited before any path is looked at, so a slow save delays the packs and
        // files of the same drop. The captured library id goes along instead of being read again.
        auto saving = deps.saveWebItems(webItems, libraryId, targetFolder);
        co_await saving;
        if (!sameLibrary() || !stillMounted(deps))
            co_return;
    }

    QStringList ordinary, packs;
    // The suffix is compared in lower case: "Set.QuontaPack" goes to packs, "Set.zip" to ordinary.
    for (const QString &path : paths)
        (path.toLower().endsWith(QLatin1String(".quontapack")) ? packs : ordinary).append(path);
    // Packs run one after another, each awaited to its end. The checks repeat for each pack
    // because the one before may have taken long enough for the window to close or the library to
    // change.
    for (const QString &pack : packs) {
        if (!deps.importPack || !stillMounted(deps) || !sameLibrary())
            break;
        auto importing = deps.importPack(pack);
        co_await importing;
    }
    if (ordinary.isEmpty() || !stillMounted(deps))
        co_return;
    // The mode is settled once for the whole drop. With "Photos/" and "a.png" dropped together
    // this is true, so the question is put as for a folder import, and its answer also applies to
    // "a.png".
    bool anyDirectory = false;
    for (const QString &path : ordinary)
        anyDirectory = anyDirectory || QFileInfo(path).isDir();
    // Called without a test for being set, as is queueFolderImport below: a caller must supply
    // both, whereas queue, message, saveWebItems and importPack may be left out.
    auto resolving = deps.resolveImportMode(targetFolder, anyDirectory);
    const std::optional<ImportModeDialogResult> mode = co_await resolving;
    // No mode means no ordinary path is imported; web items and packs handled above are
    // unaffected.
    if (!mode || !sameLibrary())
        co_return;

    // An id that does not survive normalising becomes no destination at all, so the import goes on
    // without a parent folder instead of failing. The log line appears just when an id was given
    // and rejected.
    const std::optional<QString> destination = FolderImportService::_normalizeFolderId(targetFolder);
    if (targetFolder && !destination)
        qCInfo(lcImport).noquote() << "[AppDropHandler] Normalizing invalid parentFolderId \"" + *targetFolder + "\" to null";
    qCInfo(lcImport).noquote() << "[AppDropHandler] Dropped " + QString::number(ordinary.size())
                                      + " paths into parentFolderId: " + destination.value_or(QStringLiteral("null"));
    QStringList files;
    // Folders are queued one by one and awaited, while loose files are collected for a single call
    // afterwards. Dropping "Photos/", "a.png" and "b.png" gives one folder call, then one
    // queueFiles call with two paths. A path that is neither a folder nor a file, such as one
    // deleted since the drop, is skipped.
    for (const QString &path : ordinary) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // With createFolder the folder goes through the service callback, which can also
            // refresh the folder lists; otherwise it goes straight to the queue.
            if (mode->createFolder) {
                auto queueing = deps.queueFolderImport(true, path, mode->mode, destination);
                co_await queueing;
            } else if (deps.queue) {
                auto queueing = deps.queue->queueFolder(path, mode->mode, destination);
                co_await queueing;
            }
        } else if (info.isFile()) {
            files.append(path);
        }
    }
    if (!files.isEmpty() && deps.queue) {
        deps.queue->queueFiles(files, mode->mode, destination);
        qCInfo(lcImport).noquote() << "[AppDropHandler] Queued " + QString::number(files.size()) + " files";
    }
}

WindowImports::WindowImports(QObject *parent) : QObject(parent) {}

WindowImports::~WindowImports() = default;

// Rebuilds the strip and its sources for a new scope. The same scope again changes nothing, and a
// null scope leaves the window without a strip.
void WindowImports::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // The sources and the manifest progress were created with the strip as their parent, so they
    // go with it and just their pointers need clearing.
    delete m_strip;
    m_strip = nullptr;
    m_queueSource = nullptr;
    m_packSource = nullptr;
    m_qimportProgress = nullptr;
    m_qimportSource = nullptr;
    if (scope) {
        // The callbacks below are handed to the strip and the ImportScope. They hold a QPointer,
        // not `this`, because the scope's copies may be called after this window has been
        // destroyed.
        QPointer<WindowImports> self(this);
        m_strip = new ImportProgressStrip([self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); }, this);
        m_strip->setProblemViewer([self](QString title, FileProblems problems) {
            if (self)
                showFileProblems(self->m_dialogs, Localization::textsFor(self.data()), std::move(title), std::move(problems));
        });
        m_queueSource = new ImportQueueStripSource(ImportScope::of(*scope).importQueueProvider(), m_strip);
        m_strip->setSource(ImportProgressStrip::Slot::importQueue, m_queueSource);
        m_packSource = new PackImportStripSource(ImportScope::of(*scope).packImportProgressProvider(), [] { api::cancelCurrentImport(); }, m_strip);
        m_strip->setSource(ImportProgressStrip::Slot::packImport, m_packSource);
        // Pack progress comes from the ImportScope, but this notifier is created here. It has to
        // exist before the source built on it, and qimportDependencies later hands the same object
        // to the import, so what the import reports reaches the strip.
        m_qimportProgress = new PackImportProgressNotifier(m_strip);
        m_qimportSource = new PackImportStripSource(m_qimportProgress, [] { api::cancelCurrentImport(); }, m_strip,
                                                    PackImportStripSource::Source::manifest);
        m_strip->setSource(ImportProgressStrip::Slot::qimportImport, m_qimportSource);
        // The two factories are optional. An unset one leaves its slot without a source.
        if (const auto &make = ImportScope::of(*scope).batchThumbnailsSource())
            m_strip->setSource(ImportProgressStrip::Slot::batchThumbnails, make(m_strip));
        if (const auto &make = ImportScope::of(*scope).exportSource())
            m_strip->setSource(ImportProgressStrip::Slot::exportConversion, make(m_strip));
        // Lets code that has just the scope start a pack import in this window. The task is not
        // awaited, so the call returns while the import runs.
        ImportScope::of(*scope).setPackImporter([self](const QString &path) {
            if (self)
                self->importPack(path);
        });
        // Does not test the pointer itself: reviewManifestOf accepts a window that is gone, and
        // still runs the caller's onFinished in that case.
        ImportScope::of(*scope).setManifestReviewer([self](QimportDialogOptions options) {
            return reviewManifestOf(self, std::move(options));
        });
        // Comes before the signals, so listeners find a strip whose queue already has its texts.
        refreshTexts();
    }
    // Both signals are sent for a null scope too, so bindings let go of the deleted strip.
    emit scopeChanged();
    emit stripChanged();
}

// Affects flows started from now on. Most callbacks copy the dialog pointer when they are built,
// so a run already under way keeps the earlier host; the strip's problem viewer reads the member
// at each call.
void WindowImports::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

// Gives the queue a function that looks the texts up, not a fixed set, then redraws the strip. It
// runs on a language change and at the end of setScope.
void WindowImports::refreshTexts()
{
    if (!m_scope)
        return;
    QPointer<WindowImports> self(this);
    ImportScope::of(*m_scope).importQueueProvider()->setTexts(
        [self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); });
    if (m_strip)
        m_strip->refresh();
}

// Settles how an import is to be done, asking in a dialog if the helper needs it. Empty stands for
// a missing scope, a missing dialog host and an error alike, and callers take it as "do not
// import". The pointers are copied first, since the members can change while the dialog is open.
QCoro::Task<std::optional<ImportModeDialogResult>> WindowImports::resolveMode(std::optional<QString> destination, bool isFolderImport)
{
    QPointer<WindowImports> self(this);
    QPointer<AppScope> scope = m_scope;
    QPointer<DialogHost> dialogs = m_dialogs;
    if (!scope)
        co_return std::nullopt;
    ImportModeHelper::Dependencies deps;
    deps.settings = SettingsScope::of(*scope).settingsProvider();
    deps.mounted = [self] { return !self.isNull(); };
    // The host is looked up when the dialog is needed, not when the callback is built, and before
    // the coroutine first suspends.
    deps.showDialog = [dialogs](bool initialCreateFolder, bool folderImport) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
        DialogHost *host = dialogs.data();
        if (!host)
            co_return std::nullopt;
        auto showing = showImportModeDialog(*host, initialCreateFolder, folderImport);
        co_return co_await showing;
    };
    try {
        auto resolving = ImportModeHelper::resolveImportMode(deps, destination, isFolderImport);
        // Awaited inside the try block: returning the task unawaited would let a failure after the
        // first suspension escape the catch.
        co_return co_await resolving;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "The import mode could not be settled:" << errorText(e);
    }
    co_return std::nullopt;
}

// Queues one folder and, when the service reports changed folders, has both folder lists read
// again. Errors are logged and not passed on, so in a drop of several folders one failure does not
// stop the next.
QCoro::Task<void> WindowImports::queueFolderImport(bool createFolder, QString folderPath, ImportMode mode,
                                                   std::optional<QString> destination)
{
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    FolderImportService::Dependencies deps;
    deps.queue = ImportScope::of(*scope).importQueueProvider();
    deps.foldersChanged = [scope] {
        if (!scope)
            return;
        FoldersScope::of(*scope).foldersProvider()->invalidate();
        FoldersScope::of(*scope).foldersWithCountsProvider()->invalidate();
    };
    try {
        auto queueing = FolderImportService::queueFolderImport(deps, createFolder, folderPath, mode, destination);
        co_await queueing;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "The folder could not be imported:" << errorText(e);
    }
}

namespace {

// The engine's stream as a queue the import reads one event at a time.
std::shared_ptr<PackEventQueue> listenToStream(std::shared_ptr<EngineStream> stream)
{
    auto events = std::make_shared<PackEventQueue>();
    // The stream's callbacks hold the queue weakly. A shared pointer here would close a cycle,
    // since the queue's destroyed connection already holds the stream, and neither would ever be
    // released.
    QPointer<PackEventQueue> queue(events.get());
    // The stream lives as long as the queue reads it.
    QObject::connect(events.get(), &QObject::destroyed, stream.get(), [stream] { stream->cancel(); });
    // An error and the normal end are pushed as items like the text events, so the reader meets
    // them in turn after the events pushed before them. What arrives once the queue is gone is
    // dropped.
    stream->listen(
        [queue](const QString &item) {
            if (queue)
                queue->push(item);
        },
        [queue](const EngineError &error) {
            if (queue)
                queue->push(PackEventQueue::Failed{error.message()});
        },
        [queue] {
            if (queue)
                queue->push(PackEventQueue::Ended{});
        });
    return events;
}

} // namespace

// The callbacks behind the import buttons and the import menu; runDrop borrows two of them. They
// are built afresh for each use, so each flow starts with the scope and dialog host of that
// moment. Without a scope the queue is null.
ImportButtonActions::Dependencies WindowImports::buttonDependencies()
{
    QPointer<WindowImports> self(this);
    QPointer<DialogHost> dialogs = m_dialogs;
    ImportButtonActions::Dependencies deps;
    deps.queue = m_scope ? ImportScope::of(*m_scope).importQueueProvider() : nullptr;
    deps.mounted = [self] { return !self.isNull(); };
    // Shows the file dialog in the last used folder. A missing dialog host gives an empty list,
    // the same as choosing nothing.
    deps.pickFiles = [dialogs]() -> QCoro::Task<QStringList> {
        DialogHost *host = dialogs.data();
        if (!host)
            co_return QStringList();
        QVariantMap properties;
        properties.insert(QStringLiteral("extensions"), ImportButtonActions::pickerExtensions());
        properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(host->folders().startFolder()));
        auto showing = host->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("ImportFilesDialog"), properties);
        const QStringList files = (co_await showing).toStringList();
        // An empty answer leaves the remembered folder as it was.
        if (!files.isEmpty())
            host->folders().remember(files.constFirst(), false);
        co_return files;
    };
    // The review runs on by itself; its task is not awaited here.
    deps.openQimportDialog = [self] {
        if (self)
            self->reviewManifest({});
    };
    // The task ends once the signal has been emitted, so awaiting it does not mean the conversion
    // is finished.
    deps.importFromApp = [self](QString appId) -> QCoro::Task<void> {
        if (self)
            emit self->importFromAppRequested(appId);
        co_return;
    };
    deps.importQuontaPack = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto importing = ImportPackService::importQuontaPack(self->packDependencies());
        co_await importing;
    };
    deps.pickFolder = [dialogs, self]() -> QCoro::Task<std::optional<QString>> {
        DialogHost *host = dialogs.data();
        if (!host)
            co_return std::nullopt;
        auto picking = host->pickFolder(Localization::textsFor(self.data()).importButtonTooltip());
        co_return co_await picking;
    };
    deps.resolveImportMode = [self](std::optional<QString> destination, bool folder) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
        if (!self)
            co_return std::nullopt;
        auto resolving = self->resolveMode(destination, folder);
        co_return co_await resolving;
    };
    deps.queueFolderImport = [self](bool create, QString path, ImportMode mode, std::optional<QString> destination) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto queueing = self->queueFolderImport(create, path, mode, destination);
        co_await queueing;
    };
    return deps;
}

void WindowImports::handleDrop(const QVariantMap &drop)
{
    if (!m_scope)
        return;
    // The folder is read once, at the drop. Navigating elsewhere while the import dialog is open
    // does not move the destination.
    runDrop(drop, AssetFilterExt::folderId(NavigationScope::of(*m_scope).filterProvider()->state()));
}

void WindowImports::handleDropInto(const QVariantMap &drop, const QString &folderId)
{
    if (!m_scope)
        return;
    runDrop(drop, folderId);
}

// Needs a scope, which it dereferences without a test; both callers check it first.
void WindowImports::runDrop(const QVariantMap &drop, std::optional<QString> target)
{
    QPointer<WindowImports> self(this);
    AppDropHandler::Dependencies deps;
    deps.queue = ImportScope::of(*m_scope).importQueueProvider();
    deps.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    deps.mounted = [self] { return !self.isNull(); };
    const ImportButtonActions::Dependencies button = buttonDependencies();
    // Taken from the button callbacks, so a drop asks for its mode and queues folders exactly as
    // the menu does.
    deps.resolveImportMode = button.resolveImportMode;
    deps.queueFolderImport = button.queueFolderImport;
    const BrowserImportFlow::Dependencies browser = browserDependencies();
    deps.message = browser.message;
    // Captures the browser callbacks by value, since the local variable ends with this function
    // while the drop may still be waiting.
    deps.saveWebItems = [browser](QList<BrowserImportItem> items, QString libraryId, std::optional<QString> folder) {
        return BrowserImportFlow::save(browser, std::move(items), std::move(libraryId), std::move(folder));
    };
    deps.importPack = [self](QString path) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto importing = ImportPackService::importQuontaPackFromPath(self->packDependencies(), path);
        co_await importing;
    };
    // Not awaited. The handler runs up to its first suspension, then runDrop returns and the rest
    // continues from the event loop.
    AppDropHandler::handleExternalDrop(std::move(deps), drop, target);
}

void WindowImports::importFrom(const QString &kind, const QString &folderId)
{
    if (!m_scope)
        return;
    // QML passes a plain string, so "" becomes no destination and "f12" stays "f12".
    const std::optional<QString> destination = folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
    ImportButtonActions::handleMenuSelection(buttonDependencies(), kind, destination);
}

void WindowImports::openImportMenu(QPointF windowPosition, const QString &folderId)
{
    DialogHost *host = m_dialogs.data();
    if (!m_scope || !host)
        return;
    const std::optional<QString> destination = folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
    // The lambda is a temporary that dies at the end of this statement, while its coroutine goes
    // on waiting for the menu. All it needs is therefore passed as parameters, which are copied
    // into the coroutine frame; captures would be left dangling.
    [](QPointer<WindowImports> self, QPointer<DialogHost> host, QPointF position, std::optional<QString> destination) -> QCoro::Task<void> {
        auto showing = ContextMenuManager::showImportMenu(*host, position);
        const std::optional<QString> picked = co_await showing;
        if (!picked || !self)
            co_return;
        // Built after the pick, so it uses the scope and dialogs the window has now, not those
        // from when the menu opened.
        auto handling = ImportButtonActions::handleMenuPick(self->buttonDependencies(), *picked, destination);
        co_await handling;
    }(QPointer<WindowImports>(this), QPointer<DialogHost>(host), windowPosition, destination);
}

// The callbacks for web items, shared by drops and pastes. Each looks at its pointers when called:
// with the scope gone, the address is empty, no folder is shown, and queueing and refreshing do
// nothing.
BrowserImportFlow::Dependencies WindowImports::browserDependencies()
{
    QPointer<WindowImports> self(this);
    QPointer<AppScope> scope = m_scope;
    QPointer<DialogHost> dialogs = m_dialogs;
    BrowserImportFlow::Dependencies deps;
    deps.baseUrl = [scope] { return scope ? RuntimeScope::of(*scope).localServerStateProvider()->baseUrlText() : QString(); };
    deps.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    deps.shownFolder = [scope]() -> std::optional<QString> {
        return scope ? AssetFilterExt::folderId(NavigationScope::of(*scope).filterProvider()->state()) : std::nullopt;
    };
    deps.mounted = [self] { return !self.isNull(); };
    deps.message = [self](const QString &key) {
        if (!self)
            return;
        // The snack bar belongs to the QML engine. A window created without one shows no message,
        // and the flow goes on regardless.
        auto *toasts = qmlEngine(self.data()) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(self.data())) : nullptr;
        if (toasts)
            toasts->showMessage(Localization::textsFor(self.data()).browserImportLabel(key));
    };
    deps.confirmReuse = [self, dialogs]() -> QCoro::Task<bool> {
        if (!self || !dialogs)
            co_return false;
        const AppLocalizations &texts = Localization::textsFor(self.data());
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), texts.browserImportLabel(QStringLiteral("alreadySaved")));
        properties.insert(QStringLiteral("message"), texts.browserImportLabel(QStringLiteral("reuseQuestion")));
        properties.insert(QStringLiteral("confirmLabel"), texts.browserImportLabel(QStringLiteral("useExisting")));
        properties.insert(QStringLiteral("cancelLabel"), texts.browserImportLabel(QStringLiteral("cancel")));
        properties.insert(QStringLiteral("isDestructive"), false);
        auto ask = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        // Just a real boolean true counts as consent. A dismissed dialog may answer with no value,
        // and the string "true", which toBool alone would accept, is refused by the type test.
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    };
    // These files are queued as managed without a question, unlike dropped files, whose mode is
    // settled by resolveImportMode.
    deps.queueFiles = [scope](QStringList paths, std::optional<QString> folder) {
        if (scope)
            ImportScope::of(*scope).importQueueProvider()->queueFiles(paths, ImportMode::managed, folder);
    };
    deps.refreshGrid = [scope] {
        if (scope)
            GridScope::of(*scope).assetGridProvider()->refreshAssets();
    };
    // The replacement is copied now, so setClipboard has to come before this call to have an
    // effect. The mime data returned by the system clipboard stays owned by the clipboard.
    deps.clipboard = m_clipboard ? m_clipboard : [] { return QGuiApplication::clipboard()->mimeData(); };
    return deps;
}

void WindowImports::importPack(const QString &path)
{
    if (m_scope)
        ImportPackService::importQuontaPackFromPath(packDependencies(), path);
}

// The callbacks for a pack import, from which the manifest import and its dialog also take a few.
// It can be called without a scope: progress and duplicates then stay unset and mounted answers
// false.
ImportPackService::Dependencies WindowImports::packDependencies()
{
    QPointer<WindowImports> self(this);
    QPointer<AppScope> scope = m_scope;
    QPointer<DialogHost> dialogs = m_dialogs;
    ImportPackService::Dependencies deps;
    deps.texts = [self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); };
    // Stricter than in the other flows: the scope must still exist too, because the results are
    // shown through it.
    deps.mounted = [self, scope] { return !self.isNull() && !scope.isNull(); };
    // Holds its own copy of the text lookup, since `deps` is a local. The filter text is looked up
    // when the dialog opens, so it follows the language of that moment.
    deps.chooseFile = [dialogs, texts = deps.texts](QString title) {
        return chooseImportFile(dialogs.data(), texts().fileFilterQuontaPack(), title);
    };
    deps.confirm = [dialogs](QString title, QString message, QString confirm, QString cancel) -> QCoro::Task<bool> {
        if (!dialogs)
            co_return false;
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), title);
        properties.insert(QStringLiteral("message"), message);
        properties.insert(QStringLiteral("confirmLabel"), confirm);
        properties.insert(QStringLiteral("cancelLabel"), cancel);
        properties.insert(QStringLiteral("isDestructive"), false);
        auto ask = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        // The same rule as for reusing a saved item: anything but a boolean true is a no.
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    };
    deps.toast = [self](QString message) {
        auto *toasts = self && qmlEngine(self.data()) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(self.data())) : nullptr;
        if (toasts)
            toasts->showMessage(message);
    };
    if (scope) {
        deps.progress = ImportScope::of(*scope).packImportProgressProvider();
        deps.duplicates = ImportScope::of(*scope).duplicateResolverProvider();
    }
    deps.start = [](QString path) { return listenToStream(api::importQuontaPack(path)); };
    deps.resolve = [](QString requestId, QString resolution, QString selectedAssetId, bool mergeTags) -> QCoro::Task<void> {
        auto answering = api::resolvePackDuplicate(
            {.mergeTags = mergeTags, .requestId = requestId, .resolution = resolution, .selectedAssetId = selectedAssetId});
        co_await answering;
    };
    deps.refresh = [scope] {
        if (!scope)
            return;
        // A pack brings no links, but may replace assets that had some.
        RelationshipRefresh::of(*scope).bumpAssetRelationshipRefresh(QStringList());
        GridScope::of(*scope).assetGridProvider()->refreshAssets();
        FoldersScope::of(*scope).foldersProvider()->invalidate();
        FoldersScope::of(*scope).foldersWithCountsProvider()->invalidate();
        TagsScope::of(*scope).allTagsProvider()->invalidate();
        TagsScope::of(*scope).tagGroupProvider()->invalidate();
        SmartFoldersScope::of(*scope).smartFolderRefreshTriggerProvider()->trigger();
    };
    // The window is the timer's context object, so a call still pending when the window is
    // destroyed never runs. If the window is already gone, nothing is scheduled.
    deps.later = [self](int ms, std::function<void()> fn) {
        if (self)
            QTimer::singleShot(ms, self.data(), std::move(fn));
    };
    // Suspends for 100 ms while the event loop keeps running, so the window stays responsive.
    deps.slotPause = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(100)); };
    return deps;
}

namespace {

// Everything a manifest import may have changed on screen, read again: the grid, the folders,
// every tag list and the Tags page's choice, the smart-folder counts, and the pictures held
// decoded. The one place that knows this list.
void refreshViewsAfterManifestImport(AppScope &scope)
{
    // Emptied before the grid is read again, so the refreshed cells do not pick up pictures
    // decoded before the import.
    GridScope::of(scope).clearDecodedImageCache();
    GridScope::of(scope).assetGridProvider()->refreshAssets();
    FoldersScope::of(scope).foldersProvider()->invalidate();
    FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
    TagsScope &tags = TagsScope::of(scope);
    tags.allTagsProvider()->invalidate();
    tags.starredTagsProvider()->invalidate();
    tags.sectionedTagsProvider()->invalidate();
    tags.tagGroupProvider()->invalidate();
    tags.uncategorizedTagsProvider()->invalidate();
    // The tag picked earlier may have been changed by the import, so the page returns to showing
    // all.
    NavigationScope::of(scope).tagViewStateProvider()->selectAll();
    SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->trigger();
}

// At the end of a manifest import: previews may have been made for many assets at once.
void refreshPicturesAfterManifestImport(AppScope &scope)
{
    // The cache is reset before the versions change. The other way round, views asking for new
    // thumbnails could still be answered from the old cache.
    RuntimeScope::of(scope).previewCacheService()->reset();
    GridScope::of(scope).thumbnailVersionProvider()->triggerAll();
}

} // namespace

// Shares the delay and the texts with the pack import, but has its own refresh, engine call and
// progress. The progress notifier exists only while a strip does, so it is null before a scope is
// set.
QimportImport::Dependencies WindowImports::qimportDependencies()
{
    const ImportPackService::Dependencies pack = packDependencies();
    QimportImport::Dependencies deps;
    QPointer<AppScope> scope = m_scope;
    deps.refresh = [scope] {
        if (scope)
            refreshViewsAfterManifestImport(*scope);
    };
    deps.refreshPictures = [scope] {
        if (scope)
            refreshPicturesAfterManifestImport(*scope);
    };
    deps.later = pack.later;
    deps.progress = m_qimportProgress;
    deps.texts = pack.texts;
    deps.start = [](api::ImportQimportFileArgs args) { return listenToStream(api::importQimportFile(std::move(args))); };
    return deps;
}

QimportDialogModel::Dependencies WindowImports::qimportDialogDependencies()
{
    const ImportPackService::Dependencies pack = packDependencies();
    QPointer<DialogHost> dialogs = m_dialogs;
    QimportDialogModel::Dependencies deps;
    deps.texts = pack.texts;
    deps.toast = pack.toast;
    // Like the pack's file choice, with the manifest filter; the text lookup is copied because
    // `pack` ends with this function.
    deps.chooseFile = [dialogs, texts = pack.texts] { return chooseImportFile(dialogs.data(), texts().fileFilterQimport()); };
    return deps;
}

namespace {

// The reviewed import, to its end; then its private copy goes and the caller's end runs.
QCoro::Task<void> runReviewed(QimportImport::Dependencies deps, QimportImport::Request request,
                              std::shared_ptr<QTemporaryDir> copyFolder, std::function<void()> onFinished)
{
    // The shared pointer in this frame keeps the temporary folder on disk while the import may
    // still read from it.
    auto running = QimportImport::run(std::move(deps), std::move(request));
    co_await running;
    // Releases this hold on the folder before the callback runs; QTemporaryDir deletes its
    // directory when destroyed.
    copyFolder.reset();
    if (onFinished)
        onFinished();
}

} // namespace

// Shows the review and maps its answer: "editSetup" and "started" give a result, and anything
// else, a closed dialog included, gives none. It is static and takes a QPointer because the window
// may be destroyed while the dialog is open.
QCoro::Task<std::optional<QimportDialogResult>> WindowImports::reviewManifestOf(QPointer<WindowImports> self, QimportDialogOptions options)
{
    // Taken out of the options so that this function alone decides when it runs: at once without a
    // dialog, after the dialog if no import starts, or at the end of the import.
    std::function<void()> onFinished = options.onFinished;
    options.onFinished = nullptr;
    // A dialog host found here also proves that the window exists, which the lines up to the first
    // await rely on.
    QPointer<DialogHost> dialogs = self ? self->m_dialogs : nullptr;
    if (!dialogs) {
        if (onFinished)
            onFinished();
        co_return std::nullopt;
    }
    // The window is given as the parent, so the model can vanish with it while the dialog is open.
    // Hence the QPointer and the tests after the await.
    QPointer<QimportDialogModel> model = new QimportDialogModel(self->qimportDialogDependencies(), std::move(options), self.data());
    if (const std::optional<QString> &path = model->options().manifestPath)
        model->load(*path);
    QVariantMap properties;
    properties.insert(QStringLiteral("model"), QVariant::fromValue(model.data()));
    auto showing = dialogs->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("QimportDialog"), properties);
    const QString answer = (co_await showing).toString();
    std::optional<QimportDialogResult> result;
    if (answer == QLatin1String("editSetup")) {
        result = QimportDialogResult::editSetup;
    } else if (answer == QLatin1String("started") && model && self) {
        result = QimportDialogResult::started;
        // Not awaited, so the caller gets "started" while the import still runs. The request and
        // the temporary folder are taken from the model here, before it is deleted below.
        runReviewed(self->qimportDependencies(), model->request(), std::shared_ptr<QTemporaryDir>(model->takeTemporaryFolder()),
                    std::move(onFinished));
        // A moved-from std::function has an unspecified value. Clearing it keeps the test below
        // from running the callback now, before the import has ended.
        onFinished = nullptr;
    }
    // Deleted from the event loop, not on the spot, as the closing dialog may still refer to it.
    if (model)
        model->deleteLater();
    if (onFinished)
        onFinished();
    co_return result;
}

QCoro::Task<std::optional<QimportDialogResult>> WindowImports::reviewManifest(QimportDialogOptions options)
{
    return reviewManifestOf(this, std::move(options));
}

// The form QML can call: it starts the paste and returns. C++ code that needs to know when the
// paste has ended awaits pasteNow instead.
void WindowImports::paste()
{
    pasteNow();
}

QCoro::Task<void> WindowImports::pasteNow()
{
    if (!m_scope)
        co_return;
    auto pasting = BrowserImportFlow::paste(browserDependencies());
    co_await pasting;
}

AppScope *WindowImports::scope() const { return m_scope; }
