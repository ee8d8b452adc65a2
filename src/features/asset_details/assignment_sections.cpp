/*
 * Turns the panel's one asset, or its selection of several, into chip lists for tags and folders,
 * and carries out what a chip or a popup asks for. Setting the panel or the batch mode runs
 * follow(), which replaces the connections to the panel and to the library's providers and then
 * calls rebuild(). rebuild() compares fresh chips with the stored ones and publishes on a
 * difference. Removals and renames are coroutines that write through the scope's services; they
 * leave the chip lists alone, which change when the panel or a provider signals.
 */
#include "assignment_sections.h"

#include "asset_details_panel_state.h"
#include "folder_popup.h"
#include "tag_selector_popup.h"
#include "view_feedback.h"

#include "core/providers/app_scope.h"
#include "core//folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/services/asset_actions.h"
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "logic/details_rules.h"
#include "core/utils/app_exception.h"
#include "core/utils/color_resolver.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "features/context_menu/folder_menu_actions.h"
#include "features/context_menu/menu_context.h"
#include "features/library_panel/auto_tag_dialog.h"
#include "features/library_panel/folder_tree_notifier.h"
#include "localization/app_localizations.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAssignment, "quonta.assignment")

using namespace assignment;

namespace {
// Copies the tree into plain Folder values by calling itself for each node's children, so nesting
// and sibling order are kept. Only the fields set here are carried over. A leaf ends the
// recursion, because an empty list gives an empty list.
QList<Folder> asFolders(const QList<FolderWithCount> &nodes)
{
    QList<Folder> out;
    for (const FolderWithCount &n : nodes) {
        Folder f;
        f.id = n.id;
        f.name = n.name;
        f.parentId = n.parentId;
        f.icon = n.icon;
        f.color = n.color;
        f.isLocked = n.isLocked;
        f.securityLevel = n.securityLevel;
        f.children = asFolders(n.children);
        out << f;
    }
    return out;
}

// Both sections: in batch mode the pane's selection of several assets, editable while there is
// one; otherwise the pane's one asset, editable unless its file is missing or it is in the Trash.
std::shared_ptr<BatchSelectionState> batchShown(const AssetDetailsPanelState *details, bool batchMode)
{
    // && binds tighter than ?:, so this reads as (batchMode && details) ? batch : null. Null
    // therefore covers three cases: single mode, no panel, and a panel without a batch selection.
    return batchMode && details ? details->batch() : nullptr;
}

bool sectionEditable(const AssetDetailsPanelState *details, bool batchMode)
{
    // The conditional splits the whole expression. In batch mode the presence of a selection
    // decides and the panel's isEditable() is not asked; in single mode a null panel gives false
    // before isEditable() is reached.
    return batchMode ? batchShown(details, batchMode) != nullptr : details && details->isEditable();
}

QList<Folder> currentTree(AppScope &scope)
{
    // As long as the provider holds no value the tree is empty, so callers must cope with an asset
    // whose folders are not found in it. The provider's stateChanged runs rebuild() again later.
    const auto &state = FoldersScope::of(scope).foldersWithCountsProvider()->state();
    return state.hasValue() ? asFolders(state.value()) : QList<Folder>();
}
} // namespace

// ---- tags

AssetTagsDisplayState::AssetTagsDisplayState(QObject *parent) : QObject(parent) {}

void AssetTagsDisplayState::setDetails(AssetDetailsPanelState *details)
{
    // Assigning the same panel again must not tear down and remake the connections.
    if (details == m_details)
        return;
    m_details = details;
    follow();
    m_notifier.publish(*this);
}

void AssetTagsDisplayState::setBatchMode(bool on)
{
    if (on == m_batchMode)
        return;
    // The mode has to be set before follow(), whose rebuild() picks the single asset or the
    // selection by it.
    m_batchMode = on;
    follow();
    m_notifier.publish(*this);
}

std::shared_ptr<BatchSelectionState> AssetTagsDisplayState::batch() const { return batchShown(m_details, m_batchMode); }

AppScope *AssetTagsDisplayState::scope() const { return m_details ? m_details->scope() : nullptr; }
DialogHost *AssetTagsDisplayState::dialogs() const { return m_details ? m_details->dialogs() : nullptr; }
bool AssetTagsDisplayState::editable() const { return sectionEditable(m_details, m_batchMode); }

