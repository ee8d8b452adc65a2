// Linking against the real engine on a temporary library: the loopback API's repository (each
// route and its refusals), the card menu's Link rows through the picker to the links in the
// database with Undo, an Undo refused for a link whose role changed, the 8 s window on a test
// clock, the selection's mutual references, and the counters a trash raises.
#include "../asset_grid_frame/grid_window.h"
#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/init.h"
#include "asset_menu_actions.h"
#include "asset_menus.h"
#include "droppable_asset_relationship_wrapper.h"
#include "draggable_asset_data.h"
#include "core/grid/grid_selection.h"
#include "core/services/relationship_refresh.h"
#include "core/services/asset_actions.h"
#include "features/asset_relationships/relationship_link_flow.h"
#include "features/asset_relationships/relationship_picker_state.h"
#include "localization/app_localizations.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QSignalSpy>
#include <QTemporaryDir>

// These imports pull the two QML modules into the executable when they are linked statically;
// without a reference the linker may drop them, and their types are then not found at run time.
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetRelationshipsPlugin)

class RelationshipFlowEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Supplies the runtime scope, the grid and the snack bar that the tests share. It stays open
    // from initTestCase() to cleanupTestCase(), so refresh counters carry over between tests and
    // are compared with a value read beforehand.
    GridWindow m_window;
    // The four imported pictures, addressed by position 0 to 3. Filled once in initTestCase(); a
    // test that trashes one has to put it back.
    QStringList m_ids;
    QString m_baseUrl;
    // Row ids that the responder hands out as the user's choices, one for each context menu, first
    // in first out; when it runs out a menu counts as dismissed. init() does not clear it, so a
    // test that opens a menu sets its own.
    QStringList m_picks;
    // The properties of each context menu asked for since init(), kept so that a test can read the
    // rows it was offered.
    QList<QVariantMap> m_menus;
    // The assets the picker saves when it is shown; none: it is dismissed.
    QStringList m_save;
    // Not owned, and possibly gone once the flow that showed them has ended: the tests only count
    // the entries and never follow a pointer later.
    QList<RelationshipPickerState *> m_pickers;
    // Declared before m_menusObject, which receives a raw pointer to it, so that reverse
    // destruction removes the menus first.
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AssetMenus> m_menusObject;
    std::unique_ptr<AppLocalizations> m_texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));

    QuontaSnackBar *toasts() { return m_window.stage.ui().snackBar(); }

    // Makes a new repository on each call, bound to the library open at that moment, so closing
    // one in a test leaves the others working. m_baseUrl must be set, which happens late in
    // initTestCase().
    std::unique_ptr<CanonicalRelationshipRepository> repository()
    {
        return std::make_unique<CanonicalRelationshipRepository>(m_baseUrl, api::getCurrentLibraryId());
    }
    // Returns the links that have the asset at either end, so a caller that cares about direction
    // compares sourceAssetId itself. The repository is held in a local so that it outlives the
    // wait.
    QList<AssetRelation> linksOf(const QString &id)
    {
        auto repo = repository();
        return quonta::waitFor(repo->relationships(id));
    }
    // The id must name an asset of the open library, because the answer is dereferenced at once.
    Asset read(const QString &id) { return *quonta::waitFor(api::getAssetById(id)); }

    // Gives a link flow the same scope, scripted dialogs and snack bar that the card menus use.
    // The later argument replaces the flow's timer; only the test of the Undo window passes one.
    RelationshipLinkFlow::Dependencies flowDeps(std::function<void(std::chrono::milliseconds, std::function<void()>)> later = {})
    {
        RelationshipLinkFlow::Dependencies deps;
        deps.scope = m_window.scope.get();
        deps.dialogs = m_dialogs.get();
        // Toasts go to the window's real snack bar, so a QSignalSpy on toasts() sees them and
        // lastAction() can press their Undo.
        deps.toast = [this](const QString &message, SnackBarOptions options) { toasts()->showMessage(message, std::move(options)); };
        deps.texts = [this]() -> const AppLocalizations & { return *m_texts; };
        deps.later = std::move(later);
        return deps;
    }

    // A link is listed under both of its assets, so it is detached only on the turn of its source.
    // With a link from asset 1 to asset 0, the pass for 0 skips it and the pass for 1 removes it.
    // Links whose source is not in m_ids are left alone.
    void removeEveryLink()
    {
        auto repo = repository();
        for (const QString &id : std::as_const(m_ids))
            for (const AssetRelation &r : quonta::waitFor(repo->relationships(id)))
                if (r.sourceAssetId == id)
                    quonta::waitFor(repo->detach(r));
    }

