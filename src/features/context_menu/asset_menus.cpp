/*
 * Turns a secondary click or a drop into a menu and hands the picked row's id to the asset,
 * multi-asset, global or link actions. The menu coroutines take a MenuContext, build their rows
 * through MenuDefinitions, show them with ContextMenuManager and await the pick. The host or its
 * view can go away during any await, so a QPointer to the host, and context.mounted() where more
 * rows are still to be built, are checked before the work goes on. Background and sidebar menus
 * share globalMenu; card menus have their own path because their rows depend on the asset, the
 * selection and the Trash view.
 */
#include "asset_menus.h"

#include "api/assets/read.h"
#include "asset_menu_actions.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/asset_filter_ext.h"
#include "core/utils/qml_facade.h"
#include "global_menu_actions.h"
#include "localization/localization.h"
#include "menu_definitions.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/context_menu_manager.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcMenus)

namespace {

// Scans the grid's loaded assets and returns a copy, so the result stays valid when the grid's
// state changes during a later await. Empty means either that the grid has loaded nothing or that
// the id is not among the loaded ones; assetMenu then asks the engine in both cases.
std::optional<Asset> loadedAsset(const AppScope &scope, const QString &id)
{
    const auto &loaded = GridScope::of(scope).assetGridProvider()->state().assets;
    if (!loaded)
        return std::nullopt;
    const auto found = std::find_if(loaded->cbegin(), loaded->cend(), [&](const Asset &a) { return a.id == id; });
    return found == loaded->cend() ? std::nullopt : std::optional<Asset>(*found);
}

ContextMenuAssetHeader headerFor(const Asset &asset, const QString &libraryPath)
{
    ContextMenuAssetHeader header;
    header.assetId = asset.id;
    header.name = asset.filename;
    header.badge = MenuDefinitions::friendlyType(asset.mimeType, asset.filename) + QStringLiteral(" · ")
                   + MenuDefinitions::formatBytes(asset.fileSize);
    if (asset.thumbnailPath && !asset.thumbnailPath->isEmpty()) {
        // A relative thumbnail path counts from the library folder: "thumbs/a.png" in "/lib"
        // becomes "/lib/thumbs/a.png", while an absolute path is kept as it is. Without a
        // thumbnail the header's field stays at its default.
        const QString path = QDir::isAbsolutePath(*asset.thumbnailPath) ? *asset.thumbnailPath : QDir(libraryPath).filePath(*asset.thumbnailPath);
        header.thumbnailPath = ThumbnailImageProvider::sourceUrl(path, path, 0).toString();
    }
    return header;
}

} // namespace

AssetMenus::AssetMenus(QObject *parent) : MenuHost(parent) {}

MenuContext AssetMenus::context() const
{
    MenuContext context = hostContext();
    context.openUrl = m_openUrl;
    // The callbacks below travel with the context into coroutines that can outlive this object, so
    // they hold a guarded pointer instead of `this`. The cast is needed because emitting a signal
    // is not const while this method is.
    QPointer<AssetMenus> emitter(const_cast<AssetMenus *>(this));
    context.import = [emitter](const QString &kind) {
        if (!emitter || !emitter->m_scope)
            return;
        // The folder is read when the import row is carried out, not when the context was made, so
        // it follows the filter shown at that moment.
        const std::optional<QString> folder = AssetFilterExt::folderId(NavigationScope::of(*emitter->m_scope).filterProvider()->state());
        emit emitter->importRequested(kind, folder.value_or(QString()));
    };
    context.paste = [emitter] {
        if (emitter)
            emit emitter->pasteRequested();
    };
    return context;
}

// The returned task is dropped here and in the next two methods: a QCoro task starts at once and
// runs on without its handle, so QML gets control back at the first suspension.
void AssetMenus::showAssetMenu(const QString &assetId, QPointF position) { assetMenu(assetId, position); }

void AssetMenus::showBackgroundMenu(QPointF position) { backgroundMenu(position); }

void AssetMenus::showSidebarEntryMenu(const QString &entry, QPointF position) { sidebarEntryMenu(entry, position); }