// Drops every stored connection before making new ones. Without that, a second call would leave
// each signal connected twice and an earlier panel still driving this section.
void AssetTagsDisplayState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_details)
        return;
    m_connections << connect(m_details, &AssetDetailsPanelState::assetChanged, this, &AssetTagsDisplayState::rebuild);
    m_connections << connect(m_details, &AssetDetailsPanelState::assignmentsChanged, this, &AssetTagsDisplayState::rebuild);
    m_connections << connect(m_details, &AssetDetailsPanelState::batchChanged, this, &AssetTagsDisplayState::rebuild);
    // Another scope brings other provider objects, so the slot here is follow() itself, which
    // moves the connections over to them. It thereby also disconnects the very connection that is
    // calling it, which Qt permits while a signal is being delivered.
    m_connections << connect(m_details, &AssetDetailsPanelState::scopeChanged, this, &AssetTagsDisplayState::follow);
    // A panel may be set before its scope is. Until then the panel alone is followed, and its
    // scopeChanged leads back here.
    if (AppScope *s = scope()) {
        auto *all = TagsScope::of(*s).allTagsProvider();
        m_connections << connect(all, &AsyncProviderBase::stateChanged, this, &AssetTagsDisplayState::rebuild);
        auto *groups = TagsScope::of(*s).tagGroupProvider();
        m_connections << connect(groups, &AsyncProviderBase::stateChanged, this, &AssetTagsDisplayState::rebuild);
        m_connections << connect(m_details, &AssetDetailsPanelState::layoutChanged, this, &AssetTagsDisplayState::rebuild);
        auto *settings = SettingsScope::of(*s).tagSettingsProvider();
        m_connections << connect(settings, &TagSettingsNotifier::stateChanged, this, &AssetTagsDisplayState::rebuild);
    }
    // The state that is already there sends no signal, so the chips are built once by hand.
    rebuild();
}

// Works out both lists in locals first, so they can be compared with what is shown before a member
// is touched. Without a panel or a scope both stay empty, which clears the section.
void AssetTagsDisplayState::rebuild()
{
    QVariantList chips, fields;
    if (m_details && scope()) {
        const auto &allState = TagsScope::of(*scope()).allTagsProvider()->state();
        const QList<Tag> all = allState.hasValue() ? allState.value() : QList<Tag>();
        // Super tag groups get fields of their own in the form; their tags leave the chips.
        QSet<QString> excluded;
        const auto selection = batch();
        // Group fields are made for a single asset only. In batch mode excluded stays empty, so
        // tags of super tag groups remain among the chips there.
        if (const auto &asset = m_details->asset(); asset && !m_batchMode) {
            const auto &groups = TagsScope::of(*scope()).tagGroupProvider()->state();
            const QList<TagGroup> supers = asset_details::superTagGroups(groups.hasValue() ? groups.value() : QList<TagGroup>(), *asset,
                                                                         m_details->showSuperTags());
            for (const TagGroup &g : supers) {
                excluded.insert(g.id);
                // An asset holding nothing but this group's tags lets collectTags() do for one
                // field what it does for the chips. With super groups A and B, the pass for A sees
                // A's tags alone, and after both passes excluded holds both ids.
                Asset only;
                only.groupedTags.insert(g.id, asset->groupedTags.value(g.id));
                QVariantList tags;
                for (const TagChipData &c : collectTags(only, nullptr, {}, all))
                    tags << QVariantMap{{QStringLiteral("id"), c.tag.id}, {QStringLiteral("name"), c.tag.name},
                                        {QStringLiteral("color"), c.tag.color.value_or(QString())}};
                fields << QVariantMap{{QStringLiteral("groupId"), g.id}, {QStringLiteral("name"), g.name}, {QStringLiteral("tags"), tags}};
            }
        }
        // collectTags() gets one source at a time: in batch mode this is empty and the selection
        // is set, in single mode the selection is null.
        const std::optional<Asset> one = m_batchMode ? std::nullopt : m_details->asset();
        // Batch mode without a selection loops over an empty list instead of calling collectTags()
        // with neither source. A tag without a colour gets an empty text, which tagColor() turns
        // back into no colour.
        for (const TagChipData &c : (m_batchMode && !selection) ? QList<TagChipData>() : collectTags(one, selection.get(), excluded, all))
            chips << QVariantMap{{QStringLiteral("id"), c.tag.id},
                                 {QStringLiteral("name"), c.tag.name},
                                 {QStringLiteral("color"), c.tag.color.value_or(QString())},
                                 {QStringLiteral("starred"), c.tag.isStarred},
                                 {QStringLiteral("assetCount"), c.tag.assetCount},
                                 {QStringLiteral("partial"), c.partial}};
    }
    // Kept for the comparison below, because m_solid is overwritten before that check.
    const bool solid = m_solid;
    m_solid = m_details && scope() && SettingsScope::of(*scope()).tagSettingsProvider()->state().visualMode == TagVisualMode::solid;
    // The form's group fields and the section's chips change apart: neither view is touched
    // for the other's change.
    if (fields != m_groupFields) {
        m_groupFields = fields;
        m_notifier.publish(*this);
    }
    // editable() is worked out at each call, so the answer last published is remembered in
    // m_shownEditable. An asset can become read-only while its chips stay equal; comparing the
    // chips alone would leave that change unannounced.
    if (chips == m_chips && editable() == m_shownEditable && solid == m_solid)
        return;
    m_shownEditable = editable();
    m_chips = chips;
    // The rows are brought into line before publishing, so that a view reacting to the change
    // finds the list and the rows in agreement.
    m_chipRows.setRows(m_chips);
    m_notifier.publish(*this);
}

