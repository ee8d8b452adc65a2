// The menus without a window: where a menu and its submenus open, what each asset menu holds for
// the asset it is opened on, the header's texts, and the rules the actions follow.
#include "asset_action_rules.h"
#include "context_menu_item.h"
#include "localization/app_localizations.h"
#include "menu_definitions.h"

#include <gtest/gtest.h>

namespace {

// One row of the placement table. The menu's height is given as an estimate because the side it
// opens on is chosen before a panel exists; topLeftForEstimate is where a panel of exactly the
// allowed height then has its top-left corner.
struct PlacementCase {
    const char *name;
    QSizeF window;
    QPointF pointer;
    double estimate;
    MenuPlacement expected;
    QPointF topLeftForEstimate;
};

// Builds an expected placement in one line of the table. The default windowHeight of 900 matches
// the height of every window in the cases; a case with another window height has to pass its own,
// since the field belongs to the placement being compared.
MenuPlacement placed(bool left, bool up, double width, double maxHeight, MenuCorner origin, double windowHeight = 900)
{
    MenuPlacement p;
    p.windowHeight = windowHeight;
    p.opensLeft = left;
    p.opensUp = up;
    p.width = width;
    p.maxHeight = maxHeight;
    p.origin = origin;
    return p;
}

// An asset with just the fields the menus and rules are tested on. The id is fixed at a1, so a
// test that needs two distinct assets has to change one of them itself, as PathsIdsAndTags does
// with a2.
Asset assetOf(QString mime, QString filename = QStringLiteral("a.bin"))
{
    Asset asset;
    asset.id = QStringLiteral("a1");
    asset.mimeType = std::move(mime);
    asset.filename = std::move(filename);
    // Managed is the starting point, so a test gets a referenced asset by flipping this one flag
    // and any difference in the menu comes from it.
    asset.isManaged = true;
    return asset;
}

// A row with only the fields that grouping and height estimates depend on. The label is left
// unset, so a failing comparison has to be read by id.
ContextMenuItem item(QString id, QString section = {}, bool divider = false)
{
    ContextMenuItem it;
    it.id = std::move(id);
    it.sectionTitle = std::move(section);
    it.dividerBefore = divider;
    return it;
}

// Searches depth first: a row is compared before its children, and its children before the next
// row, so the first match in display order wins. Returns null when no row has the id. The result
// points into the given list or its nested children and lasts only as long as they do.
const ContextMenuItem *findRow(const QList<ContextMenuItem> &items, const QString &id)
{
    for (const ContextMenuItem &it : items) {
        if (it.id == id)
            return &it;
        // Submenu rows are found as well, so callers can ask for a row by id without knowing which
        // submenu holds it.
        if (const ContextMenuItem *child = findRow(it.children, id))
            return child;
    }
    return nullptr;
}

Tag tagOf(QString id)
{
    Tag tag;
    // Copied rather than moved, because the name on the next line is still built from id.
    tag.id = id;
    tag.name = QStringLiteral("name-") + id;
    return tag;
}

} // namespace

TEST(ContextMenuPlacement, OpensTowardsTheRoomItHasAndNeverNarrowerThan100)
{
    // The horizontal results can be traced from the pointer. At x 1200 of 1400 only 200 is left on
    // the right, so the 300 wide menu opens leftwards from 900. At 250 of 400 the left side gives
    // 250 - 8 = 242, and the left edge lands on 8. At 50 of 150 the right side less 8 would be 92,
    // and the minimum raises it to 100.
    const std::vector<PlacementCase> cases = {
        {"wide window, pointer near the right edge", {1400, 900}, {1200, 100}, 200,
         placed(true, false, 300, 200, MenuCorner::topRight), {900, 100}},
        {"narrow window: width is the room left minus 8", {400, 900}, {250, 100}, 200,
         placed(true, false, 242, 200, MenuCorner::topRight), {8, 100}},
        {"tiny window, pointer left of centre: rightwards at the minimum", {150, 900}, {50, 100}, 200,
         placed(false, false, 100, 200, MenuCorner::topLeft), {50, 100}},
        {"twenty rows low in the window open upwards, kept 8 inside the top", {1400, 900}, {100, 700}, 16 + 20 * 34,
         placed(false, true, 300, 696, MenuCorner::bottomLeft), {100, 8}},
        {"fits the window but not below the pointer: moved up until it shows whole", {1400, 900}, {100, 400}, 600,
         placed(false, false, 300, 600, MenuCorner::topLeft), {100, 292}},
        {"taller than the window: from its top, limited to it and scrolled", {1400, 900}, {100, 300}, 1000,
         placed(false, false, 300, 884, MenuCorner::topLeft), {100, 8}},
        {"both ways: bottom-right corner at the pointer", {1400, 900}, {1300, 800}, 400,
         placed(true, true, 300, 400, MenuCorner::bottomRight), {1000, 400}},
    };
    for (const PlacementCase &c : cases) {
        // Vertical results for a window 900 high: an estimate of 696 at y 700 goes upwards, and
        // 700 - 696 = 4 is held at 8. An estimate of 600 at y 400 would end at 1000, so the top
        // moves to 900 - 8 - 600 = 292. An estimate of 1000 is cut to 900 - 2 * 8 = 884 and starts
        // at 8.
        const MenuPlacement p = placeMenu(c.window, c.pointer, c.estimate);
        EXPECT_EQ(p, c.expected) << c.name;
        // The pointer and the panel's height are passed in again because the placement holds the
        // direction and limits, not a finished position. Using maxHeight as the height checks the
        // tallest panel the placement allows; in the upward cases a shorter panel would have a
        // different top.
        EXPECT_EQ(p.topLeft(c.pointer, p.maxHeight), c.topLeftForEstimate) << c.name;
    }
}

