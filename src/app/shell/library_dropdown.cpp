#include "app/shell/library_dropdown.h"

#include "api/assets/export.h"
#include "app/shell/library_actions.h"
#include "app/shell/library_utils.h"
#include "app/shell/user_errors.h"
#include "app/shell/shell.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/settings/general_settings.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QDir>
#include <QFileInfo>

namespace {
LibraryDropdown::ShowMenu &showMenuHook()
{
    static LibraryDropdown::ShowMenu hook;
    return hook;
}

QCoro::Task<std::optional<QString>> showContextMenu(LibraryDropdown::Menu menu)
{
    QList<LibraryMenuEntry> entries;
    for (const QString &path : menu.knownPaths)
        entries.append({path, LibraryUtils::beautifyName(path)});
    co_return co_await ContextMenuManager::showLibraryMenu(menu.position, menu.currentPath, entries, menu.openPaths);
}

// The whole library as a pack: where to save it, then the engine writes it.
QCoro::Task<void> exportLibraryPack()
{
    const AppLocalizations &t = Localization::instance()->current();
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), t.libraryExportPackTitle());
    properties.insert(QStringLiteral("fileName"), QStringLiteral("library.quontapack"));
    const std::optional<QString> target = co_await choosePath(QStringLiteral("Quonta.App"), QStringLiteral("SaveFileDialog"), properties, false);
    if (!target)
        co_return;
    try {
        co_await exportAsQuontaPack({}, *target);
        QuontaSnackBar::show(t.libraryExportPackDone(), Theme::instance()->current());
    } catch (const std::exception &e) {
        QuontaSnackBar::show(t.libraryExportPackFailed() + userErrorMessage(e, "Pack export failed"), Theme::instance()->current());
    }
}
} // namespace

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
    if (currentPath && id == *currentPath)
        return {Kind::nothing, {}};
    if (id == QLatin1String("create_new"))
        return {Kind::createNew, {}};
    if (id.startsWith(createPrefix))
        return {Kind::createFromApp, id.mid(createPrefix.size())};
    if (id == QLatin1String("open_existing"))
        return {Kind::openExisting, {}};
    return {Kind::switchTo, id};
}

void LibraryDropdown::setShowMenu(ShowMenu show) { showMenuHook() = std::move(show); }

LibraryDropdown::LibraryDropdown(QObject *parent) : QObject(parent)
{
    bind();
}

void LibraryDropdown::bind()
{
    Shell *shell = Shell::instance();
    m_scope = shell ? shell->scope() : nullptr;
    m_controller = shell ? shell->libraryController() : nullptr;
    if (m_controller) {
        AsyncProviderBase *current = m_controller->currentLibraryProvider();
        connect(current, &AsyncProviderBase::stateChanged, this, [this] {
            if (const QString *path = m_controller->currentLibraryProvider()->peek().valueOrNull())
                m_lastPath = *path;
            emit changed();
        });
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
    const qlonglong value = text ? text->trimmed().toLongLong(&ok) : 0;
    // Anything but a whole number draws in the theme's colour.
    return ok ? QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFF))) : QColor();
}

QCoro::Task<void> LibraryDropdown::open(QPointer<QObject> view, QPointF position)
{
    if (!m_scope)
        co_return;
    QPointer<LibraryDropdown> self(this);
    AsyncProvider<QStringList> *known = m_scope->knownLibrariesProvider();
    known->invalidate();
    QStringList paths;
    try {
        paths = co_await known->future();
    } catch (const std::exception &) {
        paths.clear();
    }
    if (!self)
        co_return;
    std::optional<QString> current = m_lastPath;
    if (m_controller)
        if (const QString *path = m_controller->currentLibraryProvider()->peek().valueOrNull())
            current = *path;

    LibraryActions *actions = LibraryActions::instance();
    std::vector<QCoro::Task<LibraryOpenState>> lookups;
    if (actions)
        for (const QString &path : paths)
            lookups.push_back(actions->libraryOpenStateProvider().future(path));
    QSet<QString> openPaths;
    for (size_t i = 0; i < lookups.size(); ++i) {
        const LibraryOpenState state = co_await std::move(lookups[i]);
        if (state.isOpenElsewhere)
            openPaths.insert(paths.at(qsizetype(i)));
    }
    for (const QString &path : paths)
        if (sameLibraryPath(path, current))
            openPaths.insert(path);
    if (!self || !view)
        co_return;

    const Menu menu{position, current, paths, openPaths};
    std::optional<QString> picked;
    if (showMenuHook())
        picked = co_await showMenuHook()(menu);
    else
        picked = co_await showContextMenu(menu);
    if (picked && self && view)
        handleSelection(*picked, view);
}

void LibraryDropdown::handleSelection(const QString &id, QObject *view)
{
    LibraryActions *actions = LibraryActions::instance();
    if (!actions)
        return;
    std::optional<QString> current = m_lastPath;
    using Kind = LibraryMenuSelection::Kind;
    const LibraryMenuSelection selection = parseLibraryMenuSelection(id, current);
    switch (selection.kind) {
    case Kind::exportPack: exportLibraryPack(); break;
    case Kind::switchTo: actions->switchLibrary(view, selection.argument); break;
    case Kind::forget: actions->forgetLibrary(view, selection.argument); break;
    case Kind::nothing: break;
    case Kind::createNew: actions->createNewLibrary(view); break;
    case Kind::createFromApp: actions->createFromApp(view, selection.argument); break;
    case Kind::openExisting: actions->openOtherLibrary(view); break;
    }
}