// Gives the popup the single asset's id and no batch, in keeping with rebuild(), which makes group
// fields in single mode only.
void AssetTagsDisplayState::openGroupPopup(const QString &groupId, QPointF fieldCorner, QSizeF window)
{
    if (!m_details || !scope() || m_details->assetId().isEmpty())
        return;
    TagPopupOptions options;
    options.assetId = m_details->assetId();
    options.initialGroupId = groupId;
    options.exclusiveGroup = true;
    options.showSnackBar = false;
    options.feedback = {this};
    TagSelectorPopupOverlay::show(dialogs(), *scope(), fieldCorner + QPointF(0, 30), window, std::move(options));
}

QColor AssetTagsDisplayState::tagColor(const QString &text, const QColor &primary, const QColor &secondary, const QColor &error) const
{
    ThemeColorRoles roles;
    roles.primary = primary;
    roles.secondary = secondary;
    roles.error = error;
    // An empty text is handed over as nullopt, so that a tag without a colour counts as having
    // none rather than as having a colour text to parse.
    return ColorResolver::resolve(text.isEmpty() ? std::nullopt : std::optional<QString>(text), roles, primary);
}

void AssetTagsDisplayState::openPopup(QPointF anchor, QSizeF window)
{
    if (!m_details || !scope())
        return;
    TagPopupOptions options;
    options.batch = batch();
    // Three cases: a selection gives its anchor asset, batch mode without a selection gives an
    // empty id and so opens nothing, and single mode gives the shown asset.
    options.assetId = options.batch ? options.batch->anchorAssetId() : m_batchMode ? QString() : m_details->assetId();
    if (options.assetId.isEmpty())
        return;
    options.showSnackBar = false;
    options.feedback = {this};
    TagSelectorPopupOverlay::show(dialogs(), *scope(), anchor, window, std::move(options));
}

