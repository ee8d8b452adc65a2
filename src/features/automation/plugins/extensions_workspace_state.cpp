/*
 * Keeps the list of installed plug-in packages, the inspector of the selected one and the actions
 * offered on them. load() fetches the records, and the card rows and the inspector are both
 * derived from them; the search text and the selection live in the scope's presentation notifier,
 * whose signals lead back to the rebuild methods. A user's action runs through act(), which asks,
 * calls the api, reloads and then announces the change to the other windows. The coroutines hold a
 * QPointer to this object and test it after waiting, because the object may be destroyed
 * meanwhile.
 */
#include "plugins/extensions_workspace_state.h"

#include "plugins/plugin_availability.h"

#include "api/plugins.h"
#include "automation_manager.h"
#include "core/providers/app_scope.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/workspace/desktop_workspace.h"
#include "features/asset_import/import_pack_service.h"
#include "features/context_menu/logic/menu_definitions.h"
#include "localization/localization.h"
#include "logic/automation_labels.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExtensions, "quonta.extensions")

namespace {

// 4 MiB, or 4194304 bytes. A package of exactly this size is still accepted.
constexpr qint64 kMaxPackageBytes = 4 * 1024 * 1024;

QString label(const AppLocalizations &texts, const QString &key, const QHash<QString, QString> &args = {})
{
    return automation::workspaceText(texts, key, args);
}

// Decides both the attention mark of a card and what filter 3 lets through. A package without a
// registry record is judged by its state alone.
bool needsAttention(const LocalPlugin &p)
{
    return p.terminal() || p.state == QLatin1String("superseded") || (p.registry && p.registry->availability == QLatin1String("unavailable"));
}

// A permission without wording of its own is shown by its raw id, so one the package asks for is
// not dropped from the lists the user decides on.
QString permissionText(const AppLocalizations &texts, const QString &permission)
{
    if (permission == QLatin1String("assets.readMetadata"))
        return label(texts, QStringLiteral("permissionRead"));
    if (permission == QLatin1String("assets.writeMetadata"))
        return label(texts, QStringLiteral("permissionWrite"));
    return permission;
}

// Both the table's values and the fallback are text keys, not finished text; whichever is chosen
// is localized here.
QString registryLine(const AppLocalizations &texts, const QHash<QString, QString> &keys, const QString &value, const QString &fallback)
{
    return label(texts, keys.value(value, fallback));
}

} // namespace

// A single capability lends the package its label. With none or several no one label fits, so the
// plug-in id stands in.
QString extensionTitle(const ExtensionPresentation &extension)
{
    return extension.capabilities.size() == 1 ? extension.capabilities.first().label : extension.plugin.pluginId;
}

// The first capability with a description speaks for the package; the general sentence appears
// only when they are all empty.
QString extensionDescription(const AppLocalizations &texts, const ExtensionPresentation &extension)
{
    for (const CapabilityPresentation &c : extension.capabilities)
        if (!c.description.isEmpty())
            return c.description;
    return label(texts, QStringLiteral("inspDefaultDescription"));
}

// The note always comes first, so the result holds at least one line.
QStringList ExtensionInspectorData::permissionLines() const
{
    QStringList out{permissionsNote};
    for (const QString &p : permissions)
        out.append(QStringLiteral("✓ ") + p);
    return out;
}

