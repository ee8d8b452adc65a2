// What the center panel shows for a navigation history, as a table: the content from the base
// entry (the grid, a tag group's tags or its assets), the detail view or graph over it, the
// command surface; and which drags from outside may be imported.
#include "features/home/logic/center_panel_view.h"

#include <QTest>

using namespace CenterPanelView;

namespace {

// These four build one history entry each, so a row of the table reads like the path a user took.
NavigationState all() { return FilterState{AssetFilter::all()}; }
// The title is fixed, since describe() prints the group's id and not its name.
NavigationState group(const char *id) { return TagGroupViewState{QLatin1String(id), QStringLiteral("Group")}; }
NavigationState detail(const char *id) { return DetailViewState{QLatin1String(id)}; }
NavigationState graph(const char *id) { return AssetGraphState{QLatin1String(id)}; }

// "grid", "tags g1" or "assets g1", then " under detail a1" / " under graph a1", then " +bars".
QString describe(const View &v)
{
    // Turns a view into one short text, so that a row can state its whole expected result and a
    // failure shows both sides in words. The group id is written only for the two kinds of tag
    // content, and the asset id only when something covers the content.
    QString out = v.content == Content::grid ? QStringLiteral("grid")
                  : v.content == Content::tagRows ? QStringLiteral("tags ") + v.tagGroupId
                                                  : QStringLiteral("assets ") + v.tagGroupId;
    if (v.cover != Cover::none)
        out += (v.cover == Cover::detail ? QStringLiteral(" under detail ") : QStringLiteral(" under graph ")) + v.coverAssetId;
    if (v.commandSurface)
        out += QStringLiteral(" +bars");
    return out;
}

} // namespace

class CenterPanelViewTest : public QObject {
    Q_OBJECT

private slots:
    void historiesGiveContentAndCover_data()
    {
        QTest::addColumn<QList<NavigationState>>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("assets"); // the tag group page shows its assets
        QTest::addColumn<QString>("view");
        QTest::newRow("start") << QList<NavigationState>{all()} << 0 << false << "grid +bars";
        // Index 0 points at nothing here; the view must fall back to the plain grid instead of
        // reading an entry.
        QTest::newRow("empty history") << QList<NavigationState>{} << 0 << false << "grid +bars";
        QTest::newRow("detail over the grid") << QList<NavigationState>{all(), detail("a1")} << 1 << false
                                              << "grid under detail a1 +bars";
        QTest::newRow("graph over the grid") << QList<NavigationState>{all(), graph("a1")} << 1 << false
                                             << "grid under graph a1 +bars";
        // The same history as in the next row: only the `assets` flag decides between the tags,
        // which have no bars, and the assets, which have them.
        QTest::newRow("tag group: tags, no bars") << QList<NavigationState>{all(), group("g1")} << 1 << false << "tags g1";
        QTest::newRow("tag group: assets with bars") << QList<NavigationState>{all(), group("g1")} << 1 << true
                                                     << "assets g1 +bars";
        // The content comes from the group below the detail and not from the first entry. The bars
        // follow that content too, so there are none.
        QTest::newRow("detail over a tag group page") << QList<NavigationState>{all(), group("g1"), detail("a1")} << 2 << false
                                                      << "tags g1 under detail a1";
        // Entry 2 is the cover. Going down from it, the graph at 1 is passed over and the group at
        // 0 gives the content, so only the topmost cover shows.
        QTest::newRow("graph then detail over a group") << QList<NavigationState>{group("g1"), graph("a1"), detail("a2")} << 2
                                                        << true << "assets g1 under detail a2 +bars";
        // With no base entry anywhere below, the content is the grid, as for an empty history.
        QTest::newRow("detail and graph only") << QList<NavigationState>{detail("a1"), graph("a2")} << 1 << false
                                               << "grid under graph a2 +bars";
        // The current entry is 1, so the detail at 2, left by going back, has no say.
        QTest::newRow("back below a detail") << QList<NavigationState>{all(), group("g1"), detail("a1")} << 1 << false
                                             << "tags g1";
        // A page replaces the group below it as the base, so the result is the grid and not "tags
        // g1".
        QTest::newRow("a page entry is grid level") << QList<NavigationState>{group("g1"), PageState{QStringLiteral("p")}} << 1
                                                    << false << "grid +bars";
    }
    void historiesGiveContentAndCover()
    {
        QFETCH(QList<NavigationState>, entries);
        QFETCH(int, current);
        QFETCH(bool, assets);
        QFETCH(QString, view);
        // One comparison covers content, ids, cover and bars together.
        QCOMPARE(describe(viewFor(entries, current, assets)), view);
    }

    void takesOnlyDragsFromOutside_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("files") << QStringList{"text/uri-list"} << true;
        QTest::newRow("a web page's HTML") << QStringList{"text/html", "text/plain"} << true;
        // The type carries a parameter after the semicolon, so comparing it for equality with
        // "text/plain" would not be enough.
        QTest::newRow("text with a charset") << QStringList{"text/plain;charset=utf-8"} << true;
        QTest::newRow("a browser link") << QStringList{"text/x-moz-url"} << true;
        // Plain text alone is accepted, but the app's own type in the list overrules it; otherwise
        // dragging an asset within the window would offer to import it again.
        QTest::newRow("our own asset drag") << QStringList{kAssetDragMimeType, "text/plain"} << false;
        // Picture data without a file, a link or text does not count as something to import.
        QTest::newRow("an image only") << QStringList{"image/png"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void takesOnlyDragsFromOutside()
    {
        QFETCH(QStringList, formats);
        QFETCH(bool, accepted);
        QCOMPARE(hasExternalFileItems(formats), accepted);
    }
};

// Only plain functions are tested, so no application object or window is needed.
QTEST_APPLESS_MAIN(CenterPanelViewTest)
#include "center_panel_view_test.moc"
