/*
 * Shows the library menu and turns the picked id into a library flow, and supplies the name, icon
 * and colour of the open library. bind() attaches the object to the library and settings
 * providers, using injected dependencies or those classBegin() takes from the shell. A press runs
 * open(), which gathers the known libraries and their open state, awaits the menu and passes the
 * id through parseLibraryMenuSelection() to LibraryActions; only the pack export is run from here.
 * m_lastPath is shared by these steps and keeps the last path that loaded, so the current library
 * is still known while its provider has no value.
 */
#include "app/shell/library_dropdown.h"

#include "app/shell/library_actions.h"
#include "core/library/library_utils.h"
#include "core/utils/user_errors.h"
#include "app/shell/shell.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/settings/general_settings.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/context_menu_manager.h"
#include "widgets/export_service.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "core/app_settings/app_settings_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

namespace {
QCoro::Task<std::optional<QString>> showContextMenu(QPointer<DialogHost> dialogs, LibraryDropdown::Menu menu)
{
    // With the dialogs gone the answer is the same as for no pick: no id, so nothing is started.
    if (!dialogs)
        co_return std::nullopt;
    QList<LibraryMenuEntry> entries;
    for (const QString &path : menu.knownPaths)
        entries.append({path, LibraryUtils::beautifyName(path)});
    co_return co_await ContextMenuManager::showLibraryMenu(*dialogs, menu.position, menu.currentPath, entries, menu.openPaths);
}

// The whole library as a pack: where to save it, then the engine writes it.
QCoro::Task<void> exportLibraryPack(QPointer<DialogHost> dialogs, QPointer<Localization> localization, QPointer<QuontaSnackBar> snackBar)
{
    // A copy: the language may change while the dialogs are open.
    const std::shared_ptr<const AppLocalizations> texts =
        localization ? localization->shared() : std::shared_ptr<const AppLocalizations>(&Localization::textsFor(nullptr), [](auto *) {});
    // The callback holds the shared pointer by value, so the texts live as long as the callback
    // does. The English fallback is not owned by that pointer, hence its empty deleter.
    ExportService::Context context{.dialogs = dialogs, .toasts = snackBar, .texts = [texts]() -> const AppLocalizations & { return *texts; }};
    auto exporting = ExportService::exportAsQuontaPack(context, {});
    co_await exporting;
}
} // namespace

// An id is a prefixed command, a fixed word or a bare path, and the order of the tests matters.
// "switch:/a/b" gives switchTo with "/a/b"; "create_x" gives createFromApp with "x".
LibraryMenuSelection parseLibraryMenuSelection(const QString &id, const std::optional<QString> &currentPath)
{
    using Kind = LibraryMenuSelection::Kind;
    static const QString switchPrefix = QStringLiteral("switch:"), forgetPrefix = QStringLiteral("forget:"),
                         createPrefix = QStringLiteral("create_");
    if (id == QLatin1String("export_library_pack"))
        return {Kind::exportPack, {}};
    if (id.startsWith(switchPrefix))
        return {Kind::switchTo, id.mid(switchPrefix.size())};
    if (id.startsWith(forgetPrefix))
        return {Kind::forget, id.mid(forgetPrefix.size())};
    // A bare path equal to the current library needs no switch. A "switch:" id was already taken
    // above, so it asks for a switch even when it names the current path.
    if (currentPath && id == *currentPath)
        return {Kind::nothing, {}};
    // Must come before the prefix test below, which would read "create_new" as an app id of "new".
    if (id == QLatin1String("create_new"))
        return {Kind::createNew, {}};
    if (id.startsWith(createPrefix))
        return {Kind::createFromApp, id.mid(createPrefix.size())};
    if (id == QLatin1String("open_existing"))
        return {Kind::openExisting, {}};
    // Whatever matched nothing above is taken as a path, so an unknown command id would end up as
    // a switch request.
    return {Kind::switchTo, id};
}

LibraryDropdown::LibraryDropdown(QObject *parent) : QObject(parent) {}

LibraryDropdown::LibraryDropdown(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies))
{
    bind();
}

void LibraryDropdown::classBegin()
{
    // Dependencies given to the constructor are already bound; going on would replace them with
    // the shell's and connect the signals a second time.
    if (m_bound)
        return;
    if (Shell *shell = Shell::of(this))
        m_deps = {.scope = shell->scope(),
                  .controller = shell->libraryController(),
                  .actions = shell->libraryActions(),
                  .dialogs = shell->dialogs(),
                  .localization = quonta::providedToQml<Localization>(qmlEngine(this)),
                  .snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)),
                  .showMenu = {}};
    // Runs without a shell too: the dependencies are then null, label() answers "No Library" and
    // open() returns at once.
    bind();
}