// Works from its arguments alone and touches no state, which lets rebuildInspector() build a whole
// new value and compare it with the one on show.
ExtensionInspectorData extensionInspectorData(const AppLocalizations &texts, const ExtensionPresentation &extension,
                                              const QList<AutomationRule> &rules, const QString &selectedCapability)
{
    const LocalPlugin &p = extension.plugin;
    ExtensionInspectorData d;
    d.shown = true;
    d.identity = extension.identity();
    d.title = extensionTitle(extension);
    d.publisherLine = p.publisherDisplayName + QStringLiteral(" • Version ") + p.packageVersion;
    d.iconDataUri = p.iconDataUri.value_or(QString());
    // One unavailable capability is enough to make the package unhealthy. For an empty capability
    // list all_of is true, so such a package is judged by its own flags only.
    d.healthy = p.enabled() && !p.terminal() && !p.approvalRequired &&
                std::all_of(extension.capabilities.cbegin(), extension.capabilities.cend(), [](const CapabilityPresentation &c) { return c.available; });
    // An enabled package that is not healthy shows the label of its state, for example when
    // approval is still required; a disabled one reads as turned off whatever its state is.
    d.banner = d.healthy ? label(texts, QStringLiteral("inspReady"))
               : p.enabled() ? pluginStateLabel(texts, p.state)
                             : label(texts, QStringLiteral("inspTurnedOff"));
    for (const CapabilityPresentation &c : extension.capabilities)
        d.capabilities.append(c.localized(texts));
    d.description = extensionDescription(texts, extension);
    for (const QString &permission : p.requestedPermissions)
        d.permissions.append(permissionText(texts, permission));
    if (d.permissions.isEmpty())
        d.permissions.append(label(texts, QStringLiteral("inspNoPermissions")));
    d.permissionsNote = label(texts, QStringLiteral("inspPermissionsSubtitle"));
    d.selectedCapability = selectedCapability;
    // Adds a line for each matching action, not for each rule: a rule with two actions bound to
    // the same capability appears twice. The match is on the capability's id, so the line can name
    // the capability as well as the rule. rulesUsing() differs, as it compares the package and
    // names a rule once.
    for (const AutomationRule &rule : rules)
        for (const RuleAction &action : rule.actions)
            if (const std::optional<QString> identity = actionPluginIdentity(action))
                for (const CapabilityPresentation &c : extension.capabilities)
                    if (c.id == *identity)
                        d.dependents.append(rule.name + QStringLiteral(" — ") + c.label);
    if (d.dependents.isEmpty())
        d.dependents.append(label(texts, QStringLiteral("inspNoDependents")));
    // Without a registry record nothing below can be told, so one line for the unknown state
    // replaces the whole section.
    if (!p.registry) {
        d.registry.append(label(texts, QStringLiteral("stateUnknown")));
    } else {
        const ExtensionRegistryState &r = *p.registry;
        // The tables turn stored values into text keys. Being static they are built once, on the
        // first call that gets here. A value absent from a table takes the fallback given to
        // registryLine(), so a newly introduced state reads as unknown until it is added here.
        static const QHash<QString, QString> installation{{QStringLiteral("enabled"), QStringLiteral("enabled")},
                                                          {QStringLiteral("installed_disabled"), QStringLiteral("installedDisabled")},
                                                          {QStringLiteral("quarantined"), QStringLiteral("stateQuarantined")},
                                                          {QStringLiteral("revoked"), QStringLiteral("stateRevoked")},
                                                          {QStringLiteral("superseded"), QStringLiteral("stateSuperseded")},
                                                          {QStringLiteral("removed"), QStringLiteral("stateRemoved")}};
        static const QHash<QString, QString> trust{{QStringLiteral("locally_trusted_developer"), QStringLiteral("trustLocal")},
                                                   {QStringLiteral("quonta_signed"), QStringLiteral("trustQuonta")},
                                                   {QStringLiteral("verified_publisher"), QStringLiteral("trustVerified")}};
        static const QHash<QString, QString> reasons{{QStringLiteral("extensionRegistryLegacyReview"), QStringLiteral("reasonLegacy")},
                                                     {QStringLiteral("extensionRegistryAvailable"), QStringLiteral("reasonAvailable")},
                                                     {QStringLiteral("extensionRegistryGrantRequired"), QStringLiteral("reasonGrant")},
                                                     {QStringLiteral("extensionRegistryReviewPackage"), QStringLiteral("reasonReview")},
                                                     {QStringLiteral("extensionRegistryRemoved"), QStringLiteral("stateRemoved")}};
        d.registry.append(label(texts, QStringLiteral("regDevice")));
        d.registry.append(label(texts, QStringLiteral("regState")) + QStringLiteral(": ") +
                          registryLine(texts, installation, r.installationState, QStringLiteral("stateUnknown")));
        // A missing trust value is looked up as an empty string, finds no entry and so gets the
        // same line as an unlisted one.
        d.registry.append(registryLine(texts, trust, r.trust.value_or(QString()), QStringLiteral("trustNone")));
        d.registry.append(registryLine(texts, reasons, r.reasonKey, QStringLiteral("stateUnknown")));
        // Whether the extension is active is asked only once a library is available; before that
        // the line asks for a library instead.
        d.registry.append(!r.libraryAvailable ? label(texts, QStringLiteral("regSelectLibrary"))
                          : r.libraryActive   ? label(texts, QStringLiteral("regActive"))
                                              : label(texts, QStringLiteral("regInactive")));
        d.registry.append(label(texts, QStringLiteral("regScope")));
        d.registry.append(label(texts, QStringLiteral("regDeclarations")));
        if (r.availability == QLatin1String("unavailable"))
            d.registry.append(label(texts, QStringLiteral("regUse")));
    }
    // Read by position: plug-in id, identity, provider id, package digest.
    d.technical = {p.pluginId, p.identity(), p.providerId, p.packageDigest};
    d.pluginId = p.pluginId;
    d.enabled = p.enabled();
    // A grant is offered only for a package that is off and not terminal. performOn() tests the
    // terminal part again, since a request can arrive there by another way.
    d.grantable = !p.enabled() && !p.terminal();
    return d;
}