void AssetTagsDisplayState::removeTag(const QString &tagId)
{
    // Editability can change between drawing the chip and the click, so it is asked again here.
    if (!m_details || !scope() || !editable())
        return;
    const auto selection = batch();
    // In batch mode the ids of the whole selection are passed, whether or not each asset has the
    // tag. removeFolder() differs and narrows its list first.
    const QStringList ids = selection ? selection->selectedAssetIds : QStringList{m_details->assetId()};
    // The lambda captures nothing and takes its data as parameters, because parameters are copied
    // into the coroutine's frame while captures would die with the temporary lambda at the first
    // suspension. The returned task is dropped, so a failure has to be caught inside; nobody
    // awaits it.
    [](QPointer<AppScope> scope, QStringList ids, bool many, QString tagId, ViewFeedback feedback) -> QCoro::Task<void> {
        try {
            // The choice follows the mode, not the number of ids: a selection with one id still
            // takes the bulk call. ids.first() is reached only with the one-element list built
            // above.
            if (many)
                co_await AssetActions::removeTagFromAssets(*scope, ids, tagId);
            else
                co_await AssetActions::removeTagFromAsset(*scope, ids.first(), tagId);
        } catch (const std::exception &error) {
            // The log gets the failure in either case. The toast depends on the view still being
            // shown, since the wait may outlast it.
            qCWarning(lcAssignment) << "Failed to remove tag:" << error.what();
            if (feedback.shown())
                feedback.toast(feedback.texts().tagRemoveFailed() + errorText(error));
        }
    }(scope(), ids, bool(selection), tagId, ViewFeedback{this});
}

// ---- folders

AssetFolderDisplayState::AssetFolderDisplayState(QObject *parent) : QObject(parent) {}

void AssetFolderDisplayState::setDetails(AssetDetailsPanelState *details)
{
    if (details == m_details)
        return;
    m_details = details;
    follow();
    m_notifier.publish(*this);
}

void AssetFolderDisplayState::setBatchMode(bool on)
{
    if (on == m_batchMode)
        return;
    m_batchMode = on;
    follow();
    m_notifier.publish(*this);
}

std::shared_ptr<BatchSelectionState> AssetFolderDisplayState::batch() const { return batchShown(m_details, m_batchMode); }

AppScope *AssetFolderDisplayState::scope() const { return m_details ? m_details->scope() : nullptr; }
DialogHost *AssetFolderDisplayState::dialogs() const { return m_details ? m_details->dialogs() : nullptr; }
bool AssetFolderDisplayState::editable() const { return sectionEditable(m_details, m_batchMode); }

// The same wiring as in the tags section, with the folder tree as the one library provider that is
// followed.
void AssetFolderDisplayState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_details)
        return;
    m_connections << connect(m_details, &AssetDetailsPanelState::assetChanged, this, &AssetFolderDisplayState::rebuild);
    m_connections << connect(m_details, &AssetDetailsPanelState::assignmentsChanged, this, &AssetFolderDisplayState::rebuild);
    m_connections << connect(m_details, &AssetDetailsPanelState::batchChanged, this, &AssetFolderDisplayState::rebuild);
    m_connections << connect(m_details, &AssetDetailsPanelState::scopeChanged, this, &AssetFolderDisplayState::follow);
    if (AppScope *s = scope())
        m_connections << connect(FoldersScope::of(*s).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this,
                                 &AssetFolderDisplayState::rebuild);
    rebuild();
}

void AssetFolderDisplayState::rebuild()
{
    QVariantList chips;
    const auto selection = batch();
    // Batch mode needs a selection and single mode an asset; otherwise the chips stay empty. The
    // has_value() test is also what makes reading asset()->folders below valid.
    if (m_details && scope() && (m_batchMode ? bool(selection) : m_details->asset().has_value())) {
        // Read once for the whole pass, so the folder data and the paths of the chips come from
        // the same state of the library.
        const QList<Folder> tree = currentTree(*scope());
        const QList<Folder> given = m_batchMode ? QList<Folder>() : m_details->asset()->folders;
        for (const FolderChipData &c : collectFolders(given, selection.get(), tree))
            chips << QVariantMap{{QStringLiteral("id"), c.folder.id},
                                 {QStringLiteral("name"), c.folder.name},
                                 {QStringLiteral("icon"), c.folder.icon.value_or(QString())},
                                 {QStringLiteral("color"), c.folder.color ? QVariant(*c.folder.color) : QVariant()},
                                 {QStringLiteral("path"), folderPath(tree, c.folder)},
                                 {QStringLiteral("partial"), c.partial}};
    }
    // As with the tags, a change of editability alone must get through even when the chips are
    // equal.
    if (chips == m_chips && editable() == m_shownEditable)
        return;
    m_shownEditable = editable();
    m_chips = chips;
    m_chipRows.setRows(m_chips);
    m_notifier.publish(*this);
}