void LibraryDropdown::bind()
{
    m_bound = true;
    m_scope = m_deps.scope;
    m_controller = m_deps.controller;
    if (m_controller) {
        AsyncProviderBase *current = m_controller->currentLibraryProvider();
        connect(current, &AsyncProviderBase::stateChanged, this, [this] {
            // A state without a value leaves m_lastPath as it was.
            if (const QString *path = m_controller->currentLibraryProvider()->peek().valueOrNull())
                m_lastPath = *path;
            emit changed();
        });
        // Read for its effect, with the result dropped. The connection is made first so that a
        // change this read sets off reaches the handler.
        m_controller->currentLibraryProvider()->state();
    }
    if (m_scope) {
        SettingsScope &settings = SettingsScope::of(*m_scope);
        m_settings = settings.settingsProvider();
        connect(m_settings, &Settings::stateChanged, this, &LibraryDropdown::changed);
        // Loads the icon, its colour and the language into the cache for the open library.
        settings.librarySettingsPreloaderProvider()->state();
    }
}

QString LibraryDropdown::label() const
{
    if (!m_controller)
        return QStringLiteral("No Library");
    // Loading and error are ruled out before value() is read, since those states need not hold a
    // path.
    const auto &state = m_controller->currentLibraryProvider()->peek();
    if (state.isLoading())
        return QStringLiteral("Loading...");
    if (state.hasError())
        return QStringLiteral("Library");
    return LibraryUtils::beautifyName(state.value());
}

QString LibraryDropdown::iconId() const
{
    return m_settings ? m_settings->state().getSetting(QStringLiteral("library.icon")).value_or(QString()) : QString();
}

QColor LibraryDropdown::iconColor() const
{
    if (!m_settings)
        return {};
    const std::optional<QString> text = m_settings->state().getSetting(QStringLiteral("library.icon.color"));
    bool ok = false;
    // The text is a decimal ARGB number, read in 64 bits because an opaque colour exceeds a signed
    // 32-bit integer. 4294901760 is 0xFFFF0000, opaque red; the mask below brings the negative
    // form -65536 to the same colour.
    const qlonglong value = text ? text->trimmed().toLongLong(&ok) : 0;
    // Anything but a whole number draws in the theme's colour.
    return ok ? QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFF))) : QColor();
}

QCoro::Task<void> LibraryDropdown::open(QPointer<QObject> view, QPointF position)
{
    if (!m_scope)
        co_return;
    QPointer<LibraryDropdown> self(this);
    AsyncProvider<QStringList> *known = AppSettingsScope::of(*m_scope).knownLibrariesProvider();
    known->invalidate();
    QStringList paths;
    try {
        paths = co_await known->future();
    } catch (const std::exception &) {
        // A failed read still lets the menu open, just with no known libraries in it.
        paths.clear();
    }
    if (!self)
        co_return;
    // The remembered path is the fallback; a value the provider holds now takes its place.
    std::optional<QString> current = m_lastPath;
    if (m_controller)
        if (const QString *path = m_controller->currentLibraryProvider()->peek().valueOrNull())
            current = *path;

    LibraryActions *actions = m_deps.actions;
    std::vector<QCoro::Task<LibraryOpenState>> lookups;
    // The lookups are all requested before the first is awaited, so a slow one does not delay
    // asking for the others. lookups[i] belongs to paths[i], which the loop below relies on.
    if (actions)
        for (const QString &path : paths)
            lookups.push_back(actions->libraryOpenStateProvider().future(path));
    QSet<QString> openPaths;
    for (size_t i = 0; i < lookups.size(); ++i) {
        const LibraryOpenState state = co_await std::move(lookups[i]);
        if (state.isOpenElsewhere)
            openPaths.insert(paths.at(qsizetype(i)));
    }
    // The current library is marked open whatever its lookup said. With A, B and C known, A
    // current and B open elsewhere, openPaths ends up holding A and B.
    for (const QString &path : paths)
        if (sameLibraryPath(path, current))
            openPaths.insert(path);
    // Either may have gone during the lookups, and m_deps must not be touched once self is null.
    if (!self || !view)
        co_return;

    const Menu menu{position, current, paths, openPaths};
    std::optional<QString> picked;
    if (m_deps.showMenu)
        picked = co_await m_deps.showMenu(menu);
    else
        picked = co_await showContextMenu(m_deps.dialogs, menu);
    // The menu can stay up for long, so both are checked again; a pick is dropped once the
    // dropdown or the asking item is gone.
    if (picked && self && view)
        handleSelection(*picked, view);
}

void LibraryDropdown::handleSelection(const QString &id, QObject *view)
{
    // Without actions no pick has an effect, not even the pack export, which does not use them.
    LibraryActions *actions = m_deps.actions;
    if (!actions)
        return;
    std::optional<QString> current = m_lastPath;
    using Kind = LibraryMenuSelection::Kind;
    const LibraryMenuSelection selection = parseLibraryMenuSelection(id, current);
    switch (selection.kind) {
    case Kind::exportPack: exportLibraryPack(m_deps.dialogs, m_deps.localization, m_deps.snackBar); break;
    case Kind::switchTo: actions->switchLibrary(view, selection.argument); break;
    case Kind::forget: actions->forgetLibrary(view, selection.argument); break;
    case Kind::nothing: break;
    case Kind::createNew: actions->createNewLibrary(view); break;
    case Kind::createFromApp: actions->createFromApp(view, selection.argument); break;
    case Kind::openExisting: actions->openOtherLibrary(view); break;
    }
}