// Each pair ties a role name to the field it reads. The last function returns the identity, so a
// row is known by its package and not by its position, which changes with the filter and the
// query.
ExtensionCardRows::ExtensionCardRows(QObject *parent)
    : ListModel<ExtensionCardRow>({{"identity", [](const ExtensionCardRow &r) { return QVariant(r.identity); }},
                                   {"title", [](const ExtensionCardRow &r) { return QVariant(r.title); }},
                                   {"pluginId", [](const ExtensionCardRow &r) { return QVariant(r.pluginId); }},
                                   {"subtitle", [](const ExtensionCardRow &r) { return QVariant(r.subtitle); }},
                                   {"description", [](const ExtensionCardRow &r) { return QVariant(r.description); }},
                                   {"stateLabel", [](const ExtensionCardRow &r) { return QVariant(r.stateLabel); }},
                                   {"enabled", [](const ExtensionCardRow &r) { return QVariant(r.enabled); }},
                                   {"attention", [](const ExtensionCardRow &r) { return QVariant(r.attention); }},
                                   {"capabilities", [](const ExtensionCardRow &r) { return QVariant::fromValue(r.capabilities); }},
                                   {"iconDataUri", [](const ExtensionCardRow &r) { return QVariant(r.iconDataUri); }}},
                                  [](const ExtensionCardRow &r) { return r.identity; }, parent)
{
}

// Only connects; nothing is read yet. The first load comes with the first scopeChanged, and a
// change announced before there is a scope is passed over.
ExtensionsWorkspaceState::ExtensionsWorkspaceState(QObject *parent) : MenuHost(parent), m_cards(new ExtensionCardRows(this))
{
    // Another window's change: this list is read again.
    connect(&PluginChanges::instance(), &PluginChanges::changed, this, [this](QObject *origin) {
        // changed() announces with this object as the origin, after its own reload. Without this
        // test each action here would read the list a second time.
        if (origin != this && m_scope)
            load();
    });
    connect(this, &MenuHost::scopeChanged, this, [this] {
        // The connections to the previous scope go first. Otherwise its notifier and rule manager
        // would keep rebuilding this view, and each change of scope would add another set.
        disconnect(m_queryConnection);
        for (const auto &c : std::as_const(m_selectionConnections))
            disconnect(c);
        m_selectionConnections.clear();
        if (AutomationWorkspacePresentationNotifier *p = presentation()) {
            // A new query changes which cards are shown, so the rows are rebuilt, and the
            // inspector with them. The selection signals below need the inspector alone.
            m_queryConnection = connect(p, &AutomationWorkspacePresentationNotifier::extensionQueryChanged, this,
                                        &ExtensionsWorkspaceState::rebuildRows);
            m_selectionConnections << connect(p, &AutomationWorkspacePresentationNotifier::selectedExtensionIdChanged, this,
                                              &ExtensionsWorkspaceState::rebuildInspector);
            m_selectionConnections << connect(p, &AutomationWorkspacePresentationNotifier::selectedCapabilityIdChanged, this,
                                              &ExtensionsWorkspaceState::rebuildInspector);
            // The inspector names the rules that use the extension.
            m_selectionConnections << connect(&AutomationManager::of(*m_scope), &AsyncProviderBase::stateChanged, this,
                                              &ExtensionsWorkspaceState::rebuildInspector);
            // The rules are asked for after stateChanged is connected, so their arrival rebuilds
            // the inspector, which itself only peeks at them.
            AutomationManager::of(*m_scope).read();
        }
        load();
    });
}

