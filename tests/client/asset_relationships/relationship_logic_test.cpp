// The relationship rules without an engine: the relation record read from the API's JSON and
// seen from either end, the role presets and which assets may use them, the link intents and
// their ids, the reference plan, the link session over a scripted store, the stream's line
// splitter and the labels in both languages.
#include "bridge/wait_for.h"
#include "core/services/loopback_transfer.h"
#include "features/asset_relationships/logic/asset_relation.h"
#include "features/asset_relationships/logic/link_intent.h"
#include "features/asset_relationships/logic/link_session.h"
#include "features/asset_relationships/relationship_picker_state.h"
#include "localization/app_localizations.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Without an explicit id the link is named from its own parts: relation("A", "B", "child") gets
// the id "A>B:child", with the role appended when there is one. Two links with the same ends, type
// and role would therefore share an id, so a test that must tell them apart has to pass its own.
AssetRelation relation(const QString &source, const QString &target, const QString &type, std::optional<QString> role = std::nullopt,
                       const QString &id = {})
{
    AssetRelation r;
    r.id = id.isEmpty() ? source + QLatin1Char('>') + target + QLatin1Char(':') + type + role.value_or(QString()) : id;
    r.sourceAssetId = source;
    r.targetAssetId = target;
    r.relationshipType = type;
    r.role = role;
    return r;
}

// An empty path becomes the id plus ".bin", and the file name is whatever follows the last slash:
// asset("B", ...) is called "B.bin", while "models/Chair.GLB" gives "Chair.GLB". The workspace
// test relies on that default name.
Asset asset(const QString &id, const QString &mime, const QString &path = {}, bool trashed = false)
{
    Asset a;
    a.id = id;
    a.mimeType = mime;
    a.filePath = path.isEmpty() ? id + QStringLiteral(".bin") : path;
    a.filename = a.filePath.section(QLatin1Char('/'), -1);
    if (trashed)
        a.deletedAt = QStringLiteral("2026-01-01T00:00:00.000Z");
    return a;
}

// A store over a list of links; every call is counted, a failure can be scripted for a call.
class ScriptedStore : public RelationshipLinkStore {
public:
    // The whole content of the store. Tests also fill, edit or clear it directly, which stands for
    // a change made behind the session's back.
    QList<AssetRelation> links;
    // Reads, detaches and successful creates in the order they ran. A refused create throws before
    // it is logged, so it shows up only in the creates counter.
    QStringList calls;
    // Counted from zero; the default of -1 never matches because creates starts at 0.
    int failCreateAt = -1; // the index of the createLink call that fails
    // Counts attempts, refused ones included, and also numbers the new ids, so the first link made
    // is "new1".
    int creates = 0;