private slots:
    // The order matters: the engine runs before a library is opened, the library is open before
    // pictures are imported, and the server's port is known before the base URL is read.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Links"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_ids = m_libraries.importPictures({{QStringLiteral("links/one.png"), image},
                                            {QStringLiteral("links/two.png"), image},
                                            {QStringLiteral("links/three.png"), image},
                                            {QStringLiteral("links/four.png"), image}});
        QCOMPARE(m_ids.size(), 4);
        QVERIFY(m_window.open(QSize(1000, 700)));
        // Waits until the grid shows all four cards, since loading goes on after the window has
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 4, 20000);
        // The server reports the port it listens on. The provider has to be told before
        // baseUrlText() is read, as each repository() takes its address from that text.
        const quint16 port = quonta::waitFor(api::startApiServer());
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(port);
        m_baseUrl = RuntimeScope::of(*m_window.scope).localServerStateProvider()->baseUrlText();
        QVERIFY(!m_baseUrl.isEmpty());
        // The responder stands in for the user: it answers by dialog type, with m_picks for menus
        // and m_save for pickers. It returns an empty QVariant for a dismissal and for other
        // types, so it never returns nullopt.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type == QLatin1String("QuontaContextMenu")) {
                    m_menus.append(properties);
                    return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
                }
                if (type == QLatin1String("RelationshipPicker")) {
                    // The value is null if the property is absent or holds another type. It is
                    // recorded before that check, so m_pickers counts the request either way.
                    auto *state = properties.value(QStringLiteral("state")).value<RelationshipPickerState *>();
                    m_pickers.append(state);
                    if (!state || m_save.isEmpty())
                        return QVariant();
                    // The spy has to exist before save() runs, or the signal it waits for would be
                    // missed.
                    QSignalSpy finished(state, &RelationshipPickerState::finished);
                    QList<Asset> chosen;
                    for (const QString &id : std::as_const(m_save))
                        chosen.append(read(id));
                    quonta::waitFor(state->save(chosen));
                    // Only a save that emitted finished exactly once counts as accepted; one that
                    // left the picker open is answered like a dismissal.
                    return finished.count() == 1 ? QVariant(true) : QVariant();
                }
                return QVariant();
            },
            .preferences = {}});
        // The menus share the scripted dialogs and the snack bar with flowDeps(), so whatever a
        // card menu opens is answered by the responder above.
        m_menusObject = std::make_unique<AssetMenus>();
        m_menusObject->setScope(m_window.scope.get());
        m_menusObject->setDialogs(m_dialogs.get());
        m_menusObject->setToasts(toasts());
    }

    // The menus hold raw pointers to the window's scope and snack bar, so they go before the
    // window is closed.
    void cleanupTestCase()
    {
        m_menusObject.reset();
        m_window.close();
    }

    // Qt Test calls this before each test. Links live in the database and would otherwise leak
    // from one test into the next; m_picks and m_save keep their last values.
    void init()
    {
        removeEveryLink();
        m_pickers.clear();
        m_menus.clear();
    }

    // Each route as the repository sends it, and the engine's refusals read as their message.
    void repositoryReadsAndChangesLinks()
    {
        auto repo = repository();
        quonta::waitFor(repo->attach(m_ids[0], m_ids[1], QStringLiteral("child"), QStringLiteral("version")));
        QList<AssetRelation> links = quonta::waitFor(repo->relationships(m_ids[0]));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0].role, std::optional<QString>(QStringLiteral("version")));
        QVERIFY(links[0].showTargetInGrid);
        QVERIFY(!links[0].isPrimary);
        // The same link again, and a link of an asset to itself, are refused with the engine's words.
        try {
            // waitFor() rethrows here what the awaited call threw, which is why a plain try block
            // can catch the refusal. Reaching QFAIL means the duplicate was accepted.
            quonta::waitFor(repo->attach(m_ids[0], m_ids[1], QStringLiteral("child"), QStringLiteral("version")));
            QFAIL("an identical link was made");
        } catch (const LoopbackFailure &e) {
            QCOMPARE(e.kind(), LoopbackFailure::Kind::http);
            QCOMPARE(e.message(), QStringLiteral("These assets are already linked this way."));
        }
        quonta::waitFor(repo->editRole(links[0], QStringLiteral("output")));
        // Read from the other end this time: asset 1 lists the link too. The edit changed the role
        // to "output" and left the type "child" as it was.
        links = quonta::waitFor(repo->relationships(m_ids[1]));
        QCOMPARE(links[0].role, std::optional<QString>(QStringLiteral("output")));
        QCOMPARE(links[0].relationshipType, QStringLiteral("child"));
        QCOMPARE(quonta::waitFor(repo->asset(m_ids[1]))->id, m_ids[1]);
        // Detaches the link as it was read again after the edit, not the stale copy that still
        // says "version".
        quonta::waitFor(repo->detach(links[0]));
        QVERIFY(quonta::waitFor(repo->relationships(m_ids[0])).isEmpty());
        // Closed, it sends nothing more.
        repo->close();
        try {
            quonta::waitFor(repo->relationships(m_ids[0]));
            QFAIL("a closed repository answered");
        } catch (const LoopbackFailure &e) {
            QCOMPARE(e.message(), QStringLiteral("Relationship library binding expired"));
        }
    }

    // A card's Link submenu, "Add references…", two assets saved in the picker: two links in the
    // library, the toast with Undo, and Undo takes both away.
    void cardMenuLinksThroughThePickerAndUndoTakesTheLinksAway()
    {
        m_picks = {QStringLiteral("link_add_reference")};
        m_save = {m_ids[1], m_ids[2]};
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        const quint64 before = RelationshipRefresh::of(*m_window.scope).globalCounter();
        // Completes only after the menu, the picker and the saving are done, so the links, toast
        // and counters below can be checked without polling.
        quonta::waitFor(m_menusObject->assetMenu(m_ids[0], QPointF(200, 200)));
        QCOMPARE(m_menus.size(), 1);
        QStringList rows;
        // Submenus are nested lists under "children". If there is no "link_menu" row, rows stays
        // empty and the comparison after the loop fails.
        for (const QVariant &row : m_menus[0].value(QStringLiteral("items")).toList()) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("id")) == QLatin1String("link_menu")) {
                QCOMPARE(map.value(QStringLiteral("label")).toString(), QStringLiteral("Link"));
                for (const QVariant &child : map.value(QStringLiteral("children")).toList())
                    rows.append(child.toMap().value(QStringLiteral("id")).toString());
            }
        }
        QCOMPARE(rows, (QStringList{"link_add_reference", "link_add_version", "link_add_input", "link_add_output", "link_add_region"}));
        QCOMPARE(m_pickers.size(), 1);
        // Both links must start at the card whose menu was opened, with the chosen assets as
        // targets.
        const QList<AssetRelation> links = linksOf(m_ids[0]);
        QCOMPARE(links.size(), 2);
        for (const AssetRelation &r : links) {
            QCOMPARE(r.sourceAssetId, m_ids[0]);
            QCOMPARE(r.relationshipType, QStringLiteral("related"));
            QCOMPARE(r.role, std::optional<QString>(QStringLiteral("reference")));
        }
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Added 2 links."));
        QVERIFY(RelationshipRefresh::of(*m_window.scope).globalCounter() > before);
        // The refresh must reach the linked assets as well as the card, so one of the targets is
        // checked here.
        QVERIFY(RelationshipRefresh::of(*m_window.scope).assetCounter(m_ids[2]) > 0);
        // lastAction() returns the toast's callback, and calling it amounts to pressing Undo. It
        // returns before the links are gone, hence the polling on the next line.
        toasts()->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(linksOf(m_ids[0]).isEmpty(), 10000);
    }

    // Saved again, the same assets make nothing: "already linked", no Undo.
    void savingWhatIsLinkedAlreadySaysSo()
    {
        auto repo = repository();
        // Attached with asset 1 first, whereas the flow below is opened on asset 0: a reference
        // made in this order still counts as the same link.
        quonta::waitFor(repo->attach(m_ids[1], m_ids[0], QStringLiteral("related"), QStringLiteral("reference")));
        m_save = {m_ids[1]};
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        // The flow answers true even though it made nothing; the toast and the unchanged count of
        // one link tell the difference.
        QVERIFY(quonta::waitFor(RelationshipLinkFlow::open(flowDeps(), read(m_ids[0]), {RelationshipRolePreset::reference, false})));
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("These assets are already linked."));
        QCOMPARE(linksOf(m_ids[0]).size(), 1);
    }

    // A link whose role changed after it was made is not undone; the toast says why.
    void undoRefusesALinkWhoseRoleWasEdited()
    {
        // The order matters: asset 1 is linked first and asset 2 second, which makes the link to
        // asset 1 the older one.
        m_save = {m_ids[1], m_ids[2]};
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        QVERIFY(quonta::waitFor(RelationshipLinkFlow::open(flowDeps(), read(m_ids[0]), {RelationshipRolePreset::version, false})));
        auto repo = repository();
        const QList<AssetRelation> links = quonta::waitFor(repo->relationships(m_ids[0]));
        QCOMPARE(links.size(), 2);
        // Looked up by its target, so the test does not depend on the order in which the
        // repository lists links.
        const auto older = std::find_if(links.begin(), links.end(), [&](const AssetRelation &r) { return r.targetAssetId == m_ids[1]; });
        // The edit goes through a repository that the flow was never given, so Undo has to notice
        // the change from the stored link.
        quonta::waitFor(repo->editRole(*older, QStringLiteral("output")));
        toasts()->lastAction()();
        // The first toast announced the links; a second one is the sign that the asynchronous undo
        // has ended.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 10000);
        QCOMPARE(shown.value(1).value(0).toString(),
                 QStringLiteral("Could not undo all links: The link has changed since it was added"));
        // The newer link was undone first; the edited one stays.
        const QList<AssetRelation> left = linksOf(m_ids[0]);
        // Undo works link by link and does not restore what it already removed. Had it started
        // with the edited link and stopped there, both would still be here.
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].targetAssetId, m_ids[1]);
    }

    // The Undo window is 8 s on the flow's clock; once it ends, Undo does nothing.
    void undoWindowEndsAfterEightSeconds()
    {
        // The flow's timer request is captured instead of started: asked records the delay and
        // expire keeps the callback, so the test can end the window at once without waiting eight
        // seconds.
        std::chrono::milliseconds asked{0};
        std::function<void()> expire;
        m_save = {m_ids[3]};
        QVERIFY(quonta::waitFor(RelationshipLinkFlow::open(flowDeps([&](std::chrono::milliseconds after, std::function<void()> fn) {
                                                              asked = after;
                                                              expire = std::move(fn);
                                                          }),
                                                          read(m_ids[0]), {RelationshipRolePreset::input, false})));
        QCOMPARE(asked, std::chrono::milliseconds(8000));
        // An empty function would mean the flow never asked for a timer; calling it would then
        // throw.
        QVERIFY(expire);
        expire();
        // The toast still carries its action after the window has ended, so it can be pressed, and
        // the link must survive that.
        toasts()->lastAction()();
        QCOMPARE(linksOf(m_ids[0]).size(), 1);
    }

    // The selection's mutual references: every pair once, then "already linked".
    void selectionLinksToEachOtherAsReferences()
    {
        auto repo = repository();
        // Three assets form three pairs: 0-1, 0-2 and 1-2. This link already covers 0-2, so the
        // first run below creates 2 and the second creates none.
        quonta::waitFor(repo->attach(m_ids[2], m_ids[0], QStringLiteral("related"), QStringLiteral("reference")));
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        const QStringList three{m_ids[0], m_ids[1], m_ids[2]};
        quonta::waitFor(RelationshipLinkFlow::linkSelectionAsReferences(flowDeps(), three));
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Created 2 reference links"));
        quonta::waitFor(RelationshipLinkFlow::linkSelectionAsReferences(flowDeps(), three));
        QCOMPARE(shown.value(1).value(0).toString(), QStringLiteral("Selected assets are already linked as references"));
        // Asset 1 belongs to two pairs, 0-1 and 1-2; a higher count would mean that the second run
        // duplicated a link.
        QCOMPARE(linksOf(m_ids[1]).size(), 2);
    }

    // A drag of our own onto a card offers the others than the card, each once; a drag of
    // another kind nothing.
    void aCardTakesTheOtherDraggedAssets()
    {
        // Dragging 0, 1, 1, 2 onto card 1 leaves 0 and 2: both entries of the card itself are
        // dropped and the order of the drag is kept.
        AssetDragMimeData own(DraggableAssetData::of({m_ids[0], m_ids[1], m_ids[1], m_ids[2]}, std::nullopt), std::nullopt);
        QCOMPARE(DroppableAssetRelationshipWrapper::othersOf(own, m_ids[1]), (QStringList{m_ids[0], m_ids[2]}));
        AssetDragMimeData itself(DraggableAssetData::of({m_ids[1]}, std::nullopt), std::nullopt);
        QVERIFY(DroppableAssetRelationshipWrapper::othersOf(itself, m_ids[1]).isEmpty());
        QMimeData outside;
        // Plain text that merely looks like a list of asset ids is not taken for a drag of assets.
        outside.setText(QStringLiteral("asset_ids:") + m_ids[0]);
        QVERIFY(DroppableAssetRelationshipWrapper::othersOf(outside, m_ids[1]).isEmpty());
    }

    // Cards dropped onto a card: the menu of the ways they all fit, "Add all as references",
    // the picker in review saves them; an id that is not there links nothing.
    void droppedCardsAreLinkedThroughTheDropMenu()
    {
        m_picks = {QStringLiteral("link_add_reference")};
        // The scripted picker saves these ids rather than the ones it was opened with, so they
        // must match the dropped ids below.
        m_save = {m_ids[1], m_ids[2]};
        quonta::waitFor(MenuActions::linkDroppedAssets(m_menusObject->context(), m_ids[0], {m_ids[1], m_ids[2]}, QPointF(300, 200)));
        QCOMPARE(m_menus.size(), 1);
        // Here the ways to link are top-level rows, not children of a "link_menu" row as in a
        // card's menu.
        const QVariantList rows = m_menus[0].value(QStringLiteral("items")).toList();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Add all as references"));
        QCOMPARE(m_pickers.size(), 1);
        QCOMPARE(linksOf(m_ids[0]).size(), 2);
        // Created only after the first drop, so that drop's toast is not recorded and value(0) is
        // the refusal.
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        quonta::waitFor(MenuActions::linkDroppedAssets(m_menusObject->context(), m_ids[0], {QStringLiteral("no-such-asset")}, QPointF()));
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Could not resolve dropped assets."));
        // Still the one menu from the first drop: an unresolved id is refused before a menu is
        // opened.
        QCOMPARE(m_menus.size(), 1);
    }

    // The counters: the global one once a call, each named asset once; a trash names its assets.
    // Files chosen in the picker are uploaded, imported and linked one at a time: two pictures as
    // crops; a sound, which a crop cannot be (it stays in the library, unlinked); a copy of a
    // picture the library holds, which links that asset instead of a second one.
    void importsChosenFilesAndLinksThem()
    {
        QTemporaryDir files;
        // Returns an empty path if the image cannot be saved. Colour and width differ between
        // calls, so the two crops are not taken for copies of each other or of the pictures in
        // m_ids.
        const auto picture = [&](const QString &name, QColor color, int width) {
            QImage image(width, 20, QImage::Format_RGB32);
            image.fill(color);
            const QString path = files.filePath(name);
            return image.save(path) ? path : QString();
        };
        const QString cropA = picture(QStringLiteral("crop a.png"), Qt::red, 30);
        const QString cropB = picture(QStringLiteral("crop b.png"), Qt::blue, 40);
        // The same bytes under a new name, so only a comparison of content can recognise it.
        const QString copyOfA = files.filePath(QStringLiteral("again.png"));
        QVERIFY(QFile::copy(cropA, copyOfA));
        const QString sound = files.filePath(QStringLiteral("hum.wav"));
        {
            // A mono 8 kHz 16-bit WAV of 0.1 s of silence.
            QFile out(sound);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QByteArray wav("RIFF");
            // Appends the n lowest bytes of v, lowest first, as WAV requires: le(8000, 4) gives 40
            // 1F 00 00 in hexadecimal.
            const auto le = [&](quint32 v, int n) {
                for (int i = 0; i < n; ++i)
                    wav.append(char((v >> (8 * i)) & 0xFF));
            };
            // 0.1 s at 8000 samples a second and 2 bytes a sample makes 1600 bytes.
            const quint32 data = 1600;
            // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus
            // 1600 of data is 1636, for a file of 1644.
            le(36 + data, 4);
            wav.append("WAVEfmt ");
            // In order: a format block of 16 bytes, PCM, one channel, 8000 samples a second, 16000
            // bytes a second, 2 bytes a frame, 16 bits a sample.
            le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
            wav.append("data");
            le(data, 4);
            wav.append(QByteArray(int(data), '\0'));
            // The enclosing block ends right after this, which closes the file and flushes it
            // before the picker reads it.
            out.write(wav);
        }
        const qsizetype before = quonta::waitFor(api::getAllAssets()).size();
        auto store = repository();
        struct Case {
            const char *name;
            int anchor;             // of m_ids
            QStringList picked;
            bool finishes;          // the dialog closes: every file is linked
            int newAssets;          // how many the library gained
            QString error;          // what the picker says when it stays open
        };
        const QString incompatible = m_texts->linkFlowLabel(QStringLiteral("incompatible"));
        // The cases run in this order and depend on it: the library holds the original of
        // "again.png" only because the first case imported "crop a.png".
        const QList<Case> cases = {
            {"two pictures as crops", 0, {cropA, cropB}, true, 2, QString()},
            {"a sound", 1, {sound}, false, 1, incompatible},
            {"a copy of a picture the library holds", 2, {copyOfA}, true, 0, QString()},
        };
        // A running total, so each case is measured from the end of the one before: from N to N+2,
        // then N+3, then still N+3.
        qsizetype assets = before;
        for (const Case &c : cases) {
            // Declared before state, which keeps a pointer to it, so that it is destroyed after
            // state.
            RelationshipLinkSession session(store.get());
            QStringList targets;
            const QStringList picked = c.picked;
            RelationshipPickerState state({.scope = m_window.scope.get(),
                                           .texts = [this]() -> const AppLocalizations & { return *m_texts; },
                                           .session = &session,
                                           .libraryId = api::getCurrentLibraryId(),
                                           .currentLibraryId = {},
                                           .onTargets = [&](const QStringList &ids) { targets << ids; },
                                           .pickFiles = [picked](bool imagesOnly, bool several) -> QCoro::Task<QStringList> {
                                               // A crop is a picture: the chooser offers images only.
                                               if (!imagesOnly || !several)
                                                   co_return QStringList();
                                               // Reached only if the picker asked for images and
                                               // for several files; otherwise nothing is picked and
                                               // the counts below fail.
                                               co_return picked;
                                           },
                                           .baseUrl = m_baseUrl,
                                           .importer = {},
                                           .readAsset = {}},
                                          read(m_ids[c.anchor]), RelationshipLinkIntent(RelationshipRolePreset::region, false), {});
            QSignalSpy finished(&state, &RelationshipPickerState::finished);
            quonta::waitFor(state.runImport());
            QCOMPARE(finished.count(), c.finishes ? 1 : 0);
            QCOMPARE(state.saving(), c.finishes); // a picker that finished closes as it is
            // Only the sound case names a text to look for, the label for an incompatible file.
            QCOMPARE(state.errorText().contains(c.error), true);
            // No import may be left waiting, whether the files were linked or refused.
            QCOMPARE(state.pendingImports(), 0);
            const qsizetype now = quonta::waitFor(api::getAllAssets()).size();
            QCOMPARE(now - assets, qsizetype(c.newAssets));
            assets = now;
            // What was linked is what the picker reported, each an asset of the library.
            QStringList linked;
            for (const AssetRelation &r : linksOf(m_ids[c.anchor]))
                if (r.sourceAssetId == m_ids[c.anchor])
                    linked << r.targetAssetId;
            // Each case has its own anchor, so no links from earlier cases are counted. The
            // refused sound must leave none, although the library gained it.
            QCOMPARE(linked.size(), c.finishes ? c.picked.size() : 0);
            for (const QString &id : std::as_const(linked)) {
                QVERIFY(targets.contains(id));
                QVERIFY(read(id).isManaged);
            }
            // The link must lead to the asset from the first case, which kept its name, and not to
            // one called "again.png".
            if (QLatin1String(c.name) == QLatin1String("a copy of a picture the library holds"))
                QCOMPARE(read(linked.value(0)).filename, QStringLiteral("crop a.png"));
        }
        store->close();
    }

    void countersFollowBumpsAndTrash()
    {
        RelationshipRefresh &refresh = RelationshipRefresh::of(*m_window.scope);
        const quint64 global = refresh.globalCounter();
        // Counters are kept by id text, so made-up ids will do here. Their starting values are
        // read rather than assumed to be zero.
        const quint64 a = refresh.assetCounter(QStringLiteral("A")), b = refresh.assetCounter(QStringLiteral("B"));
        QSignalSpy bumped(&refresh, &RelationshipRefresh::bumped);
        // Five entries name two assets: the missing and the empty id are ignored and the second
        // "A" adds nothing. A and B rise by one each, the global counter by one, and one signal is
        // sent.
        refresh.bumpAssetRelationshipRefresh(QList<std::optional<QString>>{QStringLiteral("A"), std::nullopt, QString(), QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(refresh.globalCounter(), global + 1);
        QCOMPARE(refresh.assetCounter(QStringLiteral("A")), a + 1);
        QCOMPARE(refresh.assetCounter(QStringLiteral("B")), b + 1);
        QCOMPARE(bumped.count(), 1);
        const quint64 trashed = refresh.assetCounter(m_ids[3]);
        quonta::waitFor(AssetActions::moveToTrash(*m_window.scope, TrashContext{}, {m_ids[3]}));
        // Checked before the restore, so whatever the restore does to the counter plays no part.
        QCOMPARE(refresh.assetCounter(m_ids[3]), trashed + 1);
        quonta::waitFor(AssetActions::restoreFromTrash(*m_window.scope, std::nullopt, {m_ids[3]}));
    }
};

// Supplies main() with a Qt application and runs the private slots in the order they are declared.
// The moc file has to be included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(RelationshipFlowEngineTest)
#include "relationship_flow_engine_test.moc"