// Null while there is no scope, so callers test the result before using it.
AutomationWorkspacePresentationNotifier *ExtensionsWorkspaceState::presentation() const
{
    return m_scope ? WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider() : nullptr;
}

// Works on the records already held: changing the filter starts no new read.
void ExtensionsWorkspaceState::setFilter(int filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit filterChanged();
    rebuildRows();
}

// The name itself is not used to look up texts, which come from Localization. Its change is the
// occasion to build the rows and the inspector again, as they hold finished, localized strings.
void ExtensionsWorkspaceState::setLocaleName(const QString &name)
{
    if (m_localeName == name)
        return;
    m_localeName = name;
    emit localeNameChanged();
    rebuildRows();
}

// Reads the records again and publishes them with the error and loading states. Calls may overlap,
// for example when another window announces a change during a reload, and only the latest one may
// write its result.
QCoro::Task<void> ExtensionsWorkspaceState::load()
{
    QPointer<ExtensionsWorkspaceState> self(this);
    // Each call takes the next number. If calls 4 and 5 overlap, call 4 finds the counter at 5
    // when it resumes and drops its answer, even when that answer arrives last.
    const quint64 generation = ++m_generation;
    QString error;
    QList<LocalPlugin> records;
    try {
        auto listing = api::listLocalPlugins();
        records = LocalPlugin::decodeList(co_await listing);
    } catch (const std::exception &e) {
        qCWarning(lcExtensions).noquote() << "Reading the installed plug-ins failed:" << e.what();
        error = label(Localization::textsFor(this), QStringLiteral("extLoadFailed"));
    }
    // The pointer is tested first, because the counter can be read only while the object still
    // exists.
    if (!self || generation != self->m_generation)
        co_return;
    // A failed read empties the list, so cards from an earlier read do not stay beside the error
    // message.
    self->m_records = error.isEmpty() ? records : QList<LocalPlugin>{};
    if (self->m_errorText != error) {
        self->m_errorText = error;
        emit self->errorTextChanged();
    }
    // The flag is cleared here but not raised at the start of load(), so a reload leaves the
    // present cards in place without a loading state. Both this and the error must be settled
    // before rebuildRows(), which reads them to choose the empty text.
    if (self->m_loading) {
        self->m_loading = false;
        emit self->loadingChanged();
    }
    self->rebuildRows();
}

// Derives the cards from the held records, the filter and the query, then refreshes the inspector
// and the empty text. It reads nothing from the api, so it can run on each keystroke of the
// search.
void ExtensionsWorkspaceState::rebuildRows()
{
    const AppLocalizations &texts = Localization::textsFor(this);
    const QString query = presentation() ? presentation()->extensionQuery().trimmed().toLower() : QString();
    QList<ExtensionCardRow> rows;
    for (const ExtensionPresentation &e : ExtensionPresentation::group(m_records)) {
        const LocalPlugin &p = e.plugin;
        // Removed packages get no card under any filter, and rebuildInspector() leaves them out in
        // the same way.
        if (p.state == QLatin1String("removed"))
            continue;
        // Filter 0 shows all, 1 the enabled, 2 the installed but disabled, 3 those needing
        // attention. Any other number matches nothing and leaves the list empty.
        const bool shown = m_filter == 0 || (m_filter == 1 && p.enabled()) ||
                           (m_filter == 2 && p.state == QLatin1String("installed_disabled")) || (m_filter == 3 && needsAttention(p));
        if (!shown)
            continue;
        if (!query.isEmpty()) {
            // The package's own words, then each capability's.
            QStringList words{p.pluginId, p.publisherDisplayName, p.packageVersion, p.state};
            for (const CapabilityPresentation &c : e.capabilities)
                words << c.label << c.description << c.publisher;
            // The query is one piece of text, not separate words, and both sides are lower case.
            // As the fields are joined by spaces, it may run across neighbours: "tools 1.2" finds
            // publisher "My Tools" with version "1.2.0", while "1.2 tools" does not.
            if (!words.join(QLatin1Char(' ')).toLower().contains(query))
                continue;
        }
        ExtensionCardRow row;
        row.identity = p.identity();
        row.title = extensionTitle(e);
        row.pluginId = p.pluginId;
        row.subtitle = p.publisherDisplayName + QStringLiteral(" • Version ") + p.packageVersion;
        row.description = extensionDescription(texts, e);
        row.stateLabel = pluginStateLabel(texts, p.state);
        row.enabled = p.enabled();
        row.attention = needsAttention(p);
        for (const CapabilityPresentation &c : e.capabilities)
            row.capabilities.append(c.localized(texts));
        row.iconDataUri = p.iconDataUri.value_or(QString());
        rows.append(std::move(row));
    }
    m_cards->updateInPlace(rows);
    // The inspector searches the records and not the rows, so the selected package stays on show
    // even when the filter or the query hides its card.
    rebuildInspector();
    // Given only when reading has ended without an error; while loading or after a failure an
    // empty list has another cause, and "no match" would mislead.
    const QString empty = rows.isEmpty() && !m_loading && m_errorText.isEmpty() ? label(texts, QStringLiteral("extNoMatch")) : QString();
    if (m_emptyText != empty) {
        m_emptyText = empty;
        emit emptyTextChanged();
    }
}

