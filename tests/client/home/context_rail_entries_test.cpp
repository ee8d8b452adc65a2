// The media context rail's data without a view: replies read into entries, kinds, categories and
// their order, role labels, the category filter and the Linked tab's sections.
#include "context_rail/logic/context_rail_entries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace context_rail;

namespace {

// Feeds reply JSON or hand-built entries to the context rail's functions and compares what comes
// back. The JSON path goes through relationshipEntries and relatedEntries, which parse a decoded
// array; the filter and section tests skip parsing and build entries with link and suggestion,
// which fill in a few fields and leave the rest at their defaults. Categories, role labels,
// filtered lists and sections are then derived from those entries. The tests share no state, so
// their order does not matter.
Entry link(LinkKind kind, std::optional<QString> role = std::nullopt, QString type = QStringLiteral("child"))
{
    Entry e;
    e.kind = kind;
    e.role = std::move(role);
    e.relationshipType = std::move(type);
    e.relationshipId = QStringLiteral("r");
    e.sourceAssetId = QStringLiteral("s");
    e.assetId = QStringLiteral("a");
    return e;
}

// Leaves kind at its default. The tests below need that default to count as a suggestion, because
// they expect the categories of these entries to come from the signal codes and not from a role.
Entry suggestion(QString id, QStringList codes, double match = 60, double colour = 0, double score = 0)
{
    Entry e;
    e.assetId = std::move(id);
    e.signalCodes = std::move(codes);
    e.matchPercent = match;
    e.colorScore = colour;
    e.score = score;
    return e;
}

// A reply body as the relationship repository hands it on: a decoded array.
QJsonArray array(const QByteArray &body) { return QJsonDocument::fromJson(body).array(); }

// Keeps order and duplicates, so one comparison with a literal list catches a dropped, an extra
// and a misplaced entry.
QStringList ids(const QList<Entry> &entries)
{
    QStringList out;
    for (const Entry &e : entries)
        out << e.assetId;
    return out;
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data is no test itself: it
// fills the table for the slot of the same name, which then runs once per row.
class ContextRailEntriesTest : public QObject {
    Q_OBJECT

private slots:
    // Both directions read into kinds; absent types count as "child"; elements of the wrong
    // shape and assets without an id are skipped; fallback names and the managed flag.
    void relationshipListsAreRead()
    {
        // Seven elements, of which the first four survive. The fifth falls out for its empty asset
        // id, the sixth because its relationship is a string, the last because it is no object at
        // all.
        const QByteArray body = R"([
            {"relationship": {"id": "r1", "source_asset_id": "x", "target_asset_id": "open", "role": "clip",
                              "show_target_in_grid": true},
             "asset": {"id": "x", "filename": "x.png", "mime_type": "image/png", "width": 1920, "height": 1080}},
            {"relationship": {"relationship_type": "derivation"}, "asset": {"id": "d", "is_managed": false}},
            {"relationship": {"relationship_type": "related", "role": null}, "asset": {"id": 12, "title": "Titled"}},
            {"relationship": {"relationship_type": "board"}, "asset": {"id": "b", "rating": "12.0"}},
            {"relationship": {}, "asset": {"id": ""}},
            {"relationship": "no", "asset": {"id": "z"}},
            7
        ])";
        const QList<Entry> incoming = relationshipEntries(array(body), true);
        // Survivors stay in reply order, which the indexes below rely on. The numeric id 12 comes
        // back as the text "12".
        QCOMPARE(ids(incoming), QStringList({"x", "d", "12", "b"}));
        const Entry &x = incoming[0];
        QCOMPARE(x.kind, LinkKind::source); // a child link read incoming: the open asset's parent
        // The direction outranks the role: this link carries the role clip, yet read incoming it
        // is a source.
        QCOMPARE(category(x), Category::source);
        QCOMPARE(x.relationshipType, QStringLiteral("child"));
        QCOMPARE(x.relationshipId, QStringLiteral("r1"));
        QVERIFY(x.showTargetInGrid);
        QCOMPARE(x.asset.width, 1920);
        QVERIFY(x.asset.isManaged); // neither flag given
        // A derivation depends on the direction too: incoming it names the source, outgoing
        // (further down) the output.
        QCOMPARE(incoming[1].kind, LinkKind::derivationSource);
        QVERIFY(!incoming[1].asset.isManaged);
        QCOMPARE(incoming[1].title, QStringLiteral("Linked asset")); // no name, no role
        QCOMPARE(incoming[2].kind, LinkKind::explicitRelated);
        QCOMPARE(incoming[2].title, QStringLiteral("Titled"));
        // A type that is not child, derivation or related, here "board", ends up as a plain link.
        QCOMPARE(incoming[3].kind, LinkKind::linked);
        QVERIFY(!incoming[3].asset.rating); // "12.0" is no integer

        // The same body read from the other side: the first element turns from source into child,
        // and now its role clip decides the category.
        const QList<Entry> outgoing = relationshipEntries(array(body), false);
        QCOMPARE(outgoing[0].kind, LinkKind::child);
        QCOMPARE(category(outgoing[0]), Category::clip);
        // The file name goes before the role: this entry has the role clip and is still titled
        // x.png.
        QCOMPARE(outgoing[0].title, QStringLiteral("x.png"));
        QCOMPARE(outgoing[1].kind, LinkKind::derivationOutput);
        QCOMPARE(category(outgoing[1]), Category::derivation);
        QCOMPARE(category(outgoing[2]), Category::explicitRelated);

        // A named role names an asset without a file name.
        const QList<Entry> named = relationshipEntries(array(R"([{"relationship": {"role": "version"}, "asset": {"id": "v"}}])"), false);
        QCOMPARE(named[0].title, QStringLiteral("version"));
    }

