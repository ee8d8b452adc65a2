/*
 * Builds the list of commands a window can offer and signals when that list may have changed.
 * build() reads the release switches, adds the navigation, settings and search commands that
 * apply, and ends with the media tools for the selected asset. Each command carries an action that
 * captures what it needs, so it can run after the list or the registry that made it is gone.
 * Navigation, settings and search put their visible step off through afterPalette(), while a media
 * tool is activated at once.
 */
#include "command_registry.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "core/workspace/desktop_workspace.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "routing/app_router.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Shared filler for the fixed commands; the texts are read as Latin-1, so the literals must stay
// within it. The icon gets its prefix here: "search_rounded" becomes "material:search_rounded".
// Fields not set here, such as enabled, keep the descriptor's defaults.
QuontaCommandDescriptor command(const char *id, const char *title, const char *category, const char *description,
                                const char *icon, QList<QString> keywords, std::optional<QString> shortcut,
                                QuontaCommandDescriptor::Action action)
{
    QuontaCommandDescriptor d;
    d.id = {QString::fromLatin1(id)};
    d.title = QString::fromLatin1(title);
    d.category = QString::fromLatin1(category);
    d.description = QString::fromLatin1(description);
    d.icon = QStringLiteral("material:") + QString::fromLatin1(icon);
    d.keywords = std::move(keywords);
    d.shortcut = std::move(shortcut);
    d.action = std::move(action);
    return d;
}

// The word that lets a tool be found by its category. A value outside the enumerators gives an
// empty string.
QString categoryKeyword(MediaToolCategory category)
{
    switch (category) {
    case MediaToolCategory::edit:
        return QStringLiteral("edit");
    case MediaToolCategory::annotate:
        return QStringLiteral("annotate");
    case MediaToolCategory::analyze:
        return QStringLiteral("analyze");
    case MediaToolCategory::create:
        return QStringLiteral("create");
    }
    return {};
}

// The immediate part of every command here is synchronous: the action hands back a finished task.
QCoro::Task<void> finished()
{
    // This statement is what makes the function a coroutine, so plain lambdas can return its task
    // without being coroutines themselves.
    co_return;
}

} // namespace