// The selection is kept by the notifier, not here. Its change signal brings it back to
// rebuildInspector().
void ExtensionsWorkspaceState::select(const QString &identity)
{
    if (AutomationWorkspacePresentationNotifier *p = presentation())
        p->selectExtension(identity);
}

// Stores the selection, then opens the details of the first capability with this id. Without a
// dialog host, or for an id not among the records, only the selection takes effect.
void ExtensionsWorkspaceState::selectCapability(const QString &capabilityId)
{
    if (AutomationWorkspacePresentationNotifier *p = presentation())
        p->selectCapability(capabilityId);
    if (!m_dialogs)
        return;
    for (const ExtensionPresentation &e : ExtensionPresentation::group(m_records))
        for (const CapabilityPresentation &c : e.capabilities)
            if (c.id == capabilityId) {
                const AppLocalizations &texts = Localization::textsFor(this);
                QVariantMap properties;
                properties.insert(QStringLiteral("label"), c.label);
                properties.insert(QStringLiteral("description"), c.description);
                properties.insert(QStringLiteral("available"), c.available);
                // The state or reason as it stands, as the details show it.
                properties.insert(QStringLiteral("reason"),
                                  c.unavailableReason.value_or(texts.select(QStringLiteral("automationEditorLabel"), QStringLiteral("notConnected"))));
                properties.insert(QStringLiteral("publisher"), c.publisher);
                properties.insert(QStringLiteral("capabilityKind"), c.capabilityKind);
                properties.insert(QStringLiteral("risk"), c.risk);
                properties.insert(QStringLiteral("dryRun"), c.dryRun);
                properties.insert(QStringLiteral("approvalRequired"), c.approvalRequired);
                properties.insert(QStringLiteral("accent"), capabilityAccent(c.id, QColor(0x67, 0x50, 0xA4)));
                // Nothing waits for an answer: the dialog only informs.
                m_dialogs->show(QStringLiteral("Quonta.AutomationWorkspace"), QStringLiteral("CapabilityDetailsDialog"), properties);
                return;
            }
}

