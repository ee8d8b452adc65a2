// The extensions workspace over the real engine, a temporary data folder and library, and a
// package signed here by a key the data folder trusts: the install through the chosen file and
// its review (a rejected package cannot be installed), the cards and their chips, a card's menu
// (permissions reviewed before they are granted, disable and removal confirmed), what may run
// now read again after each change, and the records decoded strictly and presented.
#include "api/assets/read.h"
#include "api/automations.h"
#include "api/plugin_actions.h"
#include "api/plugins.h"
#include "features/automation/automation_run.h"
#include "localization/app_localizations.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/workspace/desktop_workspace.h"
#include "features/automation/plugins/extensions_workspace_state.h"
#include "features/automation/plugins/plugin_availability.h"
#include "features/automation/plugins/plugin_records.h"
#include "support/signed_plugins.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QSignalSpy>
#include <QTest>


// Scripts a person's way through the extensions workspace: each test queues the answers its
// dialogs will get, calls ExtensionsWorkspaceState, then compares the cards, the records and the
// dialogs that were recorded. The slots run in the order they are declared and share one engine,
// library, scope and workspace, so what one test leaves installed is still there for the next. The
// tests that install therefore use different package versions and look their own one up by
// version. The later, table-driven tests need none of that state: they pass JSON or hand-built
// values straight to the decoding and presentation functions.
class ExtensionsWorkspaceTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Holds the package files that package() writes; the folder goes away with the test object.
    QTemporaryDir m_files;
    // Created only once a library is open, since it is built from the data path that m_libraries
    // reports.
    std::unique_ptr<quonta_test::SignedPlugins> m_plugins;
    // Declared ahead of the dialogs, the toasts and the state on purpose. The state is given raw
    // pointers to all three, and members are destroyed in reverse order, so it goes before
    // anything it points to.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;
    std::unique_ptr<ExtensionsWorkspaceState> m_state;
    // Answers for the coming dialogs, taken from the front, one per dialog. A menu counts as a
    // dialog too, so a menu choice that then asks for confirmation needs two entries.
    QList<QVariant> m_answers;
    // The type of each dialog asked for, in order. An empty list shows that a call asked nothing.
    QStringList m_asked;
    // The properties of each dialog, appended together with its type in m_asked, so the last entry
    // belongs to the latest dialog.
    QList<QVariantMap> m_shown;
    // The path the file chooser will return. It is read when the chooser is called, so it must be
    // set before installPackage(); init() does not reset it.
    QString m_chosen;

    // Writes the manifest as a package and returns its path. The name is built from the version
    // and the signing flag, for example "3.0.0-1.quonta-plugin" when signed and
    // "3.0.0-0.quonta-plugin" when not, so both forms of one version can lie side by side.
    QString package(const QJsonObject &m, bool sign = true)
    {
        return m_plugins->write(m_files.filePath(QStringLiteral("%1-%2.quonta-plugin").arg(m.value("version").toString()).arg(sign)), m, sign);
    }
    // Peeks at what the provider holds at this moment. While it holds no value the result is an
    // empty set, so a caller expecting a change has to poll this rather than call it once.
    QSet<QString> eligibleNow() const
    {
        const QSet<QString> *set = PluginAvailability::of(*m_scope).eligiblePluginIdentitiesProvider()->peek().valueOrNull();
        return set ? *set : QSet<QString>{};
    }
    // Looks the capability up in the shared record map, not in the workspace's own list. A key
    // that is absent gives the state of a default record instead of failing.
    QString installedState(const QString &capability) const
    {
        return pluginRecordsOrEmpty(*PluginAvailability::of(*m_scope).allPluginRecordsProvider()).value(capability).state;
    }
    // Returns one entry per matching record instead of a single state. Comparing with a
    // one-element list therefore proves two things at once: the state, and that exactly one record
    // carries this identity.
    QStringList states(const QString &identity) const
    {
        QStringList out;
        for (const LocalPlugin &p : m_state->records())
            if (p.identity() == identity)
                out.append(p.state);
        return out;
    }