    // Matches either end, so a link from B to A is returned when A is asked for. The session tests
    // with a link already pointing the other way depend on this. A link from an asset to itself is
    // listed once.
    QCoro::Task<QList<AssetRelation>> relationships(QString assetId) override
    {
        calls << QStringLiteral("read ") + assetId;
        QList<AssetRelation> out;
        for (const AssetRelation &r : std::as_const(links))
            if (r.sourceAssetId == assetId || r.targetAssetId == assetId)
                out.append(r);
        co_return out;
    }
    // The arguments of these coroutines are taken by value, so each lives in the coroutine's own
    // frame and stays valid if the caller's copy goes away.
    QCoro::Task<void> detach(AssetRelation relation) override
    {
        calls << QStringLiteral("detach ") + relation.id;
        // Removal goes by id alone: an unknown id removes nothing and raises no error, and links
        // sharing an id would all go.
        links.removeIf([&](const AssetRelation &r) { return r.id == relation.id; });
        co_return;
    }
    QCoro::Task<AssetRelation> createLink(QString source, QString target, QString type, QString role) override
    {
        // The old count is compared and then raised, whether or not the call is refused. With
        // failCreateAt at 1 the first create passes, the second throws, and a third would pass
        // again. The exception reaches whoever awaits the task.
        if (creates++ == failCreateAt)
            throw std::runtime_error("refused");
        // creates has already been raised here, so ids start at "new1". The role is always present
        // on the made link, even when it is an empty string.
        AssetRelation made = relation(source, target, type, role, QStringLiteral("new%1").arg(creates));
        made.showTargetInGrid = true;
        calls << QStringLiteral("create ") + source + QLatin1Char('>') + target;
        links.append(made);
        co_return made;
    }
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Every test builds its own assets, stores and sessions, so
// none depends on another having run.
class RelationshipLogicTest : public QObject {
    Q_OBJECT

private slots:
    // A non-empty failure is the name of the field the reader must complain about. In those rows
    // the remaining columns are only fillers.
    void relationReadsTheApisObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure"); // empty: read
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("role");
        // The four required fields without the surrounding braces, so that a row can append
        // optional fields before closing the object. Rows that lack or blank a required field
        // spell the object out instead.
        const QByteArray ends = R"("id":"r","source_asset_id":"a","target_asset_id":"b","relationship_type":"child")";
        QTest::newRow("whole") << QByteArray("{" + ends + R"(,"role":"clip","is_primary":true,"show_target_in_grid":true})") << QString() << true << true << "clip";
        // Flags are strict: the text "true" and the number 1 both read as false, and neither makes
        // the object fail.
        QTest::newRow("primary as text") << QByteArray("{" + ends + R"(,"is_primary":"true","show_target_in_grid":1})") << QString() << false << false << "";
        QTest::newRow("no role") << QByteArray("{" + ends + "}") << QString() << false << false << "";
        QTest::newRow("null role") << QByteArray("{" + ends + R"(,"role":null})") << QString() << false << false << "";
        // Unlike a flag, a role of the wrong type refuses the whole object; only a missing or null
        // role is accepted as no role.
        QTest::newRow("role a number") << QByteArray("{" + ends + R"(,"role":3})") << "role" << false << false << "";
        QTest::newRow("no id") << QByteArray(R"({"source_asset_id":"a","target_asset_id":"b","relationship_type":"child"})") << "id" << false << false << "";
        QTest::newRow("empty source") << QByteArray(R"({"id":"r","source_asset_id":"","target_asset_id":"b","relationship_type":"child"})") << "source_asset_id" << false << false << "";
        QTest::newRow("no target") << QByteArray(R"({"id":"r","source_asset_id":"a","relationship_type":"child"})") << "target_asset_id" << false << false << "";
        QTest::newRow("no type") << QByteArray(R"({"id":"r","source_asset_id":"a","target_asset_id":"b"})") << "relationship_type" << false << false << "";
    }
    void relationReadsTheApisObject()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QFETCH(bool, primary);
        QFETCH(bool, shown);
        QFETCH(QString, role);
        try {
            const AssetRelation r = AssetRelation::fromJson(QJsonDocument::fromJson(json).object());
            // Needed because the filler columns hold false and empty values: an object wrongly
            // accepted without its id would otherwise match them and pass.
            QVERIFY2(failure.isEmpty(), "read what it should refuse");
            QCOMPARE(r.isPrimary, primary);
            QCOMPARE(r.showTargetInGrid, shown);
            // An absent role and an empty one look the same in this comparison.
            QCOMPARE(r.role.value_or(QString()), role);
        } catch (const LoopbackFailure &e) {
            // The message is the bare field name. A row that should have been read also fails here
            // if it throws, since its expected failure is empty.
            QCOMPARE(e.message(), failure);
            QCOMPARE(e.kind(), LoopbackFailure::Kind::format);
        }
    }

    void directionAndOtherFromEitherEnd()
    {
        using D = RelationDirection;
        struct Case {
            AssetRelation r;
            QString from;
            std::optional<D> direction;
            QString other;
        };
        // The same link reads differently from each end: with A as source of a "child" link, A
        // sees a child and B sees a parent. An asset at neither end, an unknown type and a link to
        // itself have no direction, yet other() still answers; for the outsider C it gives the
        // source, A.
        const Case cases[] = {
            {relation("A", "B", "child"), "A", D::child, "B"},
            {relation("A", "B", "child"), "B", D::parent, "A"},
            {relation("A", "B", "child"), "C", std::nullopt, "A"},
            {relation("A", "B", "related"), "B", D::peer, "A"},
            {relation("A", "B", "derivation"), "A", D::derivationOutput, "B"},
            {relation("A", "B", "derivation"), "B", D::derivationSource, "A"},
            {relation("A", "B", "sibling"), "A", std::nullopt, "B"},
            {relation("A", "A", "child"), "A", std::nullopt, "A"},
        };
        for (const Case &c : cases) {
            QCOMPARE(c.r.direction(c.from), c.direction);
            QCOMPARE(c.r.other(c.from), c.other);
        }
        QCOMPARE(textForm(D::derivationSource), QStringLiteral("RelationDirection.derivationSource"));
    }

    // The kind comes from the MIME type without regard to case, or from the file's extension when
    // the type says nothing useful. HTML counts as a url although plain text is a document, and
    // "chair.glb.bak" stays generic because only the last extension matters.
    void anchorKindsAndTheirPresets()
    {
        using K = RelationshipAnchorKind;
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "TEXT/HTML")), K::url);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "application/octet-stream", "models/Chair.GLB")), K::model3d);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "application/octet-stream", "models/chair.glb.bak")), K::generic);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "image/svg+xml")), K::image);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "application/vnd.ms-excel")), K::document);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "text/plain")), K::document);
        QCOMPARE(RelationshipRoleCatalog::fromAsset(asset("a", "application/zip")), K::generic);
        // Turns definitions into names so that a comparison checks the order of the offer as well
        // as its content.
        const auto names = [](const QList<RelationshipRoleDefinition> &list) {
            QStringList out;
            for (const auto &d : list)
                out << presetName(d.preset);
            return out;
        };
        const Asset page = asset("p", "application/x-url"), png = asset("i", "image/png"), pdf = asset("d", "application/pdf");
        QCOMPARE(names(RelationshipRoleCatalog::availableForAsset(page)),
                 (QStringList{"archive", "screenshotArchive", "htmlArchive", "pdfArchive", "mhtmlArchive", "version", "input", "output", "reference"}));
        QCOMPARE(names(RelationshipRoleCatalog::availableForAsset(png)), (QStringList{"region", "version", "input", "output", "reference"}));
        QCOMPARE(names(RelationshipRoleCatalog::availableForAsset(pdf)), (QStringList{"version", "input", "output", "reference"}));
        // Knowing the other asset narrows the archive presets: an image keeps the screenshot one,
        // a PDF keeps the html, pdf and mhtml ones, and the general "archive" stays for both.
        QCOMPARE(names(RelationshipRoleCatalog::availableForLink(page, png)),
                 (QStringList{"archive", "screenshotArchive", "version", "input", "output", "reference"}));
        QCOMPARE(names(RelationshipRoleCatalog::availableForLink(page, pdf)),
                 (QStringList{"archive", "htmlArchive", "pdfArchive", "mhtmlArchive", "version", "input", "output", "reference"}));
        QVERIFY(names(RelationshipRoleCatalog::availableForLink(asset("v", "video/mp4"), asset("s", "audio/wav"))).contains("clip"));
        // An image anchor alone is offered region, but a video at the other end takes it away.
        QVERIFY(!names(RelationshipRoleCatalog::availableForLink(png, asset("v", "video/mp4"))).contains("region"));
    }

    // "link_add_" marks a forward intent and "link_as_" a reversed one; the rest must be a preset
    // name in its exact case. For unknown ids the preset and reverse columns are not compared.
    void intentsByTheirActionIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("forward reference") << "link_add_reference" << true << "reference" << false;
        QTest::newRow("reversed html") << "link_as_htmlArchive" << true << "htmlArchive" << true;
        QTest::newRow("capital R") << "link_add_Reference" << false << "" << false;
        QTest::newRow("no preset") << "link_add_" << false << "" << false;
        QTest::newRow("other menu id") << "link_this_to_another" << false << "" << false;
    }
    void intentsByTheirActionIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, known);
        QFETCH(QString, preset);
        QFETCH(bool, reverse);
        const auto intent = RelationshipLinkIntent::fromAction(id);
        QCOMPARE(intent.has_value(), known);
        if (intent) {
            QCOMPARE(presetName(intent->preset()), preset);
            QCOMPARE(intent->reverse(), reverse);
            QCOMPARE(intent->actionId(), id);
        }
    }

    // Eleven presets in two directions give 22 ids. The set would come out smaller if two intents
    // shared an id, and adding a preset raises the expected number by two.
    void all22IdsRoundTrip()
    {
        QSet<QString> ids;
        for (const RelationshipRoleDefinition &d : RelationshipRoleCatalog::all())
            for (const bool reverse : {false, true}) {
                const RelationshipLinkIntent intent(d.preset, reverse);
                QCOMPARE(RelationshipLinkIntent::fromAction(intent.actionId()), intent);
                ids.insert(intent.actionId());
            }
        QCOMPARE(ids.size(), 22);
        // The key is coarser than the action id: the pdf archive and the general archive both
        // become "add_archive", so they share their texts, while the direction is kept as "add" or
        // "as".
        QCOMPARE(linkIntentKey({RelationshipRolePreset::pdfArchive, false}), QStringLiteral("add_archive"));
        QCOMPARE(linkIntentKey({RelationshipRolePreset::region, true}), QStringLiteral("as_region"));
        QCOMPARE(linkIntentKey({RelationshipRolePreset::archive, false}), QStringLiteral("add_archive"));
    }

    void intentsAcceptAndOffer()
    {
        using P = RelationshipRolePreset;
        const Asset video = asset("v", "video/mp4"), sound = asset("s", "audio/wav"), png = asset("i", "image/png");
        // An asset can't be linked to itself; the next check refuses a target in the trash.
        QVERIFY(!RelationshipLinkIntent(P::reference, false).accepts(png, png));
        QVERIFY(!RelationshipLinkIntent(P::reference, false).accepts(png, asset("t", "image/png", {}, true)));
        QVERIFY(RelationshipLinkIntent(P::clip, false).accepts(video, sound));
        QVERIFY(!RelationshipLinkIntent(P::clip, false).accepts(video, png));
        // Reversing swaps the sides: forward, the video is the anchor and the sound the target, so
        // the reversed clip needs the sound as anchor and the video as target.
        QVERIFY(RelationshipLinkIntent(P::clip, true).accepts(sound, video));
        const auto ids = [](const QList<RelationshipLinkIntent> &list) {
            QStringList out;
            for (const auto &i : list)
                out << i.actionId();
            return out;
        };
        // This offer has its own order, with reference first, unlike the catalog's lists. Region
        // appears when the targets are images and drops out for a video. With no targets given,
        // the url anchor gets a single archive entry rather than one for each format.
        QCOMPARE(ids(RelationshipLinkIntent::available(png, {asset("x", "image/png"), asset("y", "image/png")})),
                 (QStringList{"link_add_reference", "link_add_version", "link_add_input", "link_add_output", "link_add_region"}));
        QCOMPARE(ids(RelationshipLinkIntent::available(png, {video})),
                 (QStringList{"link_add_reference", "link_add_version", "link_add_input", "link_add_output"}));
        QCOMPARE(ids(RelationshipLinkIntent::available(asset("u", "application/x-url"))),
                 (QStringList{"link_add_reference", "link_add_version", "link_add_input", "link_add_output", "link_add_archive"}));
    }

    // A pair has no direction, so its ids are kept in sorted order: of("c", "a") equals {"a",
    // "c"}. Three ids give three pairs, and removing that existing one leaves a-b and b-c.
    void referencePlan()
    {
        const QList<ReferenceAssetPair> all = ReferenceLinkPlan::allPairs({"c", "a", "b"});
        QCOMPARE(all, (QList<ReferenceAssetPair>{{"a", "b"}, {"a", "c"}, {"b", "c"}}));
        QCOMPARE(ReferenceLinkPlan::missingPairs({"c", "a", "b"}, {ReferenceAssetPair::of("c", "a")}),
                 (QList<ReferenceAssetPair>{{"a", "b"}, {"b", "c"}}));
    }

    void sessionAddsOnceAndUndoesNewestFirst()
    {
        ScriptedStore store;
        // The session works through a pointer, so the store is declared first and is therefore
        // destroyed after it.
        RelationshipLinkSession session(&store);
        // B twice and the anchor itself: one link.
        RelationshipLinkOutcome outcome = quonta::waitFor(session.add("A", {"B", "B", "A"}, false, "reference", "related"));
        QVERIFY(!outcome.error);
        QCOMPARE(session.created().size(), 1);
        // A reference from B to A is a reference between A and B: nothing new.
        ScriptedStore peers;
        peers.links = {relation("B", "A", "related", QStringLiteral("reference"))};
        RelationshipLinkSession peerSession(&peers);
        quonta::waitFor(peerSession.add("A", {"B"}, false, "reference", "related"));
        QCOMPARE(peerSession.created().size(), 0);
        // A version has a direction: one from B to A does not stand for one from A to B.
        ScriptedStore versions;
        versions.links = {relation("B", "A", "child", QStringLiteral("version"))};
        RelationshipLinkSession versionSession(&versions);
        quonta::waitFor(versionSession.add("A", {"B"}, false, "version", "child"));
        QCOMPARE(versionSession.created().size(), 1);

        // Two made: undone newest first.
        ScriptedStore two;
        RelationshipLinkSession twoSession(&two);
        quonta::waitFor(twoSession.add("A", {"B", "C"}, false, "version", "child"));
        // Drops the entries left by add, so that the next comparison sees the calls of undo alone.
        two.calls.clear();
        quonta::waitFor(twoSession.undo());
        // Undo reads the anchor's links again before each detach; that fresh read is what lets it
        // notice a link that was changed or deleted in the meantime.
        QCOMPARE(two.calls, (QStringList{"read A", "detach new2", "read A", "detach new1"}));
        QVERIFY(two.links.isEmpty());
        QVERIFY(twoSession.created().isEmpty());
    }

    void sessionUndoRefusesAChangedLinkAndSkipsADeletedOne()
    {
        ScriptedStore store;
        RelationshipLinkSession session(&store);
        quonta::waitFor(session.add("A", {"B", "C"}, false, "version", "child"));
        // This is new1, which undo reaches last, so new2 is already detached when the changed link
        // stops it.
        store.links[0].role = QStringLiteral("output"); // the older link's role edited meanwhile
        try {
            // Undo reports a refusal by throwing, whereas add returns its failure inside the
            // outcome.
            quonta::waitFor(session.undo());
            QFAIL("undo went through a changed link");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("The link has changed since it was added"));
        }
        // The newer one was undone; the changed one stays remembered.
        QCOMPARE(session.created().size(), 1);
        QCOMPARE(store.links.size(), 1);
        // The busy state has to be released on the failing path too, not just after a successful
        // undo.
        QVERIFY(!session.busy());

        ScriptedStore gone;
        RelationshipLinkSession goneSession(&gone);
        quonta::waitFor(goneSession.add("A", {"B"}, true, "clip", "child"));
        QCOMPARE(gone.links.first().sourceAssetId, QStringLiteral("B")); // reversed: B is the source
        // The link was deleted elsewhere. Undo must count it as already gone and forget it rather
        // than fail.
        gone.links.clear();
        quonta::waitFor(goneSession.undo());
        QVERIFY(goneSession.created().isEmpty());

        // A failure half way keeps what was made and says why.
        ScriptedStore failing;
        // The second create, the one for C, is refused. D would succeed if it were tried, so the
        // single created link checked below shows that add stops at the first failure.
        failing.failCreateAt = 1;
        RelationshipLinkSession failingSession(&failing);
        const RelationshipLinkOutcome outcome = quonta::waitFor(failingSession.add("A", {"B", "C", "D"}, false, "input", "child"));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.errorText, QStringLiteral("refused"));
        QCOMPARE(failingSession.created().size(), 1);
    }

    // A line end may be cut in two by the chunks: the CR closes "data: a", and the LF opening the
    // next chunk belongs to it, so no empty line appears between them. The doubled LF does yield
    // an empty line, and "data: d" is held back until finish(), which hands it out once.
    void lineSplitterEndsLinesAtLfCrOrBoth()
    {
        LoopbackLineSplitter splitter;
        QList<QByteArray> lines = splitter.feed("data: a\r");
        lines += splitter.feed("\ndata: b\rdata: c\n\ndata: d");
        QCOMPARE(lines, (QList<QByteArray>{"data: a", "data: b", "data: c", ""}));
        QCOMPARE(splitter.finish(), std::optional<QByteArray>("data: d"));
        QCOMPARE(splitter.finish(), std::nullopt);
    }

    void textsInBothLanguages()
    {
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
        const auto &version = RelationshipRoleCatalog::definition(RelationshipRolePreset::version);
        QCOMPARE(version.label(*en), QStringLiteral("Version"));
        QCOMPARE(version.label(*fr), QStringLiteral("Version"));
        QCOMPARE(RelationshipRoleCatalog::definition(RelationshipRolePreset::input).label(*fr), QStringLiteral("Entrée"));
        QCOMPARE(RelationshipRoleCatalog::definition(RelationshipRolePreset::archive).label(*fr), QStringLiteral("Archive"));
        QCOMPARE(en->linkFlowResult(2), QStringLiteral("Added 2 links."));
        // select() picks a text by key and branch and fills the named placeholder; here "other" is
        // the branch and "error" the placeholder.
        QCOMPARE(fr->select("linkFlowFailedMessage", "other", {{"error", "x"}}), QStringLiteral("Échec de la liaison des éléments : x"));
        QCOMPARE(en->select("linkFlowUndoFailedMessage", "other", {{"error", "The link has changed since it was added"}}),
                 QStringLiteral("Could not undo all links: The link has changed since it was added"));
        QCOMPARE(fr->select("linkPickerReverseConfirmLabel", "reference"), QStringLiteral("Lier les médias"));
    }

    // The first group is the source side and the second the target side. Reversing an intent puts
    // the anchor in the second group, so with a reversed version B is the original work and A
    // comes after it.
    void workspacesPutEachAssetOnItsSide()
    {
        using P = RelationshipRolePreset;
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        Asset anchor = asset("A", "image/png");
        Asset blank = asset("B", "image/png");
        blank.title = QStringLiteral("   ");
        const QList<Asset> three{blank, asset("C", "image/png"), asset("D", "image/png")};
        const auto reversedVersion = relationshipWorkspacePlan(*en, anchor, {P::version, true}, {blank});
        QCOMPARE(reversedVersion.groups[0].title, QStringLiteral("Original work"));
        QCOMPARE(reversedVersion.groups[0].assetIds, QStringList{"B"});
        QCOMPARE(reversedVersion.groups[0].names, QStringList{"B.bin"}); // blanks only: the file name
        QCOMPARE(reversedVersion.groups[1].assetIds, QStringList{"A"});
        const auto input = relationshipWorkspacePlan(*en, anchor, {P::input, false}, three);
        // The title carries a count when its group holds several assets, here three; the single
        // anchor opposite is titled without one.
        QCOMPARE(input.groups[0].title, QStringLiteral("Source material (3)"));
        QCOMPARE(input.groups[1].title, QStringLiteral("Result"));
        QVERIFY(input.arrowAfterFirst);
        QVERIFY(input.help.isEmpty());
        // With nothing chosen yet the target group shows a prompt. The plan's key is the coarse
        // "archive" rather than the pdf preset's name, and the help text is looked up by that key.
        const auto pdf = relationshipWorkspacePlan(*en, asset("U", "application/x-url"), {P::pdfArchive, false}, {});
        QCOMPARE(pdf.key, QStringLiteral("archive"));
        QCOMPARE(pdf.groups[1].emptyText, QStringLiteral("Choose assets from the library"));
        QCOMPARE(pdf.help, en->linkWorkspaceHelp(QStringLiteral("archive")));
    }
};

// Provides a main with a core application only, so the test needs no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RelationshipLogicTest)
#include "relationship_logic_test.moc"