// A supplied copyText function takes the place of the system clipboard.
void ExtensionsWorkspaceState::copy(const QString &text)
{
    if (m_deps.copyText)
        m_deps.copyText(text);
    else if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// Starts the coroutine and lets go of its task. A QCoro task begins at once and runs on without
// its handle, so the caller gets no result or failure.
void ExtensionsWorkspaceState::perform(const QString &identity, const QString &what) { performOn(identity, what); }

// The strings are taken by value, because a reference to the caller's could dangle once the
// coroutine is suspended. An identity that is no longer among the records does nothing.
QCoro::Task<void> ExtensionsWorkspaceState::performOn(QString identity, QString what)
{
    const QList<LocalPlugin> records = package(identity);
    if (records.isEmpty())
        co_return;
    // Terminal packages are offered neither a grant nor an enable.
    if (what == QLatin1String("permissions") && records.first().terminal())
        co_return;
    auto acting = act(what, records.first());
    co_await acting;
}

// Starts from an empty value, so clearing the selection, or losing the selected package in a
// reload, also clears the inspector.
void ExtensionsWorkspaceState::rebuildInspector()
{
    ExtensionInspectorData data;
    AutomationWorkspacePresentationNotifier *p = presentation();
    const QString selected = p ? p->selectedExtensionId() : QString();
    if (!selected.isEmpty()) {
        for (const ExtensionPresentation &e : ExtensionPresentation::group(m_records)) {
            if (e.identity() != selected || e.plugin.state == QLatin1String("removed"))
                continue;
            // Until the rules have a value the inspector is built with an empty list; stateChanged
            // rebuilds it when they come.
            const AsyncValue<QList<AutomationRule>> *rules = m_scope ? &AutomationManager::of(*m_scope).peek() : nullptr;
            data = extensionInspectorData(Localization::textsFor(this), e, rules && rules->hasValue() ? rules->value() : QList<AutomationRule>{},
                                          p->selectedCapabilityId());
        }
    }
    // The whole value is compared, so a change of the rules or a reload that alters nothing shown
    // here sends no signal.
    if (!(m_inspector == data)) {
        m_inspector = data;
        emit inspectorChanged();
    }
}

// Returns copies, which stay valid when a reload replaces the records while a coroutine is
// suspended.
QList<LocalPlugin> ExtensionsWorkspaceState::package(const QString &identity) const
{
    QList<LocalPlugin> out;
    for (const LocalPlugin &p : m_records)
        if (p.identity() == identity)
            out.append(p);
    return out;
}

// Id, version and digest must all agree, so a rule bound to another version of the same plug-in is
// not counted. An empty result means either that no rule uses the package or that the rules have
// not been read.
QStringList ExtensionsWorkspaceState::rulesUsing(const LocalPlugin &package) const
{
    QStringList names;
    if (!m_scope)
        return names;
    const AsyncValue<QList<AutomationRule>> &rules = AutomationManager::of(*m_scope).peek();
    if (!rules.hasValue())
        return names;
    for (const AutomationRule &rule : rules.value())
        for (const RuleAction &a : rule.actions)
            if (const auto *c = a.as<RuleAction_InvokeInstalledCapability>();
                c && c->pluginId == package.pluginId && c->packageVersion == package.packageVersion && c->packageDigest == package.packageDigest) {
                names.append(rule.name);
                // One matching action is enough; going on would name the same rule again.
                break;
            }
    return names;
}

// Shows the package's menu at the position and carries out the choice. The caller receives the
// picked entry whether or not it was then confirmed, and nothing when the menu could not be shown.
QCoro::Task<std::optional<QString>> ExtensionsWorkspaceState::extensionMenu(QString identity, QPointF position)
{
    QPointer<ExtensionsWorkspaceState> self(this);
    const QList<LocalPlugin> records = package(identity);
    if (records.isEmpty() || !m_dialogs)
        co_return std::nullopt;
    // Selected before the menu opens, so the inspector shows the package the menu is about.
    if (AutomationWorkspacePresentationNotifier *p = presentation())
        p->selectExtension(identity);
    // Copied, since the records may be replaced while the menu is open.
    const LocalPlugin first = records.first();
    const MenuContext c = hostContext();
    const QList<ContextMenuItem> items = MenuDefinitions::extensionMenu(
        c.texts(), first.state != QLatin1String("removed"), first.enabled(), first.terminal() || first.state == QLatin1String("superseded"));
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    // Either this object or its host may have gone while the menu was open. The choice is still
    // returned, but not acted on.
    if (!picked || !self || !c.mounted())
        co_return picked;
    auto acting = self->act(*picked, first);
    co_await acting;
    co_return picked;
}

// Carries out one named action: ask where needed, call the api, reload, announce. A name it does
// not know leaves `confirmed` false and ends before any call. The record is passed by value so
// that the digest and version asked about are the ones acted on, even if the list is reloaded
// meanwhile.
QCoro::Task<void> ExtensionsWorkspaceState::act(QString what, LocalPlugin first)
{
    QPointer<ExtensionsWorkspaceState> self(this);
    const MenuContext c = hostContext();
    const AppLocalizations &texts = c.texts();
    if (what == QLatin1String("copy_id")) {
        copy(first.identity());
        co_return;
    }
    const QString name = first.displayName.isEmpty() ? first.pluginId : first.displayName;
    // Gathered before asking, so the question to disable or remove can name the rules affected:
    // with "A" and "B" the text ends in "A, B" after a blank line. The permission question does
    // not use it.
    const QStringList rules = rulesUsing(first);
    const QString usedBy = rules.isEmpty() ? QString() : QStringLiteral("\n\n") + label(texts, QStringLiteral("usedBy"), {{QStringLiteral("rules"), rules.join(QStringLiteral(", "))}});
    bool confirmed = false;
    if (what == QLatin1String("permissions")) {
        // Every permission is listed before any is granted.
        QStringList lines;
        for (const QString &p : first.requestedPermissions)
            lines.append(QStringLiteral("• ") + permissionText(texts, p));
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), label(texts, QStringLiteral("reviewPermissions")));
        properties.insert(QStringLiteral("message"), name + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
        properties.insert(QStringLiteral("confirmLabel"), label(texts, QStringLiteral("grantEnable")));
        properties.insert(QStringLiteral("cancelLabel"), label(texts, QStringLiteral("cancel")));
        properties.insert(QStringLiteral("isDestructive"), false);
        auto ask = c.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        // Only a true boolean is consent; an answer of any other type counts as no.
        confirmed = answer.typeId() == QMetaType::Bool && answer.toBool();
    } else if (what == QLatin1String("deny")) {
        // Denial only takes permissions away: nothing to confirm.
        confirmed = true;
    } else if (what == QLatin1String("toggle") || what == QLatin1String("remove")) {
        // Toggling here always means disabling, hence the wording. Enabling goes through
        // "permissions", where the grant is asked for first.
        const QString key = what == QLatin1String("toggle") ? QStringLiteral("disable") : QStringLiteral("remove");
        auto ask = confirmDestructive(c, label(texts, key), name + usedBy, label(texts, key));
        confirmed = co_await ask;
    }
    if (!confirmed)
        co_return;
    try {
        if (what == QLatin1String("permissions")) {
            // The grant must succeed before enabling is tried, as an exception skips the second
            // call. If enabling itself fails, nothing here takes the grant back.
            auto granting = api::grantLocalPluginPermissions({.packageDigest = first.packageDigest, .packageVersion = first.packageVersion, .pluginId = first.pluginId});
            co_await granting;
            auto enabling = api::setLocalPluginEnabled({.enabled = true, .packageDigest = first.packageDigest, .packageVersion = first.packageVersion, .pluginId = first.pluginId});
            co_await enabling;
        } else if (what == QLatin1String("deny")) {
            auto denying = api::denyLocalPluginPermissions({.packageDigest = first.packageDigest, .packageVersion = first.packageVersion, .pluginId = first.pluginId});
            co_await denying;
        } else if (what == QLatin1String("toggle")) {
            auto disabling = api::setLocalPluginEnabled({.enabled = false, .packageDigest = first.packageDigest, .packageVersion = first.packageVersion, .pluginId = first.pluginId});
            co_await disabling;
        } else {
            // Only "remove" can get here: the other confirmed names have branches above, and
            // unknown ones have returned.
            auto removing = api::removeLocalPlugin({.packageDigest = first.packageDigest, .packageVersion = first.packageVersion, .pluginId = first.pluginId});
            co_await removing;
        }
    } catch (const std::exception &e) {
        // A failure is reported but does not end the action. The reload below still runs, because
        // the first of two calls may already have taken effect.
        c.toast(label(texts, QStringLiteral("extActionFailed"), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
    }
    if (!self)
        co_return;
    // Every change is read again at once.
    auto reloading = self->load();
    co_await reloading;
    // The announcement waits for this window's own reload and is made after a failed call too, for
    // the same reason.
    if (self)
        self->changed();
}

// Passes itself as the origin so that its own handler skips the announcement. Without a scope
// neither the announcement nor the health refresh is made.
void ExtensionsWorkspaceState::changed()
{
    if (!m_scope)
        return;
    // What the rule editor, the cards and the flow know of plug-ins in every window, and rule
    // health with them: rules may have lost or won a capability.
    PluginChanges::instance().announce(this);
    AutomationHealthRevision::of(*m_scope).refresh();
}

// Takes a package file from choice to installation: read, review, ask, install, reload. True means
// the install call went through; a cancelled choice, an unreadable or too large file, a refusal
// and a failure all give false.
QCoro::Task<bool> ExtensionsWorkspaceState::installPackage()
{
    QPointer<ExtensionsWorkspaceState> self(this);
    const MenuContext c = hostContext();
    if (!c.dialogs)
        co_return false;
    const AppLocalizations &texts = c.texts();
    std::optional<QString> path;
    // A supplied chooser replaces the file dialog; either way no path means the user backed out,
    // and that ends without a message.
    if (m_deps.choosePackage) {
        auto choosing = m_deps.choosePackage();
        path = co_await choosing;
    } else {
        auto choosing = chooseImportFile(c.dialogs, label(texts, QStringLiteral("packageFilter")));
        path = co_await choosing;
    }
    if (!path || !self)
        co_return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        c.toast(label(texts, QStringLiteral("packageUnreadable"), {{QStringLiteral("error"), file.errorString()}}));
        co_return false;
    }
    // Read within the bound, so a huge file is never taken in whole.
    const QByteArray bytes = file.read(kMaxPackageBytes + 1);
    // The one byte beyond the limit tells the cases apart: a file of 4194304 bytes yields that
    // many and passes, while any larger one yields 4194305 and is refused.
    if (bytes.size() > kMaxPackageBytes) {
        c.toast(label(texts, QStringLiteral("packageTooLarge")));
        co_return false;
    }
    try {
        // The review and the installation work on the same bytes in memory. The file is not read
        // again, so a change on disk while the dialog is open cannot alter what gets installed.
        auto reviewing = api::reviewLocalPluginPackage(bytes);
        const PluginReview review = PluginReview::decode(co_await reviewing);
        // Checked before the dialog is built, as the window may have closed during the review.
        if (!self || !c.mounted())
            co_return false;
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), review.displayName.isEmpty() ? review.pluginId : review.displayName);
        properties.insert(QStringLiteral("description"), review.description);
        properties.insert(QStringLiteral("publisherLine"), review.publisherDisplayName + QStringLiteral(" • Version ") + review.packageVersion);
        properties.insert(QStringLiteral("risk"), review.risk);
        properties.insert(QStringLiteral("iconDataUri"), review.iconDataUri.value_or(QString()));
        // Two lists in step: the same index gives a permission's wording and its raw id.
        QStringList permissions, permissionIds;
        for (const QString &p : review.requestedPermissions) {
            permissions.append(permissionText(texts, p));
            permissionIds.append(p);
        }
        properties.insert(QStringLiteral("permissions"), permissions);
        properties.insert(QStringLiteral("permissionIds"), permissionIds);
        properties.insert(QStringLiteral("reasons"), review.reasons);
        properties.insert(QStringLiteral("canInstall"), review.canInstall());
        // Read by position: plug-in id, shortened signing key id, shortened digest, trust class,
        // display name.
        properties.insert(QStringLiteral("technical"), QStringList{review.pluginId, shortenedIdentifier(review.signingKeyId),
                                                                   shortenedIdentifier(review.packageDigest), review.trustClass, review.displayName});
        auto ask = c.dialogs->show(QStringLiteral("Quonta.AutomationWorkspace"), QStringLiteral("PluginInstallReviewDialog"), properties);
        const QVariant answer = co_await ask;
        // The dialog is told whether installing is possible, but its answer alone is not enough:
        // the review's own verdict is tested again before the call.
        if (answer.typeId() != QMetaType::Bool || !answer.toBool() || !review.canInstall())
            co_return false;
        auto installing = api::installLocalPluginPackage(bytes);
        co_await installing;
    } catch (const std::exception &e) {
        c.toast(label(texts, QStringLiteral("extActionFailed"), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
        co_return false;
    }
    // The package is installed by now, so the result is true even if this object has gone; only
    // the reload and the announcement are left out.
    if (!self)
        co_return true;
    auto reloading = self->load();
    co_await reloading;
    if (self)
        self->changed();
    co_return true;
}