    void suggestionsAreRead()
    {
        // Numbers may arrive as text, as in "87.5", and signals may have the wrong shape, as in
        // the third element, where a string stands in place of an array.
        const QByteArray body = R"([
            {"asset": {"id": "a"}, "signals": ["same_media_kind", "shared_tags", "odd"], "match_percent": "87.5", "score": 3,
             "color_score": "0.25"},
            {"asset": {"id": "b", "filename": "b.jpg"}, "match_percent": 87.5},
            {"asset": {"id": "c"}, "match_percent": "n/a", "signals": "shared_tags"},
            {"asset": {"id": ""}, "match_percent": 99},
            {"other": {}}
        ])";
        const QList<Entry> entries = relatedEntries(array(body));
        // The element with an empty id and the one without an asset are dropped; a match that
        // cannot be read does not cost "c" its place.
        QCOMPARE(ids(entries), QStringList({"a", "b", "c"}));
        QCOMPARE(entries[0].matchPercent, 87.5);
        QCOMPARE(entries[0].colorScore, 0.25);
        // The codes are kept as received, "odd" included. Unknown ones drop out later, when
        // categories are derived.
        QCOMPARE(entries[0].signalCodes, QStringList({"same_media_kind", "shared_tags", "odd"}));
        QCOMPARE(entries[0].title, QStringLiteral("Related asset"));
        QCOMPARE(entries[0].kind, LinkKind::related);
        QVERIFY(!entries[0].relationshipId);
        QCOMPARE(entries[1].matchPercent, 87.5);
        // Text that is no number reads as 0, so such an entry falls to any minimum match above
        // that.
        QCOMPARE(entries[2].matchPercent, 0.0);
        QVERIFY(entries[2].signalCodes.isEmpty());
        // Reasons in their fixed order; unknown codes give nothing; none at all reads as a name match.
        QCOMPARE(relatedCategories(entries[0]), QList<Category>({Category::sharedTags, Category::sameType}));
        // The single category is the first of the ordered reasons: shared tags, although the reply
        // lists same_media_kind first.
        QCOMPARE(category(entries[0]), Category::sharedTags);
        QCOMPARE(categories(entries[2]), QList<Category>({Category::nameMatch}));
        QVERIFY(relatedEntries(array(R"([{"asset": {}}])")).isEmpty());
    }

    // The column "expected" holds the category as an int and "label" the text shown for the role.
    // A plain literal fits a QString column because Qt Test stores const char * values as QString.
    void linkCategoriesFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("label");
        QTest::newRow("screenshot") << "url_full_page_screenshot" << int(Category::archive) << "Screenshot archive";
        // This label depends on the MIME type as well: the test passes application/pdf, while a
        // zip file with the same role reads "Offline archive".
        QTest::newRow("offline pdf") << "url_offline_archive" << int(Category::archive) << "PDF archive";
        QTest::newRow("recapture") << "url_recapture" << int(Category::capture) << "Recapture";
        QTest::newRow("embed") << "url_provider_capture" << int(Category::capture) << "Embed";
        QTest::newRow("crop") << "crop" << int(Category::capture) << "Crop";
        QTest::newRow("clip") << "clip" << int(Category::clip) << "Clip";
        QTest::newRow("version") << "version" << int(Category::version) << "Version";
        QTest::newRow("reference") << "reference" << int(Category::reference) << "Reference";
        QTest::newRow("input") << "input" << int(Category::flow) << "Input";
        QTest::newRow("output") << "output" << int(Category::flow) << "Output";
        // A role outside the known ones stays a plain link, and its label is made from its words:
        // split at underscores, each word capitalised.
        QTest::newRow("other") << "cover_art_source" << int(Category::linked) << "Cover Art Source";
        // No words remain between the underscores, so the label is empty but still present, unlike
        // the absent label of a missing role.
        QTest::newRow("underscores") << "__" << int(Category::linked) << "";
    }
    void linkCategoriesFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(int, expected);
        QFETCH(QString, label);
        // Child and linked entries must agree, so the role mapping holds for both kinds.
        QCOMPARE(int(category(link(LinkKind::child, role))), expected);
        QCOMPARE(int(category(link(LinkKind::linked, role))), expected);
        QCOMPARE(roleLabel(role, QStringLiteral("application/pdf")), std::optional<QString>(label));
    }

    void roleLabelsWithoutARole()
    {
        QCOMPARE(roleLabel(std::nullopt, {}), std::nullopt);
        // A null string counts as no role, just like an absent optional.
        QCOMPARE(roleLabel(QString(), {}), std::nullopt);
        QCOMPARE(roleLabel(QStringLiteral("url_offline_archive"), QStringLiteral("application/zip")), QStringLiteral("Offline archive"));
        QCOMPARE(int(category(link(LinkKind::child))), int(Category::linked));
        QCOMPARE(int(category(link(LinkKind::source, QStringLiteral("clip")))), int(Category::source));
    }

    // Categories once each by rank; a selection that is not available counts as all.
    void filtersAndTheirOrder()
    {
        // Five category hits in four entries: "a" brings two, the source, the clip and "b" one
        // each. Shared folders occurs twice and is listed once, which leaves four.
        const QList<Entry> entries{suggestion("a", {"name_overlap", "shared_folders"}), link(LinkKind::source),
                                   link(LinkKind::child, QStringLiteral("clip")), suggestion("b", {"shared_folders"})};
        const QList<Category> available = availableCategories(entries);
        QCOMPARE(available, QList<Category>({Category::source, Category::clip, Category::sharedFolders, Category::nameMatch}));
        QCOMPARE(effectiveCategory(Category::clip, available), std::optional<Category>(Category::clip));
        // A valid category that no entry has gives nullopt, the same value that stands for no
        // filter, so a stale selection does not leave an empty list.
        QCOMPARE(effectiveCategory(Category::sharedTags, available), std::nullopt);
        QCOMPARE(effectiveCategory(std::nullopt, available), std::nullopt);
        // Comparing neighbours is enough to prove the whole order. It also ties rank to
        // declaration: a new category has to be declared at its place in the order, and
        // kCategoryCount has to grow with it.
        for (int i = 1; i < kCategoryCount; ++i)
            QVERIFY(sortRank(Category(i - 1)) < sortRank(Category(i)));
        QCOMPARE(legendColor(Category::explicitRelated), QColor("#7E57C2"));
        QCOMPARE(labelMessage(Category::explicitRelated), QStringLiteral("contextRailCategoryPeer"));
        // Keys are spelled differently from signal codes: "sharedColors" here, "shared_colors" in
        // a reply.
        QCOMPARE(categoryFromKey(QStringLiteral("sharedColors")), std::optional<Category>(Category::sharedColors));
        QCOMPARE(categoryFromKey(QString()), std::nullopt);
    }

    // The minimum match and the maximum apply after the filter; colours sort by colour, then score.
    void relatedTilesAreFilteredThenCut()
    {
        // The values sit on the edges: 49.9 and 50 lie on either side of the minimum used below,
        // and "low" and "top" tie on colour so that the score has to decide.
        const QList<Entry> entries{suggestion("low", {"shared_colors"}, 49.9, 0.9, 1), suggestion("mid", {"shared_colors"}, 50, 0.5, 2),
                                   suggestion("top", {"shared_colors", "shared_tags"}, 80, 0.9, 5),
                                   suggestion("tags", {"shared_tags"}, 90)};
        // At colour 0.9 the score 5 puts "top" before "low" with 1; "mid" with 0.5 comes last
        // despite its score of 2. No minimum applies yet, so "low" is still there.
        QCOMPARE(ids(filteredRelated(entries, Category::sharedColors)), QStringList({"top", "low", "mid"}));
        // Other filters keep the incoming order: "top" with 80 stays ahead of "tags" with 90.
        QCOMPARE(ids(filteredRelated(entries, Category::sharedTags)), QStringList({"top", "tags"}));
        // The minimum is inclusive: 50 passes and 49.9 does not.
        QCOMPARE(ids(shownRelated(entries, std::nullopt, 50, 10)), QStringList({"mid", "top", "tags"}));
        QCOMPARE(ids(shownRelated(entries, std::nullopt, 50, 2)), QStringList({"mid", "top"}));
        // The cut must come after the sort. In incoming order "mid" would be the first to reach 50
        // and would take the only place.
        QCOMPARE(ids(shownRelated(entries, Category::sharedColors, 50, 1)), QStringList({"top"}));
        QVERIFY(shownRelated(entries, std::nullopt, 95, 10).isEmpty());
        // Percentages are rounded to whole numbers, a half going up: 87.5 gives 88, 49.4 gives 49.
        QCOMPARE(matchText(87.5), QStringLiteral("88% match"));
        QCOMPARE(matchChipText(49.4), QStringLiteral("49%"));
    }

    // Sections in order, empty ones left out; plain children under "Linked assets" only when
    // the whole result has a source.
    void linkedSectionsInOrder()
    {
        const QList<Entry> shown{link(LinkKind::child, QStringLiteral("crop")),
                                 link(LinkKind::child, QStringLiteral("url_pdf_archive")),
                                 link(LinkKind::child, QStringLiteral("url_area_capture")),
                                 link(LinkKind::derivationOutput),
                                 link(LinkKind::explicitRelated, std::nullopt, QStringLiteral("related")),
                                 link(LinkKind::linked, std::nullopt, QStringLiteral("board")),
                                 link(LinkKind::child)};
        // Turns a section into "title=indexes", with the preset in place of a missing title. The
        // indexes point into the list handed to linkedSections, not into the section.
        auto describe = [](const QList<Section> &sections) {
            QStringList out;
            for (const Section &s : sections) {
                QStringList indexes;
                for (int i : s.entries)
                    indexes << QString::number(i);
                out << (s.titleMessage.isEmpty() ? "preset:" + s.preset : s.titleMessage) + "=" + indexes.join(',');
            }
            return out;
        };
        // Entry 2, a capture role without a section of its own, joins the plain child 6. The board
        // link 5 gets a separate section under the same title, after the reference one.
        QCOMPARE(describe(linkedSections(shown, false)),
                 QStringList({"preset:region=0", "preset:archive=1", "contextRailSectionLinked=2,6", "contextRailSectionDerivedOutput=3",
                              "preset:reference=4", "contextRailSectionLinked=5"}));
        QList<Entry> withSource = shown;
        // Prepending shifts the indexes by one, so the group 2,6 from above becomes 3,7.
        withSource.prepend(link(LinkKind::source));
        // Whether a source exists is passed in, not looked up in the list, because a filter may
        // have hidden the source from the shown entries.
        const QStringList described = describe(linkedSections(withSource, true));
        QCOMPARE(described.first(), QStringLiteral("contextRailSectionSource=0"));
        QVERIFY(described.contains(QStringLiteral("contextRailSectionLinkedAssets=3,7")));
    }
};

// Creates no application object, so code tested here must manage without an event loop.
QTEST_APPLESS_MAIN(ContextRailEntriesTest)
#include "context_rail_entries_test.moc"