void AssetFolderDisplayState::openPopup(QPointF anchor, QSizeF window)
{
    if (!m_details || !scope())
        return;
    FolderPopupOptions options;
    options.batch = batch();
    if (options.batch) {
        // The folders every selected asset is in show as assigned.
        options.assetId = options.batch->anchorAssetId();
        // Relies on the partial mark that rebuild() stored in the chips. With three assets
        // selected, folder A in all three and folder B in two, only A's id is inserted.
        for (const QVariant &chip : std::as_const(m_chips))
            if (!chip.toMap().value(QStringLiteral("partial")).toBool())
                options.assignedIds.insert(chip.toMap().value(QStringLiteral("id")).toString());
    } else if (!m_batchMode && m_details->asset()) {
        // The single asset's folders are taken from the asset itself, not from the chips. Batch
        // mode without a selection enters neither branch, so assetId stays empty and no popup
        // opens.
        options.assetId = m_details->assetId();
        for (const Folder &f : m_details->asset()->folders)
            options.assignedIds.insert(f.id);
    }
    if (options.assetId.isEmpty())
        return;
    options.feedback = {this};
    FolderSelectorPopupOverlay::show(dialogs(), *scope(), anchor, window, std::move(options));
}

void AssetFolderDisplayState::removeFolder(const QString &folderId)
{
    if (!m_details || !scope() || !editable())
        return;
    const auto selection = batch();
    // In batch mode only the loaded assets that are in the folder leave it.
    const QStringList ids = selection ? assetsInFolder(*selection, folderId) : QStringList{m_details->assetId()};
    // A selection may have no loaded asset in this folder. The single-asset list has one entry and
    // passes.
    if (ids.isEmpty())
        return;
    // As in removeTag(), the data travels as parameters so that it lives in the coroutine's frame,
    // and the scope is held by a guarded pointer.
    [](QPointer<AppScope> scope, QStringList ids, bool many, QString folderId, ViewFeedback feedback) -> QCoro::Task<void> {
        try {
            if (many)
                co_await AssetActions::removeAssetsFromFolder(*scope, ids, folderId);
            else
                co_await AssetActions::removeAssetFromFolder(*scope, ids.first(), folderId);
        } catch (const std::exception &error) {
            // A refused removal is told, not dropped.
            qCWarning(lcAssignment) << "Failed to remove from folder:" << error.what();
            feedback.toast(feedback.texts().folderRemoveFailed() + errorText(error));
        }
    }(scope(), ids, bool(selection), folderId, ViewFeedback{this});
}

void AssetFolderDisplayState::openFolder(const QString &folderId)
{
    if (!scope())
        return;
    // The callback may be called after this method has returned, so it captures guarded pointers
    // by value and not a bare this.
    QPointer<AppScope> s = scope();
    QPointer<DialogHost> d = dialogs();
    QPointer<QObject> view(this);
    auto unlock = [s, d, view](const FolderWithCount &folder) {
        return UnlockFolderDialog::askAndUnlock(d.data(), s, view, folder.id, folder.name, folder.securityLevel.value_or(QString()));
    };
    FolderNavigationHelper::navigateToFolder(*scope(), folderId, false, unlock);
}

// Starts the coroutine and drops its task. The call returns while the menu is still open, and the
// caller is not told what was picked.
void AssetFolderDisplayState::showChipMenu(const QString &folderId, QPointF position)
{
    chipMenu(folderId, position);
}