TEST(ContextMenuPlacement, SubmenuCornersFollowTheRowAndTheRoom)
{
    const QSizeF window(1400, 900);
    // The estimate decides the direction, while topLeft is worked out for a panel of a fixed size.
    // The two are separate inputs, so the estimate of 300 in the upward cases does not appear in
    // their expected corner.
    struct Case {
        const char *name;
        QRectF row;
        double estimate;
        bool left, up;
        QPointF topLeft; // for a 200 x 100 panel
    };
    // The first row ends at x 400, so the submenu starts at 400 + 1 = 401 and at 100 - 8 = 92.
    // Leftwards from a row at 1000 it starts at 1000 - 1 - 200 = 799. Upwards, the row's bottom of
    // 832 plus 8 gives a lower edge at 840, and a panel 100 high therefore starts at 740.
    const std::vector<Case> cases = {
        {"right, down: top-left at the row's top-right (1, -8)", {100, 100, 300, 32}, 100, false, false, {401, 92}},
        {"left, down: little room on the right, row far from the left", {1000, 100, 300, 32}, 100, true, false, {799, 92}},
        {"little room on the right but the row starts within 300: still right", {250, 100, 1000, 32}, 100, false, false, {1251, 92}},
        {"right, up: bottom-left at the row's bottom-right (1, 8)", {100, 800, 300, 32}, 300, false, true, {401, 740}},
        {"left, up", {1000, 800, 300, 32}, 300, true, true, {799, 740}},
    };
    for (const Case &c : cases) {
        // With a row from 1000 to 1300 the right side has 100 left and the left side 1000, so it
        // opens left. With a row from 250 to 1250 the right side has 150, but the left has only
        // 250, less than 300, and the submenu stays on the right.
        const SubmenuPlacement p = placeSubmenu(window, c.row, c.estimate);
        EXPECT_EQ(p.opensLeft, c.left) << c.name;
        EXPECT_EQ(p.opensUp, c.up) << c.name;
        EXPECT_EQ(p.topLeft(c.row, 200, 100), c.topLeft) << c.name;
    }
}

TEST(ContextMenuPlacement, EstimateCountsHeadersRowsDividersAndSections)
{
    // Two rows that differ in each property the estimate looks at: the first carries a section
    // title, the second a divider and, from the next line, a multiline label.
    QList<ContextMenuItem> rows{item(QStringLiteral("a"), QStringLiteral("Open")), item(QStringLiteral("b"), {}, true)};
    rows[1].multiline = true;
    // The total is 156. The multiline row counts 68, twice the 34 of a plain row.
    EXPECT_EQ(estimateMenuHeight(rows), 16 + 34 + 28 + 68 + 10);
    // With an asset header the sum starts at 80 in place of 16, and the part for the rows stays
    // the same, giving 220.
    EXPECT_EQ(estimateMenuHeight(rows, {.asset = true}), 80 + 34 + 28 + 68 + 10);
    // A menu without rows still has a height: the tag header's parts add up on their own, 16 + 72
    // + 44 + 36 = 168. The description and the parents each add to it, so leaving out either flag
    // would make the estimate too small for a tag that has them.
    EXPECT_EQ(estimateMenuHeight({}, {.tag = true, .tagHasDescription = true, .tagHasParents = true}), 16 + 72 + 44 + 36);
    // A submenu counts every child as one line.
    EXPECT_EQ(estimateSubmenuHeight(rows), 16 + 34 + 28 + 34 + 10);
}