void AssetMenus::linkDroppedAssets(const QString &anchorId, const QStringList &ids, QPointF position)
{
    QPointer<AssetMenus> self(this);
    // Everything is passed as a parameter and nothing is captured: parameters are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda at the end of this
    // statement, while the coroutine is still suspended.
    [](QPointer<AssetMenus> self, MenuContext context, QString anchorId, QStringList ids, QPointF position) -> QCoro::Task<void> {
        auto linking = MenuActions::linkDroppedAssets(context, anchorId, ids, position);
        co_await linking;
        if (self)
            emit self->linkChoiceEnded(anchorId);
    }(self, context(), anchorId, ids, position);
}

// Picks one of five menus: the Trash's or the library's for a selection, and the Trash's, the
// missing file's or the normal one for a single card. The arguments are taken by value because
// they must survive the awaits.
QCoro::Task<void> AssetMenus::assetMenu(QString assetId, QPointF position)
{
    QPointer<AssetMenus> self(this);
    if (!m_scope || !m_dialogs || assetId.isEmpty())
        co_return;
    try {
        MenuContext context = this->context();
        const AppLocalizations &texts = context.texts();
        AppScope &scope = *m_scope;
        // The view, the tag clipboard and the selection are read before the first await, so the
        // menu describes the state at the click even if they change while the engine answers.
        const bool trashView = NavigationScope::of(scope).filterProvider()->state().is<AssetFilter_Trash>();
        const bool clipboardTags = !TagsScope::of(scope).tagClipboardProvider()->isEmpty();
        const QStringList selection = GridScope::of(scope).gridSelectionProvider()->selectedIds();

        std::optional<Asset> clicked = loadedAsset(scope, assetId);
        if (!clicked) {
            auto read = api::getAssetById(assetId);
            clicked = co_await read;
        }
        // One test covers three outcomes of the read: the engine does not know the id, the host is
        // gone, or the view is gone. In each case no menu opens.
        if (!clicked || !self || !context.mounted())
            co_return;

        // The selection's menu needs at least two selected cards with the clicked one among them.
        // With a and b selected, a click on b opens it; a click on c opens c's own menu, as does a
        // click on a when only a is selected.
        if (selection.size() > 1 && selection.contains(assetId)) {
            if (trashView) {
                auto show = ContextMenuManager::showMenu(*m_dialogs, position, MenuDefinitions::multiAssetTrashMenu(texts));
                const std::optional<QString> picked = co_await show;
                if (picked && self) {
                    // The Trash passes on the clicked asset alone and gives the whole selection as
                    // ids, which spares reading the others. With three cards selected, the action
                    // gets one asset and three ids.
                    const QList<Asset> clickedOnly{*clicked};
                    auto route = MenuActions::handleMultiAssetAction(context, *picked, clickedOnly, selection);
                    co_await route;
                }
                co_return;
            }
            // Every selected id as an asset: the grid's copy, else the engine's; an id the
            // engine no longer knows is left out rather than standing in for the clicked one.
            // The engine's reads are all asked at once (its workers answer them side by side,
            // where one after another a large selection waited seconds) and every one is awaited
            // before anything else is looked at, so none is left running.
            std::vector<std::optional<Asset>> found(size_t(selection.size()));
            // Each read keeps the slot it belongs to, so the selection's order survives. For a, b,
            // c with b not loaded, `found` starts as a, empty, c, and the single read is stored
            // with index 1 and fills that gap.
            std::vector<std::pair<size_t, QCoro::Task<std::optional<Asset>>>> reads;
            for (qsizetype i = 0; i < selection.size(); ++i) {
                if (std::optional<Asset> asset = loadedAsset(scope, selection[i]))
                    found[size_t(i)] = std::move(asset);
                else
                    reads.emplace_back(size_t(i), api::getAssetById(selection[i]));
            }
            for (auto &[at, read] : reads)
                found[at] = co_await read;
            if (!self || !context.mounted())
                co_return;
            QList<Asset> assets;
            for (std::optional<Asset> &asset : found)
                if (asset)
                    assets.append(std::move(*asset));
            QList<ContextMenuItem> items = MenuDefinitions::multiAssetMenu(texts, assets, clipboardTags);
            items = MenuDefinitions::insertBefore(items, QStringLiteral("multi_move_to_managed"), MenuDefinitions::multiEditGroup(texts));
            // The filter runs after the edit group was inserted, so the inserted rows are checked
            // against the available actions too.
            items = keepAvailable(items, MenuActions::availableActions());
            auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
            const std::optional<QString> picked = co_await show;
            if (picked && self) {
                auto route = MenuActions::handleMultiAssetAction(context, *picked, assets);
                co_await route;
            }
            co_return;
        }

        const Asset asset = *clicked;
        QList<ContextMenuItem> items;
        // The Trash is tested first, so a trashed asset whose file is missing gets the Trash menu.
        // Neither this branch nor the missing one reads the reactions.
        if (trashView) {
            items = MenuDefinitions::assetCardTrashMenu(texts);
        } else if (asset.isMissing) {
            items = MenuDefinitions::assetCardMissingMenu(texts, asset);
        } else {
            // Stays empty when the read fails, which is different from a read that found 0
            // reactions. The inner try keeps such a failure from reaching the outer catch, so the
            // menu still opens.
            std::optional<int> reactions;
            try {
                auto read = api::getAssetSocialMetadata(asset.id);
                const AssetSocialMetadata social = co_await read;
                reactions = int(social.reactions.size());
            } catch (const std::exception &e) {
                qCInfo(lcMenus).noquote() << "The asset's reactions could not be read:" << errorText(e);
            }
            if (!self || !context.mounted())
                co_return;
            items = MenuDefinitions::assetCardMenu(texts, asset, clipboardTags);
            items = MenuDefinitions::replaceRow(items, QStringLiteral("reaction"), MenuDefinitions::reactionRow(texts, reactions));
        }
        items = keepAvailable(items, MenuActions::availableActions());
        auto show = ContextMenuManager::showMenu(*m_dialogs, position, items, headerFor(asset, scope.libraryPath()));
        const std::optional<QString> picked = co_await show;
        if (picked && self) {
            auto route = MenuActions::handleAssetAction(context, *picked, asset);
            co_await route;
        }
    } catch (const std::exception &e) {
        // The context made inside the try is out of scope here, so a new one is built, which needs
        // the host to be alive.
        if (self)
            toastFailure(context(), e);
    }
}