QuontaCommandRegistry::QuontaCommandRegistry(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Scope and router are required, and both connections below dereference the scope. The window
    // and the two functions may be left unset.
    Q_ASSERT(m_deps.scope && m_deps.router);
    // The selected asset decides which media tools are listed and whether they are enabled, so a
    // new selection calls for a rebuild.
    connect(SelectionScope::of(*m_deps.scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
            &QuontaCommandRegistry::changed);
    // Covers the switches' first load as well: entries left out while it ran can appear in the
    // rebuild that follows.
    connect(SettingsScope::of(*m_deps.scope).desktopReleaseFeatureVisibilityProvider(), &AsyncProviderBase::stateChanged, this,
            &QuontaCommandRegistry::changed);
}

void QuontaCommandRegistry::afterPalette(QQuickWindow *window, std::function<void()> step)
{
    // The window is also the connection's context object, so if it is destroyed before the next
    // frame the connection goes with it and the step does not run.
    if (!window)
        return;
    // frameSwapped comes from the render thread; queued, the step runs on the UI thread once.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, std::move(step),
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

QList<QuontaCommandDescriptor> QuontaCommandRegistry::build() const
{
    auto *visibility = SettingsScope::of(*m_deps.scope).desktopReleaseFeatureVisibilityProvider();
    // Must come before current(): reading is what starts the first load, and the flags below are
    // whatever is known right after it.
    visibility->read();
    const DesktopReleaseFeatureVisibility flags = visibility->current();
    // Actions stay in the palette's results and may run later than this call, so they hold guarded
    // pointers that turn null when the object is destroyed.
    const QPointer<AppRouter> router(m_deps.router);
    const QPointer<QQuickWindow> window(m_deps.window);

    // Held the same way; goTo's action skips the workspace change if the notifier is gone.
    const QPointer<DesktopWorkspaceNotifier> workspace(WorkspaceScope::of(*m_deps.scope).desktopWorkspaceProvider());

    // The workspace (when given) changes at once, the route once the palette's frame is gone.
    const auto goTo = [router, window, workspace](QString path, std::optional<DesktopWorkspace> now) -> QuontaCommandDescriptor::Action {
        // Building the list only creates this closure; nothing navigates until the command is run.
        // The path and the optional workspace are copied into it.
        return [router, window, workspace, path, now] {
            if (now && workspace)
                workspace->setState(*now);
            afterPalette(window, [router, path] {
                if (router)
                    router->go(path);
            });
            return finished();
        };
    };

    // The order of the appends is the order shown while the query is blank, because the search
    // then returns the list untouched.
    QList<QuontaCommandDescriptor> commands;
    // Not gated by a release switch, so the list has at least this entry even while the switches
    // are loading.
    commands.append(command("navigation.library.open", "Open Library", "Navigation", "Open the main Quonta library workspace.",
                            "photo_library_outlined", {QStringLiteral("home"), QStringLiteral("assets"), QStringLiteral("library")},
                            std::nullopt, goTo(AppRouter::kHome, DesktopWorkspace::library)));
    if (flags.showsCreate())
        commands.append(command("navigation.create.open", "Open Create", "Navigation", "Open the Create workspace.",
                                "dashboard_customize_outlined",
                                {QStringLiteral("create"), QStringLiteral("board"), QStringLiteral("canvas"), QStringLiteral("compose")},
                                std::nullopt, goTo(AppRouter::kCreate, DesktopWorkspace::create)));
    if (flags.showsAutomations())
        commands.append(command("navigation.automations.open", "Open Automations", "Navigation", "Open the Automations workspace.",
                                "auto_awesome_outlined",
                                {QStringLiteral("automation"), QStringLiteral("workflow"), QStringLiteral("actions")}, std::nullopt,
                                goTo(AppRouter::kAutomations, DesktopWorkspace::automations)));
    // No workspace is passed, so this command changes the route and leaves the current workspace
    // value as it was.
    if (flags.showsExtensions())
        commands.append(command("navigation.extensions.open", "Open Extensions", "Navigation", "Open the Extensions workspace.",
                                "extension_outlined",
                                {QStringLiteral("plugins"), QStringLiteral("extensions"), QStringLiteral("developer")}, std::nullopt,
                                goTo(AppRouter::kExtensions, std::nullopt)));
    if (m_deps.openSettings) {
        // A copy of the function, not a reference to m_deps: the palette may replace this registry
        // while the action is still waiting for its frame.
        const std::function<void(QString)> openSettings = m_deps.openSettings;
        commands.append(command("navigation.settings.open", "Open Settings", "Navigation", "Open Quonta preferences.", "settings_outlined",
                                {QStringLiteral("preferences"), QStringLiteral("configuration"), QStringLiteral("settings")},
                                QStringLiteral("Ctrl+,"), [openSettings, window] {
                                    // Over the window once the palette is gone.
                                    afterPalette(window, [openSettings] { openSettings(QStringLiteral("General")); });
                                    return finished();
                                }));
    }
    // Only the presence of the function is tested here. The field itself is looked up when the
    // command runs, so the entry is listed even if no field exists at that moment.
    if (m_deps.searchField) {
        const std::function<QQuickItem *()> searchField = m_deps.searchField;
        commands.append(command("assets.search", "Search Library", "Assets", "Focus the global asset search field.", "search_rounded",
                                {QStringLiteral("find"), QStringLiteral("filter"), QStringLiteral("asset search")},
                                QStringLiteral("Ctrl+F"), [searchField, window] {
                                    // The field is read now; it takes the focus once the palette is gone.
                                    QPointer<QQuickItem> field(searchField());
                                    // The field can be destroyed between the lookup and the frame;
                                    // the guarded pointer then reads null and the focus stays
                                    // where it is.
                                    afterPalette(window, [field] {
                                        if (field)
                                            field->forceActiveFocus(Qt::ShortcutFocusReason);
                                    });
                                    return finished();
                                }));
    }
    // Tools come last, after the fixed commands, and depend on the beta switch as well as on the
    // selection.
    commands.append(mediaToolCommands(flags.betaFeaturesEnabled));
    return commands;
}

QList<QuontaCommandDescriptor> QuontaCommandRegistry::mediaToolCommands(bool betaFeaturesEnabled) const
{
    // A reference into the provider's state, used only during this call. The action below copies
    // the asset's id instead of holding on to it.
    const std::optional<Asset> &selected = SelectionScope::of(*m_deps.scope).selectedAssetProvider()->state();
    // With a selection, the catalog is asked for the tools that fit the kind derived from its MIME
    // type; without one, for the exposed core tools, so the entry can still be shown as
    // unavailable.
    const QList<MediaToolDescriptor> tools =
        selected ? MediaToolCatalog::forAsset(betaFeaturesEnabled, mediaAssetKindFromMimeType(selected->mimeType))
                 : MediaToolCatalog::exposedCoreTools(betaFeaturesEnabled);
    const QPointer<AppScope> scope(m_deps.scope);
    QList<QuontaCommandDescriptor> out;
    for (const MediaToolDescriptor &tool : tools) {
        // Only the tools with a view of their own are offered; the others have nothing to run yet.
        if (tool.id != QLatin1String(MediaToolIds::regions))
            continue;
        // Filled by hand because the id, title and icon come from the tool as they are; command()
        // takes Latin-1 literals and would prefix the icon.
        QuontaCommandDescriptor d;
        d.id = tool.command.id;
        d.title = tool.command.title;
        d.category = QStringLiteral("Tools");
        d.description = tool.description;
        d.icon = tool.icon;
        d.keywords = tool.command.keywords;
        // Added to the tool's own keywords so that typing "media", "tool" or the category finds it
        // even when its title contains none of them.
        d.keywords << QStringLiteral("media") << QStringLiteral("tool") << categoryKeyword(tool.category);
        // Without a selection the tool is listed but disabled, with a reason for the row to show
        // and no action set.
        d.enabled = selected.has_value();
        if (!selected) {
            d.disabledReason = QStringLiteral("Select a compatible media asset first.");
        } else {
            const QString assetId = selected->id;
            // The action is tied to the asset selected when the list was built. A new selection
            // emits changed(), and the rebuilt list carries the new id. It does not wait for the
            // palette's frame, unlike the navigation commands.
            d.action = [scope, assetId, tool] {
                if (scope)
                    MediaToolSessionController::of(*scope).activate(assetId, tool);
                return finished();
            };
        }
        out.append(d);
    }
    return out;
}