TEST(ContextMenuHeader, BytesAndTypeBadge)
{
    using MenuDefinitions::formatBytes;
    using MenuDefinitions::friendlyType;
    // Units step at powers of 1024, and the last value below a step stays in the smaller unit:
    // 1023 is still bytes, written without a decimal. Larger units show one decimal even when it
    // is zero, so 1536 / 1024 gives 1.5 KB and 1048576 gives 1.0 MB.
    EXPECT_EQ(formatBytes(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(formatBytes(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(formatBytes(1048576), QStringLiteral("1.0 MB"));
    EXPECT_EQ(formatBytes(1073741824), QStringLiteral("1.0 GB"));
    // The pairs where type and name disagree show which one decides. song.longext gets FLAC from
    // its type, while README gets READ from its name, cut to four letters like webarchive to WEBA.
    // Image/PNG with a name that has no extension shows that the type is recognised in mixed case.
    const std::vector<std::tuple<QString, QString, QString>> types = {
        {"image/vnd.adobe.photoshop", "x.psd", "PSD"},   {"application/vnd.adobe.illustrator", "x.ai", "AI"},
        {"application/postscript", "x.eps", "EPS"},      {"application/pdf", "x.pdf", "PDF"},
        {"image/svg+xml", "x.svg", "SVG"},               {"image/jpeg", "photo.jpeg", "JPEG"},
        {"application/x-webarchive", "page.webarchive", "WEBA"}, {"text/markdown", "README", "READ"},
        {"audio/flac", "song.longext", "FLAC"},          {"Image/PNG", "noext", "PNG"},
    };
    for (const auto &[mime, name, badge] : types)
        EXPECT_EQ(friendlyType(mime, name), badge) << qPrintable(mime) << " " << qPrintable(name);
}

TEST(AssetMenus, RowsFollowTheAssetsTypeStorageAndLinks)
{
    AppLocalizationsEn en;
    // Lists only the rows that depend on the asset. Rows not named in either list are left
    // unchecked, so adding a row common to all assets does not disturb this test.
    struct Case {
        const char *name;
        Asset asset;
        QStringList present;
        QStringList absent;
    };
    Asset referenced = assetOf(QStringLiteral("image/png"));
    referenced.isManaged = false;
    const std::vector<Case> cases = {
        {"managed image", assetOf(QStringLiteral("image/png")), {"reanalyze_colors", "add_to_folders", "move_to_folders"}, {"move_to_managed", "set_thumbnail_from_video_frame"}},
        {"referenced image", referenced, {"move_to_managed"}, {}},
        {"video", assetOf(QStringLiteral("video/mp4")), {"set_thumbnail_from_video_frame", "reanalyze_colors"}, {}},
        {"audio", assetOf(QStringLiteral("audio/mpeg")), {}, {"reanalyze_colors", "set_thumbnail_from_video_frame"}},
        {"markdown", assetOf(QStringLiteral("application/markdown")), {"reanalyze_colors"}, {}},
        {"pdf", assetOf(QStringLiteral("application/pdf")), {"reanalyze_colors"}, {}},
    };
    for (const Case &c : cases) {
        // menuIds lists a submenu's children right after their parent, so a row counts as present
        // even when it sits inside a submenu.
        const QStringList ids = menuIds(MenuDefinitions::assetCardMenu(en, c.asset, false));
        for (const QString &id : c.present)
            EXPECT_TRUE(ids.contains(id)) << c.name << " lacks " << qPrintable(id);
        for (const QString &id : c.absent)
            EXPECT_FALSE(ids.contains(id)) << c.name << " has " << qPrintable(id);
    }
}

TEST(AssetMenus, DownloadLinkEnablesRedownloadOnlyInTheOrdinaryMenu)
{
    AppLocalizationsEn en;
    // Only a non-empty download_url in an object inside a JSON array counts as a link. A lone
    // object is not enough, nor is a plain string in the array, and entries without the key are
    // passed over: the last case finds its link in the second entry.
    const std::vector<std::pair<std::optional<QString>, bool>> links = {
        {std::nullopt, false},
        {QStringLiteral(""), false},
        {QStringLiteral("not json"), false},
        {QStringLiteral("{\"download_url\":\"http://x\"}"), false},
        {QStringLiteral("[{\"download_url\":\"\"}]"), false},
        {QStringLiteral("[\"http://x\", {\"page\":\"y\"}]"), false},
        {QStringLiteral("[{\"page\":\"y\"}, {\"download_url\":\"http://example.org/a.png\"}]"), true},
    };
    for (const auto &[text, enabled] : links) {
        Asset asset = assetOf(QStringLiteral("image/png"));
        asset.links = text;
        const ContextMenuItem *row = findRow(MenuDefinitions::assetCardMenu(en, asset, false), QStringLiteral("relink_download"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->enabled, enabled) << qPrintable(text.value_or(QStringLiteral("(none)")));
        asset.isMissing = true;
        const ContextMenuItem *missing = findRow(MenuDefinitions::assetCardMissingMenu(en, asset), QStringLiteral("relink_download"));
        ASSERT_NE(missing, nullptr);
        EXPECT_FALSE(missing->enabled);
    }
    // With several usable links the order of the array decides, so a is taken and b ignored.
    EXPECT_EQ(MenuDefinitions::firstDownloadLink(QStringLiteral("[{\"download_url\":\"a\"},{\"download_url\":\"b\"}]")), QStringLiteral("a"));
}

// The Link submenu follows the asset's kind: a web link offers saved copies, a sound clips.
TEST(AssetMenus, LinkSubmenuOffersTheWaysTheAssetCanBeLinked)
{
    AppLocalizationsEn en;
    AppLocalizationsFr fr;
    // The list is kept in a variable because link points into it for the rest of the test.
    const QList<ContextMenuItem> menu = MenuDefinitions::assetCardMenu(fr, assetOf(QStringLiteral("audio/mpeg")), false);
    const ContextMenuItem *link = findRow(menu, QStringLiteral("link_menu"));
    ASSERT_NE(link, nullptr);
    // The French texts are compared because they go through the same builder: a label written into
    // the menu code instead of taken from the localizations would fail here.
    EXPECT_EQ(link->label, QStringLiteral("Lier"));
    // "Open graph" opens the Relationships group, just above Link.
    const qsizetype linkAt = menuIds(menu).indexOf(QStringLiteral("link_menu"));
    // linkAt is an index into the flattened ids but is used here on the top-level rows. The two
    // agree only while no row above link_menu has children; a submenu placed before it would shift
    // the flat index, and this lookup would land on a different row.
    const ContextMenuItem &graph = menu.at(linkAt - 1);
    EXPECT_EQ(graph.id, QStringLiteral("open_graph"));
    EXPECT_EQ(graph.label, QStringLiteral("Ouvrir le graphe"));
    EXPECT_EQ(graph.icon, QStringLiteral("account_tree"));
    EXPECT_EQ(graph.sectionTitle, QStringLiteral("Relations"));
    // Only the first row of a group carries the section title. A title here as well would show the
    // heading a second time in the middle of the group.
    EXPECT_TRUE(link->sectionTitle.isEmpty());
    // The first four ways are followed by one that depends on the kind of asset: clips for a
    // sound, and saved copies for the web link checked below.
    EXPECT_EQ(menuIds(link->children), (QStringList{"link_add_reference", "link_add_version", "link_add_input", "link_add_output", "link_add_clip"}));
    EXPECT_EQ(link->children.at(4).label, QStringLiteral("Lier des extraits existants…"));
    // relationshipLinkMenu gives the submenu's rows directly, without the parent row, so its last
    // entry is the one that depends on the kind.
    const QList<ContextMenuItem> page = MenuDefinitions::relationshipLinkMenu(en, assetOf(QStringLiteral("application/x-url")));
    EXPECT_EQ(page.last().id, QStringLiteral("link_add_archive"));
    EXPECT_EQ(page.last().label, QStringLiteral("Add saved copies…"));
    EXPECT_EQ(page.last().icon, QStringLiteral("inventory_2"));
}

TEST(AssetMenus, ReactionRowTakesAFourthReactionOnlyBelowThree)
{
    AppLocalizationsEn en;
    // Three is the limit: with 2 there is room for one more, with 3 the row is disabled. An absent
    // count also disables it, so the row is not offered on the strength of an unknown number. The
    // row is still returned in each case, which keeps the menu's shape the same.
    EXPECT_TRUE(MenuDefinitions::reactionRow(en, 2).enabled);
    EXPECT_FALSE(MenuDefinitions::reactionRow(en, 3).enabled);
    EXPECT_FALSE(MenuDefinitions::reactionRow(en, std::nullopt).enabled);
    // The second escape is the variation selector that asks for the coloured emoji form of the
    // heart; it is part of the label, so comparing with the bare heart would fail.
    EXPECT_EQ(MenuDefinitions::reactionRow(en, 0).label, QStringLiteral("Add Reaction \u2764\uFE0F"));
}

TEST(AssetMenus, TrashAndSelectionMenusInOrder)
{
    AppLocalizationsEn en;
    // The expected list is flat: the three copy rows after copy_submenu are its children.
    EXPECT_EQ(menuIds(MenuDefinitions::assetCardTrashMenu(en)),
              (QStringList{"open_detail", "copy_submenu", "copy_asset_file", "copy_path", "copy_thumbnail", "restore", "delete_forever"}));
    EXPECT_EQ(menuIds(MenuDefinitions::multiAssetTrashMenu(en)), (QStringList{"restore", "delete_forever"}));
    // Restore takes nothing away, so only the deletion is painted destructive, in both menus.
    for (const QList<ContextMenuItem> &menu : {MenuDefinitions::assetCardTrashMenu(en), MenuDefinitions::multiAssetTrashMenu(en)})
        for (const ContextMenuItem &item : menu)
            EXPECT_EQ(item.isDestructive, item.id == QLatin1String("delete_forever")) << item.id.toStdString();
    Asset managed = assetOf(QStringLiteral("image/png"));
    Asset unmanaged = managed;
    unmanaged.isManaged = false;
    // Both assets are managed, so there is nothing to move. The row is kept and disabled rather
    // than left out, which the id list and the checks further down rely on together.
    const QList<ContextMenuItem> two = MenuDefinitions::multiAssetMenu(en, {managed, managed}, false);
    EXPECT_EQ(menuIds(two), (QStringList{"multi_link_to_another", "multi_link_as_references", "multi_move_to_managed", "multi_add_to_folders",
                                         "multi_move_to_folders", "paste_tags", "multi_export_submenu", "export_disk", "export_pack", "trash"}));
    EXPECT_EQ(two.first().label, QStringLiteral("Link to one asset…"));
    EXPECT_EQ(two.first().sectionTitle, QStringLiteral("Relationships"));
    EXPECT_TRUE(two.first().multiline);
    // Returns a copy of the row, so the result does not depend on the list it came from. The row
    // has to exist, because findRow's null would be dereferenced here; the menus passed in keep it
    // even when it is disabled.
    const auto managedRow = [](const QList<ContextMenuItem> &menu) { return *findRow(menu, QStringLiteral("multi_move_to_managed")); };
    EXPECT_FALSE(managedRow(two).enabled);
    EXPECT_EQ(managedRow(two).label, QStringLiteral("Move to Managed"));
    // One of the two assets is unmanaged, so the count in the label is 1, not the size of the
    // selection. Without any unmanaged asset the label has no count at all.
    const QList<ContextMenuItem> one = MenuDefinitions::multiAssetMenu(en, {managed, unmanaged}, true);
    EXPECT_TRUE(managedRow(one).enabled);
    EXPECT_EQ(managedRow(one).label, QStringLiteral("Move to managed (1)"));
    AppLocalizationsFr fr;
    const QList<ContextMenuItem> french = MenuDefinitions::multiAssetMenu(fr, {unmanaged}, true);
    EXPECT_EQ(managedRow(french).label, QStringLiteral("Déplacer vers les gérées (1)"));
    EXPECT_EQ(french.at(1).label, QStringLiteral("Lier entre eux comme références"));
    const QList<ContextMenuItem> edit = MenuDefinitions::multiEditGroup(fr);
    // These ids are flat, whereas the at() calls below index top-level rows only. The 13 ids
    // belong to 5 rows: favorites with 2 children, rating with 6, then the reaction picker,
    // renaming and thumbnails. That makes the thumbnails row at(4), although its id is the last of
    // the 13.
    EXPECT_EQ(menuIds(edit), (QStringList{"multi_favorite_submenu", "multi_favorite_all", "multi_unfavorite_all", "multi_rating_submenu",
                                          "multi_rating_none", "multi_rating_1", "multi_rating_2", "multi_rating_3", "multi_rating_4",
                                          "multi_rating_5", "multi_reaction_picker", "multi_rename_files", "multi_regenerate_thumbnails"}));
    EXPECT_EQ(edit.first().sectionTitle, QStringLiteral("Modifier"));
    EXPECT_EQ(edit.first().children.at(1).label, QStringLiteral("Retirer toute la sélection des favoris"));
    EXPECT_TRUE(edit.at(1).sectionTitle.isEmpty());
    EXPECT_EQ(edit.at(2).label, QStringLiteral("Choisir une réaction"));
    EXPECT_EQ(edit.at(4).label, QStringLiteral("Régénérer la miniature"));
    // The first child clears the rating, so the index equals the number of stars: at(1) is one
    // star and at(3) is three. Checking both covers the singular and the plural form.
    const ContextMenuItem rating = MenuDefinitions::multiRatingSubmenu(fr);
    EXPECT_EQ(rating.children.at(1).label, QStringLiteral("1 étoile"));
    EXPECT_EQ(rating.children.at(3).label, QStringLiteral("3 étoiles"));
}

TEST(AssetMenus, KeepAvailableMovesAGroupsHeadingAndDividerToItsFirstKeptRow)
{
    // Two groups of two and one of one: Open holds a and b, Edit holds c and d, and Share holds e.
    // The divider sits on c, the first row of Edit, so dropping c shows where heading and divider
    // go.
    const QList<ContextMenuItem> items{item("a", "Open"), item("b"), item("c", "Edit", true), item("d"), item("e", "Share")};
    QList<ContextMenuItem> submenu{item("f")};
    // A separate list, so that items keeps a childless d for the second call. There d is a plain
    // row and can stay; here it is a submenu whose only child f is not in the available ids.
    QList<ContextMenuItem> withSubmenu = items;
    withSubmenu[3].children = submenu;
    const QList<ContextMenuItem> kept = keepAvailable(withSubmenu, {"b", "d", "e"});
    // d's children are all gone: d goes too, and with c gone, Edit has no row left.
    EXPECT_EQ(menuIds(kept), (QStringList{"b", "e"}));
    // a was dropped, so its heading passed to b, the next kept row of the same group.
    EXPECT_EQ(kept[0].sectionTitle, QStringLiteral("Open"));
    // e starts a group with its own title, so the heading left over from Edit must not replace it;
    // only the divider is carried over.
    EXPECT_EQ(kept[1].sectionTitle, QStringLiteral("Share"));
    EXPECT_TRUE(kept[1].dividerBefore); // c's divider stood above the group that followed
    // Nothing of Open is kept, so its heading disappears with it, and d takes over both the
    // heading and the divider of the dropped c.
    const QList<ContextMenuItem> edit = keepAvailable(items, {"d"});
    EXPECT_EQ(edit.size(), 1);
    EXPECT_EQ(edit[0].sectionTitle, QStringLiteral("Edit"));
    EXPECT_TRUE(edit[0].dividerBefore);
}

TEST(AssetActionRules, PathsIdsAndTags)
{
    Asset managed = assetOf(QStringLiteral("image/png"));
    // The space and the # are there to tell a path from a URL: the path keeps them as they are,
    // and the file reference below has to encode them, since a bare # would begin a URL fragment.
    managed.filePath = QStringLiteral("assets/ab/photo one#2.png");
    EXPECT_EQ(absoluteAssetPath(QStringLiteral("/lib/My Library"), managed), QStringLiteral("/lib/My Library/assets/ab/photo one#2.png"));
    Asset referenced = managed;
    referenced.isManaged = false;
    referenced.filePath = QStringLiteral("/home/u/pic.png");
    // A referenced asset's path is already absolute, so the library folder is not put in front of
    // it.
    EXPECT_EQ(absoluteAssetPath(QStringLiteral("/lib"), referenced), QStringLiteral("/home/u/pic.png"));
    EXPECT_EQ(fileReference(QStringLiteral("/lib/My Library/photo one#2.png")), QByteArray("file:///lib/My%20Library/photo%20one%232.png"));

    // When the clicked asset belongs to the selection, the action covers the whole selection in
    // its own order. When it does not, the action covers that asset alone and the selection is
    // left out of it.
    EXPECT_EQ(idsForAction({"x", "a1", "y"}, "a1"), (QStringList{"x", "a1", "y"}));
    EXPECT_EQ(idsForAction({"x", "y"}, "a1"), (QStringList{"a1"}));

    // A tag in two groups of one asset, and a tag two assets share, are copied once.
    Asset first = managed;
    first.groupedTags.insert(QStringLiteral("default"), {tagOf("t1"), tagOf("t2")});
    first.groupedTags.insert(QStringLiteral("style"), {tagOf("t1")});
    Asset second = managed;
    second.id = QStringLiteral("a2");
    second.groupedTags.insert(QStringLiteral("default"), {tagOf("t2"), tagOf("t3")});
    QStringList copied;
    for (const Tag &tag : uniqueTags({first, second}))
        copied.append(tag.id);
    EXPECT_EQ(copied, (QStringList{"t1", "t2", "t3"}));

    // The paste's Undo takes off only what the paste put on.
    const auto added = tagPairsAdded({first, second}, {tagOf("t1"), tagOf("t4")});
    // The first asset already has t1, so it gains only t4. The second has t2 and t3 and gains
    // both. Pairs come asset by asset, in the order of the pasted tags.
    const QList<std::pair<QString, QString>> expected{{"a1", "t4"}, {"a2", "t1"}, {"a2", "t4"}};
    EXPECT_EQ(added, expected);
}

namespace {

// Unlike tagOf, this one sets group membership and the star, which the tag menus look at. The name
// equals the id.
Tag tagIn(QString id, QStringList groups, bool starred = false)
{
    Tag tag;
    tag.id = id;
    tag.name = id;
    tag.groupIds = std::move(groups);
    tag.isStarred = starred;
    return tag;
}

// A group without an icon unless one is given, so a test can show where a menu takes the group's
// own icon.
TagGroup groupOf(QString id, std::optional<QString> icon = std::nullopt)
{
    TagGroup group;
    group.id = id;
    group.name = QStringLiteral("Group ") + id;
    group.icon = std::move(icon);
    return group;
}

} // namespace

TEST(FolderMenus, RowsInOrderWithTheirVaryingLabels)
{
    AppLocalizationsEn en;
    // The arguments after the language are the expanded state, the pinned state and the number of
    // linked files, the three inputs that change labels below.
    const QList<ContextMenuItem> plain = MenuDefinitions::folderMenu(en, false, false, 0);
    EXPECT_EQ(menuIds(plain), (QStringList{"open_folder", "new_folder", "new_subfolder", "move_folder_referenced_to_managed", "rename",
                                           "move_folder", "set_auto_tag", "toggle_pin", "manage_protection", "sort_submenu",
                                           "sort_alpha_asc", "sort_alpha_desc", "sort_count_desc", "sort_date_desc",
                                           "expand_collapse", "export_submenu", "export_disk", "export_pack", "change_icon",
                                           "change_color", "delete"}));
    struct Case {
        const char *name;
        bool expanded;
        bool pinned;
        qint64 linked;
        QString managedLabel;
        bool managedEnabled;
        QString pinLabel;
        QString expandLabel;
    };
    // The second case turns all three inputs at once. Each label depends on one of them, so a
    // mix-up between the expanded and pinned flags would not show here, as both have the same
    // value in each case.
    const std::vector<Case> cases = {
        {"nothing linked", false, false, 0, "Move to Managed", false, "Pin Folder", "Expand All"},
        {"three linked, pinned, open", true, true, 3, "Move to managed (3)", true, "Unpin Folder", "Collapse All"},
    };
    for (const Case &c : cases) {
        const QList<ContextMenuItem> items = MenuDefinitions::folderMenu(en, c.expanded, c.pinned, c.linked);
        const ContextMenuItem *managed = findRow(items, QStringLiteral("move_folder_referenced_to_managed"));
        // Stops the test before the pointer is used if the row has gone missing.
        ASSERT_TRUE(managed) << c.name;
        EXPECT_EQ(managed->label, c.managedLabel) << c.name;
        EXPECT_EQ(managed->enabled, c.managedEnabled) << c.name;
        EXPECT_EQ(findRow(items, QStringLiteral("toggle_pin"))->label, c.pinLabel) << c.name;
        EXPECT_EQ(findRow(items, QStringLiteral("expand_collapse"))->label, c.expandLabel) << c.name;
    }
    // Points into plain, which lives until the end of the test.
    const ContextMenuItem *remove = findRow(plain, QStringLiteral("delete"));
    EXPECT_TRUE(remove->isDestructive && remove->dividerBefore);
    EXPECT_EQ(findRow(plain, QStringLiteral("manage_protection"))->sectionTitle, QStringLiteral("Security"));
    AppLocalizationsFr fr;
    EXPECT_EQ(findRow(MenuDefinitions::folderMenu(fr, false, false, 2), QStringLiteral("move_folder_referenced_to_managed"))->label,
              QStringLiteral("Déplacer vers les gérées (2)"));
}

TEST(TagMenus, ChipMenuFollowsGroupsClipboardAndFlags)
{
    AppLocalizationsEn en;
    const QList<TagGroup> none;
    const QList<TagGroup> two{groupOf("g1", QStringLiteral("palette")), groupOf("g2")};
    struct Case {
        const char *name;
        Tag tag;
        QList<TagGroup> groups;
        MenuDefinitions::TagChipMenuOptions options;
        QStringList ids;
    };
    // Only the section rows are switched off here; the other options keep their defaults. In
    // everything that option is left alone, and its expected list ends with the three section rows
    // copy_tags, paste_tags and clear_tags.
    MenuDefinitions::TagChipMenuOptions plain;
    plain.showSectionActions = false;
    MenuDefinitions::TagChipMenuOptions everything;
    everything.hasAnyTags = true;
    everything.canRemove = true;
    everything.showCopyTagAction = true;
    // Each group gives one row whose id ends in the group's id. The tag is in g2 only, so g1 is
    // offered for adding and g2 for removal, in the order of the groups. Without groups the whole
    // submenu is absent, not merely empty.
    const std::vector<Case> cases = {
        {"no group, no sections", tagIn("t", {}), none, plain, {"filter_tag", "edit_tag", "toggle_star", "delete_tag"}},
        {"two groups, every row", tagIn("t", {"g2"}), two, everything,
         {"filter_tag", "edit_tag", "toggle_star", "super_tag_toggle_submenu", "add_to_tag_group:g1", "remove_from_tag_group:g2",
          "open_parent_tag_selector", "remove_tag_from_asset", "copy_tag_selection", "delete_tag", "copy_tags", "paste_tags",
          "clear_tags"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(menuIds(MenuDefinitions::tagChipMenu(en, c.tag, c.groups, c.options)), c.ids) << c.name;

    const QList<ContextMenuItem> items = MenuDefinitions::tagChipMenu(en, tagIn("t", {"g2"}, true), two, everything);
    const ContextMenuItem *member = findRow(items, QStringLiteral("remove_from_tag_group:g2"));
    // Membership replaces the group's icon with a check mark and colours the text. A group the tag
    // is not in shows its own icon, palette for g1, and leaves the text colour empty.
    EXPECT_EQ(member->icon, QStringLiteral("check_circle"));
    EXPECT_EQ(member->textColor, QStringLiteral("#ff4caf50")); // opaque green
    const ContextMenuItem *other = findRow(items, QStringLiteral("add_to_tag_group:g1"));
    EXPECT_EQ(other->icon, QStringLiteral("palette"));
    EXPECT_TRUE(other->textColor.isEmpty());
    EXPECT_EQ(findRow(items, QStringLiteral("toggle_star"))->label, QStringLiteral("Remove from Starred"));
    // An empty clipboard shows Paste disabled.
    EXPECT_FALSE(findRow(items, QStringLiteral("paste_tags"))->enabled);
    // The divider parts the rows about this one tag from those about the whole section, of which
    // copy_tags is the first.
    EXPECT_TRUE(findRow(items, QStringLiteral("copy_tags"))->dividerBefore);
}

TEST(TagMenus, SectionSelectionGroupAndPageMenus)
{
    AppLocalizationsEn en;
    const QList<TagGroup> groups{groupOf("g1"), groupOf("g2")};
    // Every selected tag is in g1: g1 is only offered for removal; g2 only for adding.
    const QList<Tag> selected{tagIn("a", {"g1"}), tagIn("b", {"g1"})};
    // Adding is offered for a group that at least one selected tag is not in, and removal for a
    // group that at least one is in. Here no tag lacks g1 and none has g2, so each group appears
    // once.
    EXPECT_EQ(menuIds(MenuDefinitions::multiTagMenu(en, selected, groups)),
              (QStringList{"copy_tag_selection", "add_tag_selection_to_group_menu", "add_tag_selection_to_group:g2",
                           "remove_tag_selection_from_group_menu", "remove_tag_selection_from_group:g1", "delete_tag_selection"}));
    // A group holding one of two tags is in both submenus.
    const QList<Tag> mixed{tagIn("a", {"g1"}), tagIn("b", {})};
    // a is in g1 and b is not, so adding would change b and removing would change a.
    const QStringList mixedIds = menuIds(MenuDefinitions::multiTagMenu(en, mixed, {groupOf("g1")}));
    EXPECT_TRUE(mixedIds.contains("add_tag_selection_to_group:g1") && mixedIds.contains("remove_tag_selection_from_group:g1"));
    EXPECT_EQ(menuIds(MenuDefinitions::tagSectionMenu(en, true)), (QStringList{"copy_tags", "paste_tags", "clear_tags"}));
    // Index 1 is paste_tags, by the order checked just above. The flag only disables the row and
    // does not remove it.
    EXPECT_FALSE(MenuDefinitions::tagSectionMenu(en, false)[1].enabled);
    EXPECT_EQ(menuIds(MenuDefinitions::tagGroupMenu(en)), (QStringList{"edit_tag_group", "delete_tag_group"}));
    EXPECT_EQ(menuIds(MenuDefinitions::tagPageMenu(en)), (QStringList{"import_tags", "export_tags", "delete_all_tags"}));
}

// An asset's exports stand under one "Share" heading above Copy; when this window can carry out
// only the pack, the submenu holds that row, and without it Copy takes the heading.
TEST(AssetMenus, ExportRowsShareOneHeadingWithCopy)
{
    AppLocalizationsEn en;
    const QList<ContextMenuItem> menu = MenuDefinitions::assetCardMenu(en, assetOf(QStringLiteral("image/png")), false);
    // The available ids name both the submenu and the one child that stays; export_disk is not
    // among them and drops out, so the pack becomes the submenu's first child.
    const QList<ContextMenuItem> withPack =
        keepAvailable(menu, {QStringLiteral("export_submenu"), QStringLiteral("export_pack"), QStringLiteral("copy_submenu"), QStringLiteral("copy_path")});
    // An assertion that ends the test, because the at() calls below need both top-level rows to be
    // there.
    ASSERT_EQ(menuIds(withPack), (QStringList{"export_submenu", "export_pack", "copy_submenu", "copy_path"}));
    EXPECT_EQ(withPack.at(0).sectionTitle, QStringLiteral("Share"));
    EXPECT_EQ(withPack.at(0).children.at(0).label, QStringLiteral("Export as Quonta Pack (.quontapack)"));
    // The heading was not handed on, since the row that carries it was kept; Copy stands under it
    // without a title of its own.
    EXPECT_TRUE(withPack.at(1).sectionTitle.isEmpty());
    const QList<ContextMenuItem> without = keepAvailable(menu, {QStringLiteral("copy_submenu"), QStringLiteral("copy_path")});
    EXPECT_EQ(without.at(0).sectionTitle, QStringLiteral("Share"));
    AppLocalizationsFr fr;
    // The selection's menu has its own id for the submenu but shares the id of the pack row, so
    // the available ids have to name the submenu under its multi_ form.
    const QList<ContextMenuItem> multi = keepAvailable(MenuDefinitions::multiAssetMenu(fr, {assetOf(QStringLiteral("image/png"))}, false),
                                                       {QStringLiteral("multi_export_submenu"), QStringLiteral("export_pack")});
    ASSERT_EQ(menuIds(multi), (QStringList{"multi_export_submenu", "export_pack"}));
    EXPECT_EQ(multi.at(0).label, QStringLiteral("Options d'exportation"));
    EXPECT_EQ(multi.at(0).sectionTitle, QStringLiteral("Partager"));
}