// Takes its arguments by value, because they are used after the menu closes, when a reference to
// the caller's string could be dangling. Each branch that waits again has to test the guarded
// pointers it needs afterwards.
QCoro::Task<void> AssetFolderDisplayState::chipMenu(QString folderId, QPointF position)
{
    QPointer<AssetFolderDisplayState> self(this);
    QPointer<DialogHost> host = dialogs();
    QPointer<AppScope> s = scope();
    if (!host || !s)
        co_return;
    const AppLocalizations &t = ViewFeedback{this}.texts();
    // Looked up before the wait, while the chip is known to the list. It fills the rename field
    // and the auto-tag dialog, and stays empty when no chip has this id.
    QString name;
    for (const QVariant &chip : std::as_const(m_chips))
        if (chip.toMap().value(QStringLiteral("id")).toString() == folderId)
            name = chip.toMap().value(QStringLiteral("name")).toString();
    QList<ContextMenuItem> items{{.id = QStringLiteral("open_folder"), .label = t.folderMenuOpen(), .icon = QStringLiteral("folder_open")},
                                 {.id = QStringLiteral("rename"), .label = t.folderMenuRename(), .icon = QStringLiteral("edit")},
                                 {.id = QStringLiteral("set_auto_tag"), .label = t.folderMenuAutoTag(), .icon = QStringLiteral("auto_fix_high")},
                                 {.id = QStringLiteral("manage_protection"), .label = t.menuManageProtection(), .icon = QStringLiteral("shield")},
                                 {.id = QStringLiteral("change_icon"), .label = t.menuChangeIcon(), .icon = QStringLiteral("image")},
                                 {.id = QStringLiteral("change_color"), .label = t.menuChangeColor(), .icon = QStringLiteral("palette")}};
    // Decided when the menu opens. removeFolder() asks editable() again, as the answer may differ
    // by the time an entry is picked.
    if (editable())
        items.append({.id = QStringLiteral("remove_from_asset"), .label = t.folderMenuRemoveFromAsset(),
                      .icon = QStringLiteral("remove_circle_outline"), .isDestructive = true, .dividerBefore = true});
    auto showing = ContextMenuManager::showMenu(*host, position, items);
    const std::optional<QString> picked = co_await showing;
    // A closed menu gives no value. The section or the scope may also have gone while it was open,
    // so both are tested before use.
    if (!picked || !self || !s)
        co_return;
    if (*picked == QLatin1String("open_folder")) {
        self->openFolder(folderId);
    } else if (*picked == QLatin1String("rename")) {
        const AppLocalizations &texts = ViewFeedback{self.data()}.texts();
        auto asking = host->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassInputDialog"),
                                 {{QStringLiteral("title"), texts.folderRenameTitle()},
                                  {QStringLiteral("hintText"), texts.folderRenameHint()},
                                  {QStringLiteral("initialValue"), name}});
        const QVariant answer = co_await asking;
        const QString typed = answer.toString();
        // A cancelled dialog gives an answer that reads as an empty text, and an unchanged name
        // needs no write. The scope is tested again after this second wait.
        if (typed.isEmpty() || typed == name || !s)
            co_return;
        auto renaming = renameFolderFromChip(s, folderId, typed);
        const bool renamed = co_await renaming;
        // On failure the reason is read from the folder tree provider's state, because the rename
        // answers with a bare bool. Without a view there is nowhere to show it.
        if (!renamed && self && s)
            ViewFeedback{self.data()}.toast(ViewFeedback{self.data()}.texts().folderRenameFailed() +
                                           FolderTreeScope::of(*s).folderTreeProvider()->state().error.value_or(QString()));
    } else if (*picked == QLatin1String("set_auto_tag")) {
        AutoTagDialog::show(host.data(), s, folderId, name);
    } else if (*picked == QLatin1String("remove_from_asset")) {
        self->removeFolder(folderId);
    } else {
        // The ids left are manage_protection, change_icon and change_color, which go to the folder
        // menu's shared handler. The texts are passed as a function holding its own copy of
        // feedback, so they are looked up at the time of use.
        ViewFeedback feedback{self.data()};
        MenuContext context{.scope = s, .dialogs = host, .toasts = feedback.snackBar(), .view = self.data(),
                            .texts = [feedback]() -> const AppLocalizations & { return feedback.texts(); }};
        auto acting = MenuActions::handleFolderAction(context, *picked, folderId);
        co_await acting;
    }
}

QCoro::Task<bool> renameFolderFromChip(QPointer<AppScope> scope, QString folderId, QString newName)
{
    if (!scope)
        co_return false;
    auto update = FolderTreeScope::of(*scope).folderTreeProvider()->updateFolder(folderId, newName);
    const bool renamed = co_await update;
    // The grid's copies take the name only when the rename went through.
    if (renamed && scope)
        AssetActions::updateFolderNameAcrossUI(*scope, folderId, newName);
    // Stays true even if the scope went away during the wait and the grid's copies were skipped,
    // because the rename itself went through.
    co_return renamed;
}