QCoro::Task<void> AssetMenus::backgroundMenu(QPointF position)
{
    if (!m_scope)
        co_return;
    const bool trashView = NavigationScope::of(*m_scope).filterProvider()->state().is<AssetFilter_Trash>();
    // The builder may hold a plain pointer to the scope because globalMenu calls it before its
    // first suspension, while the scope checked above still exists.
    auto showing = globalMenu(position, [trashView, scope = m_scope.data()](const AppLocalizations &texts) {
        return trashView ? MenuDefinitions::trashMenu(texts)
                         : MenuDefinitions::gridBackgroundMenu(texts, !TagsScope::of(*scope).tagClipboardProvider()->isEmpty());
    });
    co_await showing;
}

QCoro::Task<void> AssetMenus::sidebarEntryMenu(QString entry, QPointF position)
{
    using Build = QList<ContextMenuItem> (*)(const AppLocalizations &);
    // Both builders have the same signature, so a plain function pointer is enough, and null marks
    // an entry without a menu.
    const Build build = entry == QLatin1String("trash")    ? &MenuDefinitions::trashMenu
                        : entry == QLatin1String("recent") ? &MenuDefinitions::recentMenu
                                                           : nullptr;
    if (!build)
        co_return;
    auto showing = globalMenu(position, build);
    co_await showing;
}

// Builds and filters the rows before it suspends, then sends the pick to the global actions. A
// menu closed without a pick yields an empty optional and nothing runs.
QCoro::Task<void> AssetMenus::globalMenu(QPointF position, std::function<QList<ContextMenuItem>(const AppLocalizations &)> build)
{
    QPointer<AssetMenus> self(this);
    if (!m_scope || !m_dialogs)
        co_return;
    MenuContext context = this->context();
    const QList<ContextMenuItem> items = keepAvailable(build(context.texts()), MenuActions::availableActions());
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (picked && self) {
        auto route = GlobalMenuActions::handle(context, *picked);
        co_await route;
    }
}