private slots:
    // Runs once, before all tests. The order matters: the engine starts, a library is opened, the
    // signing helper is built on its data path, and only then are the dialogs, toasts and scope
    // made and handed to the workspace.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Extensions"));
        m_plugins = std::make_unique<quonta_test::SignedPlugins>(m_libraries.appDataPath());
        QVERIFY(m_plugins->ready());
        // Stands in for the real dialogs: it notes the type and properties, then hands out the
        // next queued answer. With no answer left it still replies, with an invalid QVariant, so
        // an unexpected dialog does not wait for a person.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                m_asked.append(type);
                m_shown.append(properties);
                return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
            },
            .preferences = {}});
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
        m_scope = std::make_unique<AppScope>();
        m_state = std::make_unique<ExtensionsWorkspaceState>();
        // The chooser finishes at once with m_chosen. No copy function is supplied, and no test
        // picks the menu's copy_id entry.
        m_state->setDependencies({.choosePackage = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(m_chosen); },
                                  .copyText = {}});
        m_state->setDialogs(m_dialogs.get());
        m_state->setToasts(m_toasts.get());
        m_state->setScope(m_scope.get());
        // The first load runs on after setScope() returns; the tests count cards straight away, so
        // it has to be over before the first of them starts.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 10000);
        // The helpers above only look at what these providers already hold, so both are read once
        // here to get them going.
        PluginAvailability::of(*m_scope).eligiblePluginIdentitiesProvider()->read();
        PluginAvailability::of(*m_scope).allPluginRecordsProvider()->read();
    }

    // Qt Test calls this before each test function and before each row of a table-driven one, so
    // answers or recordings left over from one test cannot shift those of the next.
    void init()
    {
        m_answers.clear();
        m_asked.clear();
        m_shown.clear();
    }

    // Expects an empty workspace, so it has to stay ahead of the tests that install something.
    void aRejectedPackageIsShownButNeverInstalled()
    {
        m_chosen = package(quonta_test::SignedPlugins::skyManifest(), false);
        // The dialog answers yes even though the package is unsigned. The install must still come
        // back false, which shows that the refusal does not depend on the dialog withholding its
        // button.
        m_answers = {true};
        QVERIFY(!quonta::waitFor(m_state->installPackage()));
        QCOMPARE(m_asked, QStringList{QStringLiteral("PluginInstallReviewDialog")});
        QCOMPARE(m_shown.first().value("canInstall").toBool(), false);
        QVERIFY(m_shown.first().value("reasons").toStringList().join(' ').contains(QStringLiteral("not signed")));
        QCOMPARE(m_state->cards()->count(), 0);
        QCOMPARE(m_state->emptyText(), QStringLiteral("No extensions match this view."));
    }

    // One long walk in which each step starts from the state the previous one left: installed,
    // disabled, granted, denied, granted again, removed. Two keys are used throughout: identity
    // names the package and is what cards and actions take, while capability names one
    // contribution inside it and is what the providers are keyed by.
    void aPackageIsInstalledThroughItsReviewThenDisabledAndRemoved()
    {
        m_chosen = package(quonta_test::SignedPlugins::skyManifest());
        // Cancelled at the review: nothing installed.
        m_answers = {false};
        QVERIFY(!quonta::waitFor(m_state->installPackage()));
        QCOMPARE(m_state->cards()->count(), 0);
        m_answers = {true};
        QVERIFY(quonta::waitFor(m_state->installPackage()));
        // The cancelled attempt recorded a review as well, so the accepted one is the last entry,
        // not the first.
        const QVariantMap review = m_shown.last();
        QCOMPARE(review.value("title").toString(), QStringLiteral("Sky tagger"));
        QCOMPARE(review.value("permissions").toStringList(),
                 (QStringList{"Read asset titles, descriptions, MIME types, and tags", "Add the plugin's proposed tag to assets"}));
        QVERIFY(review.value("canInstall").toBool());
        QCOMPARE(m_state->cards()->count(), 1);
        const ExtensionCardRow card = m_state->cards()->items().first();
        QCOMPARE(card.stateLabel, QStringLiteral("Enabled"));
        const QString identity = card.identity;
        const QString capability = m_state->records().first().capabilityIdentity();
        // The workspace's own cards are compared as soon as the install returns, but the providers
        // are read again on their own time, hence the polling with a limit of ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(eligibleNow().contains(capability), 10000);
        QCOMPARE(installedState(capability), QStringLiteral("enabled"));
        // Its inspector: ready, what it asks for, nothing using it yet, its device installation.
        m_state->select(identity);
        ExtensionInspectorData inspector = m_state->inspector();
        QVERIFY(inspector.shown);
        QCOMPARE(inspector.title, QStringLiteral("Sky tagger"));
        QCOMPARE(inspector.banner, QStringLiteral("Ready to use"));
        QCOMPARE(inspector.permissions, (QStringList{"Read asset titles, descriptions, MIME types, and tags", "Add the plugin's proposed tag to assets"}));
        QCOMPARE(inspector.dependents, QStringList{QStringLiteral("No automation currently depends on this extension.")});
        QVERIFY(inspector.registry.contains(QStringLiteral("Signed by a trusted local developer key")));
        QVERIFY(inspector.registry.contains(QStringLiteral("Verified package and permissions are available")));
        QVERIFY(inspector.enabled);
        QVERIFY(!inspector.grantable);

        // The chips narrow the cards by state.
        m_state->setFilter(2);
        QCOMPARE(m_state->cards()->count(), 0);
        m_state->setFilter(1);
        QCOMPARE(m_state->cards()->count(), 1);
        m_state->setFilter(0);

        // Disable: confirmed first; the menu then offers the permissions' review, never a grant.
        m_answers = {QStringLiteral("toggle"), true};
        quonta::waitFor(m_state->extensionMenu(identity, QPointF(5, 5)));
        QCOMPARE(states(identity), QStringList{QStringLiteral("installed_disabled")});
        QCOMPARE(m_state->cards()->items().first().stateLabel, QStringLiteral("Installed, disabled"));
        // Installed but not eligible: in the records, out of what may run.
        QTRY_VERIFY_WITH_TIMEOUT(!eligibleNow().contains(capability), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(installedState(capability), QStringLiteral("installed_disabled"), 10000);
        // The permissions are opened from the menu and then declined, so the state compared below
        // must still be installed_disabled.
        m_answers = {QStringLiteral("permissions"), false};
        quonta::waitFor(m_state->extensionMenu(identity, QPointF(5, 5)));
        QStringList ids;
        // The review was recorded last, so the menu that led to it is the entry before, at size
        // minus two. With the extension turned off, the menu has no toggle entry.
        for (const QVariant &row : m_shown.at(m_shown.size() - 2).value("items").toList())
            ids.append(row.toMap().value("id").toString());
        QCOMPARE(ids, (QStringList{"permissions", "copy_id", "remove"}));
        QVERIFY(m_shown.last().value("message").toString().contains(QStringLiteral("• Add the plugin's proposed tag to assets")));
        QCOMPARE(states(identity), QStringList{QStringLiteral("installed_disabled")});
        QCOMPARE(m_state->inspector().banner, QStringLiteral("Installed, but turned off"));
        QVERIFY(m_state->inspector().registry.contains(QStringLiteral("Review and grant permissions to use this Extension.")));
        QVERIFY(m_state->inspector().grantable);
        // The inspector's review lists the permissions before the grant.
        m_answers = {true};
        // performOn() goes straight to the action without showing the menu, so a single answer,
        // the one for the review, is enough.
        quonta::waitFor(m_state->performOn(identity, QStringLiteral("permissions")));
        QVERIFY(m_shown.last().value("message").toString().contains(QStringLiteral("• Read asset titles")));
        QCOMPARE(states(identity), QStringList{QStringLiteral("enabled")});
        // Denied on the whole device: out of what may run, granted again through the menu.
        quonta::waitFor(m_state->performOn(identity, QStringLiteral("deny")));
        // Denying must empty the eligible set for this capability, just as disabling did, and
        // leave the extension open to a new grant.
        QTRY_VERIFY_WITH_TIMEOUT(!eligibleNow().contains(capability), 10000);
        QVERIFY(m_state->inspector().grantable);
        m_answers = {QStringLiteral("permissions"), true};
        quonta::waitFor(m_state->extensionMenu(identity, QPointF(5, 5)));
        QCOMPARE(states(identity), QStringList{QStringLiteral("enabled")});
        QTRY_VERIFY_WITH_TIMEOUT(eligibleNow().contains(capability), 10000);

        // Remove: confirmed, then hidden.
        m_answers = {QStringLiteral("remove"), true};
        quonta::waitFor(m_state->extensionMenu(identity, QPointF(5, 5)));
        // Removal does not delete the record: it stays in records() with the state "removed",
        // while the card and the inspector disappear. Code that counts extensions must not take
        // the number of records for the number of cards.
        QCOMPARE(states(identity), QStringList{QStringLiteral("removed")});
        QCOMPARE(m_state->cards()->count(), 0);
        QVERIFY(!m_state->inspector().shown);
        // A removed package is offered no grant, whatever asks.
        m_asked.clear();
        quonta::waitFor(m_state->performOn(identity, QStringLiteral("permissions")));
        QVERIFY(m_asked.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!eligibleNow().contains(capability), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(installedState(capability), QStringLiteral("removed"), 10000);
    }

    // A rule whose one action is the package's capability: its preview shows what it would tag
    // and writes nothing; its run tags and says so in one line.
    void aCapabilityPreviewsThenTagsThePictures()
    {
        // QJson objects and arrays are values, so changing a nested one changes only a copy. Each
        // level is taken out here and put back in turn: component into contribution, contribution
        // into the array, array into the manifest.
        QJsonObject m = quonta_test::SignedPlugins::skyManifest(QStringLiteral("2.0.0"));
        QJsonArray contributions = m.value("contributions").toArray();
        QJsonObject c = contributions.first().toObject();
        QJsonObject component = c.value("component").toObject();
        // Replaces the component's tests with a single one on the MIME type. Any image then
        // matches, whatever its title, which is why all three pictures below are expected to be
        // tagged.
        component.insert("tests", QJsonArray{QJsonObject{{"field", "mime_type"}, {"op", "starts_with"}, {"value", "image/"}}});
        c.insert("component", component);
        contributions[0] = c;
        m.insert("contributions", contributions);
        QFile file(package(m));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Installed directly through the engine, without the review, because this test is about
        // running the capability.
        quonta::waitFor(api::installLocalPluginPackage(file.readAll()));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The three files hold the same picture under different names. The size check makes sure
        // that each became an asset of its own, since the counts below depend on there being
        // three.
        const QStringList assets = m_libraries.importPictures(
            {{QStringLiteral("sky/one.png"), image}, {QStringLiteral("sky/two.png"), image}, {QStringLiteral("sky/three.png"), image}});
        QCOMPARE(assets.size(), 3);
        // Taking the first eligible action is enough only because the earlier tests left nothing
        // eligible behind. A test placed before this one must remove what it installs.
        const QString digest = LocalPlugin::decodeList(quonta::waitFor(api::listEligiblePluginActions())).first().packageDigest;
        AutomationRule rule;
        rule.id = QStringLiteral("sky-rule");
        rule.name = QStringLiteral("Sky");
        rule.isEnabled = true;
        rule.triggers = {AutomationConfiguredTrigger{}};
        // The action is built by the engine from identifiers that have to agree with the installed
        // manifest; the digest ties it to exactly this package.
        rule.actions = {quonta::waitFor(api::buildInstalledPluginAction({.capabilityId = QStringLiteral("tag.sky"),
                                                                         .contributionId = QStringLiteral("sky"),
                                                                         .packageDigest = digest,
                                                                         .packageVersion = QStringLiteral("2.0.0"),
                                                                         .pluginId = QStringLiteral("org.example.sky"),
                                                                         .providerId = QStringLiteral("tagger")}))};
        quonta::waitFor(api::createAutomationRule(rule));

        MenuContext context;
        context.scope = m_scope.get();
        context.dialogs = m_dialogs.get();
        context.toasts = m_toasts.get();
        context.view = m_state.get();
        // The context's lambda refers to this local by reference, so it must live until both runs
        // are over. waitFor() returns only when a run has finished, which keeps that true.
        const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        context.texts = [&texts]() -> const AppLocalizations & { return *texts; };
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        // The last argument chooses a preview. It opens one dialog, listing the tag and the number
        // of assets it would reach, and shows one toast.
        quonta::waitFor(automation::runRuleFromUi(context, rule, true));
        QCOMPARE(m_asked, QStringList{QStringLiteral("PluginPreviewReceiptsDialog")});
        QCOMPARE(m_shown.last().value("tags").toStringList(), QStringList{QStringLiteral("Add tag “sky”")});
        QCOMPARE(m_shown.last().value("counts").toStringList(), QStringList{QStringLiteral("3 assets")});
        QCOMPARE(toasts.count(), 1);
        // Reads every asset back from the engine after the preview. Finding the tag on any of them
        // would mean that the preview had written something.
        for (const QString &id : assets)
            for (const auto &[group, tags] : quonta::waitFor(api::getAssetById(id))->groupedTags)
                for (const Tag &t : tags)
                    QVERIFY(t.name != QLatin1String("sky"));

        // The same rule, now run for real.
        quonta::waitFor(automation::runRuleFromUi(context, rule, false));
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Added tag “sky” to 3 assets."));
        // Still the one dialog from the preview: the real run reports through the toast alone.
        QCOMPARE(m_asked.size(), 1);
    }

    // Adds a second contribution to the manifest, so that one package yields two capabilities on
    // one card.
    void aCardShowsATileForEachCapabilityAndIsFoundByThem()
    {
        QJsonObject m = quonta_test::SignedPlugins::skyManifest(QStringLiteral("3.0.0"));
        QJsonArray contributions = m.value("contributions").toArray();
        // Copies the first contribution and gives the copy its own capability id, contribution id
        // and name. Its description is emptied, so the card's description can only come from the
        // first one.
        QJsonObject sea = contributions.first().toObject();
        sea.insert("capability_id", "tag.sea");
        sea.insert("contribution_id", "sea");
        sea.insert("display_name", "Sea tagger");
        sea.insert("description", "");
        contributions.append(sea);
        m.insert("contributions", contributions);
        QFile file(package(m));
        QVERIFY(file.open(QIODevice::ReadOnly));
        quonta::waitFor(api::installLocalPluginPackage(file.readAll()));
        // The package was installed through the engine, not through the workspace, so the
        // workspace is told to load before its cards are read.
        quonta::waitFor(m_state->load());
        // Looks the card up afresh on each call, so it also shows whether the current search still
        // lets the card through. It matches on the version because the 2.0.0 package of the
        // previous test is still installed.
        const auto card = [this]() -> std::optional<ExtensionCardRow> {
            for (const ExtensionCardRow &row : m_state->cards()->items())
                if (row.identity.startsWith(QLatin1String("org.example.sky@3.0.0|")))
                    return row;
            return std::nullopt;
        };
        QVERIFY(card());
        // Two capabilities: the card is named by the plug-in, described by the first description
        // there is, and shows both tiles in the package's order.
        QCOMPARE(card()->title, QStringLiteral("org.example.sky"));
        QCOMPARE(card()->description, QStringLiteral("Proposes the tag sky for pictures whose title names the sky."));
        QStringList labels;
        for (const CapabilityPresentation &c : card()->capabilities)
            labels.append(c.label);
        QCOMPARE(labels, (QStringList{"Sky tagger", "Sea tagger"}));
        // A capability's id ends with provider, capability and contribution, in that order; the
        // package's plug-in id, version and digest come before them.
        QVERIFY(card()->capabilities.first().id.endsWith(QLatin1String("|tagger|tag.sky|sky")));
        // The search reads the package's words and every capability's.
        AutomationWorkspacePresentationNotifier *presentation = WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider();
        // Each query is paired with whether the card should remain. The first has stray spaces and
        // mixed case, and names only the second capability; "3.0.0" and "enabled" belong to the
        // package, and "ocean" occurs nowhere.
        const QList<std::pair<QString, bool>> queries{{"  SEA tagger ", true}, {"3.0.0", true}, {"example studio", true}, {"enabled", true}, {"ocean", false}};
        for (const auto &[query, found] : queries) {
            presentation->setExtensionQuery(query);
            QVERIFY2(card().has_value() == found, qPrintable(query));
        }
        // The last query hid the card. Without clearing it, card() on the next line would be empty
        // and could not be dereferenced.
        presentation->setExtensionQuery(QString());
        // The identity has the form plug-in id, "@", version, "|", digest, so everything after the
        // first bar is the digest: "p@1|d1" would give "d1".
        quonta::waitFor(api::removeLocalPlugin({.packageDigest = card()->identity.section('|', 1), .packageVersion = "3.0.0", .pluginId = "org.example.sky"}));
    }

    // Nothing is ever called on the second workspace after its setup, so whatever it shows later
    // must have reached it by itself.
    void aChangeInOneWindowReachesTheOthers()
    {
        // A second window of the process: a scope and a workspace of its own.
        AppScope otherScope;
        ExtensionsWorkspaceState other;
        other.setDialogs(m_dialogs.get());
        other.setToasts(m_toasts.get());
        other.setScope(&otherScope);
        PluginAvailability &otherAvailability = PluginAvailability::of(otherScope);
        otherAvailability.eligiblePluginIdentitiesProvider()->read();
        // Waits until the second window has finished its own first load. Otherwise that load could
        // pick up the new package and the test would pass without any change having been passed
        // on.
        QTRY_VERIFY_WITH_TIMEOUT(!other.loading() && otherAvailability.eligiblePluginIdentitiesProvider()->peek().hasValue(), 10000);
        // Gives an empty string while the second window has no record of this version, which the
        // polling below treats as "not there yet".
        const auto otherState = [&other](const QString &version) {
            for (const LocalPlugin &p : other.records())
                if (p.packageVersion == version)
                    return p.state;
            return QString();
        };
        // A provider without a value counts as not eligible, so this can be polled from the start.
        const auto otherEligible = [&otherAvailability](const QString &capability) {
            const QSet<QString> *set = otherAvailability.eligiblePluginIdentitiesProvider()->peek().valueOrNull();
            return set && set->contains(capability);
        };

        m_chosen = package(quonta_test::SignedPlugins::skyManifest(QStringLiteral("4.0.0")));
        m_answers = {true};
        QVERIFY(quonta::waitFor(m_state->installPackage()));
        QTRY_COMPARE_WITH_TIMEOUT(otherState(QStringLiteral("4.0.0")), QStringLiteral("enabled"), 10000);
        // Taken from the first window's records and then looked up in the second window's
        // provider: the identity is the same in both.
        QString capability;
        for (const LocalPlugin &p : m_state->records())
            if (p.packageVersion == QLatin1String("4.0.0"))
                capability = p.capabilityIdentity();
        QTRY_VERIFY_WITH_TIMEOUT(otherEligible(capability), 10000);

        // Disabled in the first window: the second one's list and what may run there follow.
        m_answers = {true};
        // From here on this name hides the package() helper within the function, so any further
        // package file has to be written above this line.
        QString package;
        for (const LocalPlugin &p : m_state->records())
            if (p.packageVersion == QLatin1String("4.0.0"))
                package = p.identity();
        // The package is enabled, so "toggle" turns it off, and the single queued answer confirms
        // that.
        quonta::waitFor(m_state->performOn(package, QStringLiteral("toggle")));
        QTRY_COMPARE_WITH_TIMEOUT(otherState(QStringLiteral("4.0.0")), QStringLiteral("installed_disabled"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!otherEligible(capability), 10000);
        m_answers = {true};
        quonta::waitFor(m_state->performOn(package, QStringLiteral("remove")));
        QTRY_COMPARE_WITH_TIMEOUT(otherState(QStringLiteral("4.0.0")), QStringLiteral("removed"), 10000);
    }

    // Rows with ok set to false expect decoding to throw; their state column is a filler that is
    // never compared.
    void recordsAreDecodedStrictly_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("state");
        QTest::newRow("no state is quarantined") << R"([{"plugin_id":"p"}])" << true << "quarantined";
        QTest::newRow("a known availability") << R"([{"state":"enabled","registry":{"installation_state":"enabled","library_active":true,"availability":"available","reason_key":"ready"}}])" << true << "enabled";
        // Only a fixed set of availability words is accepted: "maybe" makes the whole list fail
        // instead of falling back to a default, unlike a missing state, which becomes
        // "quarantined".
        QTest::newRow("an unknown availability") << R"([{"registry":{"installation_state":"enabled","library_active":true,"availability":"maybe","reason_key":"x"}}])" << false << "";
        QTest::newRow("a text of another type") << R"([{"plugin_id":3}])" << false << "";
        QTest::newRow("not a list") << R"({"plugin_id":"p"})" << false << "";
    }
    void recordsAreDecodedStrictly()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(QString, state);
        // Both outcomes are checked: a list that decodes must have been expected to, and a
        // runtime_error must have been expected too. Another kind of exception is not caught here
        // and would fail the test.
        try {
            const QList<LocalPlugin> list = LocalPlugin::decodeList(json);
            QVERIFY(ok);
            QCOMPARE(list.first().state, state);
        } catch (const std::runtime_error &) {
            QVERIFY(!ok);
        }
    }

    // A listing by capability: a later record of one identity replaces the earlier one; grouped
    // by package, one package's records make one extension and another digest another.
    void recordsAreKeyedAndGrouped()
    {
        // Varies only the digest, the capability and the risk. The first two are part of a
        // record's identity and the risk is not, which is what allows a duplicate with different
        // content.
        const auto record = [](const char *digest, const char *capability, const char *risk) {
            return QStringLiteral(R"({"plugin_id":"p","package_version":"1","package_digest":"%1","state":"enabled",)"
                                  R"("profile":{"provider_id":"v"},"contribution":{"capability_id":"%2","contribution_id":"c","risk":"%3"}})")
                .arg(QLatin1String(digest), QLatin1String(capability), QLatin1String(risk));
        };
        const QList<LocalPlugin> list = LocalPlugin::decodeList(QLatin1Char('[') + record("d1", "a", "low") + QLatin1Char(',')
                                                                + record("d1", "a", "high") + QLatin1Char(',') + record("d1", "b", "low")
                                                                + QLatin1Char(',') + record("d2", "a", "low") + QLatin1Char(']'));
        // Four records go in, and the first two share the identity "p|1|d1|v|a|c", so three keys
        // remain and the later risk, "high", wins.
        const PluginRecordMap map = pluginRecordMap(list);
        QCOMPARE(map.size(), 3);
        QCOMPARE(map.value(QStringLiteral("p|1|d1|v|a|c")).risk, QStringLiteral("high"));
        const QList<ExtensionPresentation> extensions = ExtensionPresentation::group(list);
        QCOMPARE(extensions.size(), 2);
        QCOMPARE(extensions.first().identity(), QStringLiteral("p@1|d1"));
        // Grouping does not drop the duplicate: both "a" records and "b" count under d1, giving
        // three capabilities, while d2 has one.
        QCOMPARE(extensions.first().capabilities.size(), 3);
        QCOMPARE(extensions.last().capabilities.size(), 1);
    }

    void capabilitiesArePresented_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("risk");
        QTest::addColumn<QString>("reason");
        // The five placeholders stand for state, publisher, display name, risk and whether
        // approval is required; each row fills them in that order.
        const QString base = QStringLiteral(R"({"plugin_id":"org.example.sky","package_version":"1","package_digest":"d","state":"%1",)"
                                            R"("publisher_display_name":"%2","profile":{"provider_id":"tagger"},)"
                                            R"("contribution":{"capability_id":"tag.sky","contribution_id":"c","display_name":"%3",)"
                                            R"("description":"Tags skies","risk":"%4","approval_required":%5}})");
        QTest::newRow("enabled, found by its plug-in id")
            << base.arg("enabled", "Studio", "Sky", "low", "false") << " ORG.EXAMPLE.SKY " << true << true << "Sky" << "Low risk" << "";
        QTest::newRow("a query of spaces finds it") << base.arg("enabled", "Studio", "Sky", "high", "false") << "   " << true << true << "Sky"
                                                    << "High risk" << "";
        // With no display name the label falls back to the capability id. The risk "medium" is
        // shown as it came, whereas "low" and "high" are turned into worded labels.
        QTest::newRow("found by its provider, named by its capability without a display name")
            << base.arg("enabled", "", "", "medium", "false") << "tagger" << true << true << "tag.sky" << "medium" << "";
        // Being enabled is not sufficient: a contribution that requires approval stays unavailable
        // and gives that as its reason.
        QTest::newRow("enabled but needing approval cannot be chosen")
            << base.arg("enabled", "Studio", "Sky", "low", "true") << "" << true << false << "Sky" << "Low risk"
            << "Explicit approval is required before this action can run.";
        QTest::newRow("disabled says so") << base.arg("installed_disabled", "Studio", "Sky", "low", "false") << "sea" << false << false << "Sky"
                                          << "Low risk" << "Installed, disabled";
        // A state without a wording of its own makes the capability unavailable and serves as the
        // reason unchanged.
        QTest::newRow("an unknown state stands as it is") << base.arg("paused", "Studio", "Sky", "low", "false") << "" << true << false << "Sky"
                                                          << "Low risk" << "paused";
    }
    void capabilitiesArePresented()
    {
        QFETCH(QString, record);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QFETCH(bool, available);
        QFETCH(QString, label);
        QFETCH(QString, risk);
        QFETCH(QString, reason);
        const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const LocalPlugin p = LocalPlugin::decodeList(QLatin1Char('[') + record + QLatin1Char(']')).first();
        // The presentation is made from the record first and put into a language afterwards; the
        // id must come through that step unchanged, as it is compared with the record's own below.
        const CapabilityPresentation c = pluginCapabilityPresentation(p).localized(*texts);
        QCOMPARE(capabilityMatches(c, query), matches);
        QCOMPARE(c.available, available);
        QCOMPARE(c.label, label);
        QCOMPARE(c.riskLabel, risk);
        QCOMPARE(c.reason, reason);
        QVERIFY(c.dryRun);
        QVERIFY(c.extension());
        QCOMPARE(c.id, p.capabilityIdentity());
        // One capability, one accent.
        QCOMPARE(capabilityAccent(c.id, Qt::black), capabilityAccent(pluginCapabilityPresentation(p).id, Qt::black));
    }

    // The registry column is a piece of JSON that begins with a comma, because it is pasted into
    // the record after the contribution. An empty one leaves the record without a registry.
    void theInspectorExplainsAnExtension_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("grantable");
        QTest::addColumn<QString>("line");
        QTest::newRow("no registry") << "installed_disabled" << "" << "Installed, but turned off" << true
                                     << "Registry state is unavailable. Refresh to retry.";
        // A missing library does not change the banner, which still says ready; only the registry
        // lines ask for a library to be selected.
        QTest::newRow("no library open") << "enabled" << R"(,"registry":{"installation_state":"enabled","library_active":true,"library_available":false,"availability":"available","reason_key":"extensionRegistryAvailable"})"
                                         << "Ready to use" << false << "Select a library to activate this Extension.";
        // Two rules in one row: a revoked extension is not grantable, although its banner is the
        // one of a disabled extension, and an unknown trust value reads as trust that could not be
        // verified.
        QTest::newRow("revoked, never granted again") << "revoked" << R"(,"registry":{"installation_state":"revoked","library_active":false,"availability":"unavailable","reason_key":"extensionRegistryReviewPackage","trust":"odd"})"
                                                      << "Installed, but turned off" << false << "Trust could not be verified";
        QTest::newRow("removed") << "removed" << R"(,"registry":{"installation_state":"removed","library_active":false,"availability":"unavailable","reason_key":"x"})"
                                 << "Installed, but turned off" << false
                                 << "Installation state: This installation was removed or replaced. Install a verified package to continue.";
    }
    void theInspectorExplainsAnExtension()
    {
        QFETCH(QString, state);
        QFETCH(QString, registry);
        QFETCH(QString, banner);
        QFETCH(bool, grantable);
        QFETCH(QString, line);
        const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const QString record = QStringLiteral(R"({"plugin_id":"p","package_version":"1","package_digest":"d","state":"%1",)"
                                              R"("contribution":{"capability_id":"%2","contribution_id":"c","display_name":"%3"}%4})");
        // Two capabilities of one package, alike except for id and name, so grouping makes a
        // single extension of them.
        const QList<LocalPlugin> records = LocalPlugin::decodeList(QLatin1Char('[') + record.arg(state, "a", "Alpha", registry) + QLatin1Char(',') +
                                                                   record.arg(state, "b", "Beta", registry) + QLatin1Char(']'));
        AutomationRule rule;
        rule.name = QStringLiteral("Uses beta");
        // The records name no provider, so the action leaves it empty too in order to match
        // "Beta". The rating action belongs to no plug-in and must not add anything to the
        // dependents.
        rule.actions = {RuleAction(RuleAction_InvokeInstalledCapability{"p", "1", "d", "", "b", "c"}), RuleAction::setRating(2)};
        const ExtensionInspectorData d = extensionInspectorData(*texts, ExtensionPresentation::group(records).first(), {rule}, QString());
        QCOMPARE(d.banner, banner);
        QCOMPARE(d.grantable, grantable);
        QVERIFY2(d.registry.contains(line), qPrintable(d.registry.join('|')));
        // Two capabilities: named by the plug-in, described by default, the rule naming the one it uses.
        QCOMPARE(d.title, QStringLiteral("p"));
        QCOMPARE(d.description, QStringLiteral("A trusted local extension for Quonta."));
        QCOMPARE(d.permissions, QStringList{QStringLiteral("This extension does not request additional permissions.")});
        QCOMPARE(d.dependents, QStringList{QStringLiteral("Uses beta — Beta")});
        QCOMPARE(d.technical, (QStringList{"p", "p@1|d", "", "d"}));
    }

    // Works on values built by hand, so it needs neither the engine nor an installed package.
    void aPluginActionsStatusNamesItsCapability()
    {
        // The six fields are given in the order in which the identity joins them: plug-in,
        // version, digest, provider, capability, contribution.
        const RuleAction action(RuleAction_InvokeInstalledCapability{QStringLiteral("org.example.sky"), QStringLiteral("1.2.0"), QStringLiteral("d"),
                                                                     QStringLiteral("tagger"), QStringLiteral("tag.sky"), QStringLiteral("sky")});
        QCOMPARE(actionPluginIdentity(action), std::optional<QString>(QStringLiteral("org.example.sky|1.2.0|d|tagger|tag.sky|sky")));
        LocalPlugin bare;
        bare.risk = QStringLiteral("low");
        // Without a record the status is still shown, but as unavailable. The binding is put
        // together from the action's own fields, and the detail, which needs the record, stays
        // empty.
        const PluginActionStatus none = pluginActionStatus(action, false, std::nullopt);
        QVERIFY(none.shown);
        QVERIFY(!none.available);
        QCOMPARE(none.binding, QStringLiteral("org.example.sky@1.2.0 • tagger"));
        QCOMPARE(none.detail, QString());
        // No permissions asked: the risk, the separator and nothing after it.
        QCOMPARE(pluginActionStatus(action, true, bare).detail, QStringLiteral("low • "));
        // Permissions appear here by their raw identifiers, not as the sentences that the review
        // and the inspector show.
        bare.requestedPermissions = {QStringLiteral("assets.readMetadata"), QStringLiteral("assets.writeMetadata")};
        QCOMPARE(pluginActionStatus(action, true, bare).detail, QStringLiteral("low • assets.readMetadata • assets.writeMetadata"));
        // An action that calls no plug-in has no status to show, even when a record is passed in.
        QVERIFY(!pluginActionStatus(RuleAction::setRating(3), true, bare).shown);
        QVERIFY(!actionPluginIdentity(RuleAction::setRating(3)));
    }

    void reviewsDecodeWithTheirDefaultsAndIdentifiersShorten()
    {
        // Only the id is given. Everything missing must lead to the cautious side: unverified, and
        // not installable.
        const PluginReview bare = PluginReview::decode(QStringLiteral(R"({"plugin_id":"p"})"));
        QCOMPARE(bare.trustClass, QStringLiteral("unverified"));
        QVERIFY(!bare.canInstall());
        // Twenty-eight characters are still shown whole. The next case has 12 + 5 + 12 = 29 and is
        // cut to its first twelve, an ellipsis and its last twelve.
        QCOMPARE(shortenedIdentifier(QString(28, 'a')), QString(28, 'a'));
        QCOMPARE(shortenedIdentifier(QStringLiteral("0123456789ab") + QStringLiteral("XXXXX") + QStringLiteral("cdefghijklmn")),
                 QStringLiteral("0123456789ab…cdefghijklmn"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code
// generated for it has to be included below.
QTEST_MAIN(ExtensionsWorkspaceTest)
#include "extensions_workspace_test.moc"
