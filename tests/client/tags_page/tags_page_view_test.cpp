// The tags page in an offscreen window over a temporary library: the sidebar's entries, groups
// and counts, the A-to-Z grid, clicks, keys and the rubber band, a double click showing the
// tag's assets, a tile dragged onto a group (and dragged again onto a group it is already in),
// and the actions on several tags against scripted engine calls. Pictures in English and French
// go to $QUONTA_SHOT_DIR when it is set.
#include "api/import.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "playback/clips.h"
#include "support/screenshots.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "tag_content_state.h"
#include "tag_hover_state.h"
#include "tag_selection_actions.h"
#include "tag_sidebar_state.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

// Drives the real QML page through synthetic mouse and key events and checks both what the items
// show and what the engine has stored. One library and one AppScope are filled once and then serve
// all the tests, while each data row gets a window of its own. A test finds items by object name,
// acts on them, then polls, because the page, its providers and the engine answer asynchronously.
// What a test changes in the scope or the library outlives its window, so it has to be put back by
// cleanup() or by the test's own last steps.
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagsPagePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

// Upper limit in milliseconds for one polled condition. A poll ends as soon as its condition
// holds, so a large value costs time only when something fails.
constexpr int kWait = 10000;

// The C++ side reads the page through the `page` alias, so that name has to stay. The overlay
// fills the window above the page, and the hover tests compare a card's y directly with scene
// coordinates. The 1000 by 640 size is what the rows start from; the hover tests change the height
// themselves.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.TagsPage
Window {
    id: host
    width: 1000; height: 640; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias page: page
    property alias overlay: overlay
    QuontaAppBackdrop {
        anchors.fill: parent
        QuontaGlassContainer {
            anchors.fill: parent
            surface: QuontaGlassContainer.Canvas
            TagsView {
                id: page
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

// Blocks until the engine has stored the tag and returns its id. Without a colour the tag is
// stored with none, and an empty group list leaves it uncategorized.
QString makeTag(const QString &name, const std::optional<QString> &color = std::nullopt, QStringList groups = {})
{
    Tag t;
    t.name = name;
    t.color = color;
    return quonta::waitFor(api::createTagWithRelationships({.groupIds = groups, .parentIds = {}, .tag = t}));
}

// Scripted engine calls that count what they were asked and fail the call numbered `failAt`.
struct ScriptedCalls {
    QStringList asked;
    int failAt = 0;
    TagActionCalls calls()
    {
        TagActionCalls c;
        // The body has no suspension point and QCoro tasks start at once, so a step is recorded
        // before the call returns. The exception stays in the task and is thrown where the action
        // awaits it, as with a failing engine call.
        auto step = [this](QString what) -> QCoro::Task<void> {
            asked << what;
            // The call is recorded before this check, so the count starts at 1 and the failing
            // call is itself in the list. With failAt 3, the third call is noted and then throws.
            // The default 0 never matches, because the list holds at least one entry here.
            if (asked.size() == failAt)
                throw std::runtime_error("disk full");
            co_return;
        };
        // The closures keep a pointer to this object, so it has to outlive the TagActionCalls it
        // hands out and must not be moved meanwhile.
        c.deleteTag = [step](QString id) { return step(QStringLiteral("delete ") + id); };
        c.addTagToGroup = [step](QString id, QString g) { return step(QStringLiteral("add %1 %2").arg(id, g)); };
        c.removeTagFromGroup = [step](QString id, QString g) { return step(QStringLiteral("remove %1 %2").arg(id, g)); };
        // Answers yes at once and records nothing, so a confirmation neither blocks the test nor
        // shifts the numbering that failAt counts by.
        c.confirm = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
        // Clipboard writes go into the same list, which shows their order among the other calls,
        // but they cannot be made to fail.
        c.writeClipboard = [this](QString text) { asked << QStringLiteral("clipboard ") + text; };
        return c;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// every data row. Rows share the library, so a test that adds a membership, an asset link or a
// setting has to undo it before it ends, or later counts no longer match.
class TagsPageViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Built in initTestCase(), once the library is open. Members are destroyed in reverse order,
    // so the window host goes before the scope and the scope before the libraries; keep that order
    // when adding a member.
    std::unique_ptr<AppScope> m_scope;
    quonta_test::HostWindow m_host;
    // Filled once in initTestCase(). Looking up a name that was never added gives an empty id
    // rather than an error, so a misspelt name shows up later as a failed comparison.
    QHash<QString, QString> m_tags;   // name -> id
    QHash<QString, QString> m_groups; // name -> id

    QQuickItem *page() const { return m_host.window->property("page").value<QQuickItem *>(); }
    // Reaches the state object through the page's `content` item and that item's `state` property.
    // Usable only while a window is open.
    TagContentState *content() const
    {
        return page()->property("content").value<QQuickItem *>()->property("state").value<TagContentState *>();
    }
    TagSidebarState *sidebar() const
    {
        return page()->property("sidebar").value<QQuickItem *>()->property("state").value<TagSidebarState *>();
    }
    TagSelectionNotifier *selection() const { return NavigationScope::of(*m_scope).tagSelectionProvider(); }
    // Walks the item tree depth first and lists a parent before its descendants, so value(0) is
    // the first match in that order. QQuickItem::isVisible() takes the ancestors into account, so
    // items inside a hidden parent are left out even though the walk goes through them.
    QList<QQuickItem *> findAll(const char *name) const
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String(name) && child->isVisible())
                    found << child;
                walk(child);
            }
        };
        walk(m_host.window->contentItem());
        return found;
    }
    // Compares the property as text, so a boolean is matched with "true" and an opacity of 1.0
    // with "1". Asking for `visible` equal to "true" simply gives the first item of that name.
    // Null when nothing matches, which lets callers poll on the result.
    QQuickItem *find(const char *name, const char *property, const QString &value) const
    {
        for (QQuickItem *item : findAll(name))
            if (item->property(property).toString() == value)
                return item;
        return nullptr;
    }
    QQuickItem *tile(const QString &name) const { return find("tagTile", "name", name); }
    QQuickItem *groupRow(const QString &name) const { return find("tagGroupRow", "label", name); }
    // Rounded to whole pixels in scene coordinates, the same space in which QTest places its mouse
    // events in the window.
    QPoint centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // A missing item gives false instead of a crash. The result must be checked, since otherwise a
    // click that never happened would only show as a later timeout.
    [[nodiscard]] bool click(QQuickItem *item, Qt::KeyboardModifiers modifiers = {})
    {
        if (!item)
            return false;
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, modifiers, centre(item));
        return true;
    }
    // The language is part of the file name, so the English and French rows do not overwrite each
    // other's pictures. A failure is recorded and leaves this helper, but the calling test goes
    // on.
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("tags-page-%1-%2.png").arg(name, m_host.ui.localization()->localeName())));
    }
    // Names come in the order the grid shows them, not the order of the clicks, which is what the
    // expected lists rely on. A selected tag that the grid does not show is not listed.
    QStringList selectedNames() const
    {
        QStringList out;
        for (const Tag &t : content()->selectedShownTags())
            out << t.name;
        return out;
    }
    // Asks the engine and not the page, so it proves that a membership was really stored and not
    // merely displayed.
    QStringList groupTagNames(const QString &group) const
    {
        QStringList out;
        for (const Tag &t : quonta::waitFor(api::getTagsInGroup(m_groups.value(group))))
            out << t.name;
        return out;
    }

private slots:
    // The order matters: the engine has to run before a library opens, the groups have to exist
    // before tags can name them, and all data is written before the scope is built. A failure here
    // stops the whole run.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Tags"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Both pictures go to Alps further down, which gives the count of 2 its hover card shows
        // and the two assets later lent to Glacier.
        const QStringList assets = m_libraries.importPictures({{QStringLiteral("t/a.png"), image}, {QStringLiteral("t/b.png"), image}});
        for (const QString &g : {QStringLiteral("People"), QStringLiteral("Places")})
            m_groups.insert(g, quonta::waitFor(api::createTagGroup({.color = QStringLiteral("#e91e63"), .coverAssetId = std::nullopt, .name = g})).id);
        // Twenty tags, which is the total the sidebar is checked against. "1999" and "Écume" stand
        // in the middle so that their place at the head of the grid must come from sorting and not
        // from the order of creation. Two tags have no colour.
        const QList<std::pair<QString, std::optional<QString>>> tags{
            {"Alice", "#e91e63"}, {"Alps", "#4caf50"}, {"Amber", "#ffc107"}, {"Berlin", std::nullopt}, {"Blue hour", "#3f51b5"},
            {"Bob", "#ff5722"},   {"Canyon", "#795548"}, {"Coast", "#00bcd4"}, {"Dusk", "#673ab7"}, {"Écume", "#009688"},
            {"1999", std::nullopt}, {"Forest", "#2e7d32"}, {"Glacier", "#b3e5fc"}, {"Harbour", "#607d8b"}, {"Island", "#ff9800"},
            {"Jungle", "#8bc34a"}, {"Kite", "#f44336"}, {"Lagoon", "#26c6da"}, {"Meadow", "#cddc39"}, {"Night", "#212121"}};
        // Only Alice and Bob join a group, so 18 of the 20 stay uncategorized and People holds
        // two. Places starts empty for the drag test.
        for (const auto &[name, color] : tags)
            m_tags.insert(name, makeTag(name, color, name == "Alice" || name == "Bob" ? QStringList{m_groups.value("People")} : QStringList{}));
        quonta::waitFor(api::addTagToAssets({.assetIds = assets, .group = QStringLiteral("General"), .tagId = m_tags.value("Alps")}));
        // Kite's only asset is a clip: its card plays it on the shared hover player.
        std::setlocale(LC_NUMERIC, "C");
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("kite.mp4")), 3, QStringLiteral("orange"),
                                                   QStringLiteral("navy"), 320, 240);
        // An empty path means the clip was not made. Stopping here gives a clear message instead
        // of a timeout in the video test.
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        const QString clipId = quonta::waitFor(api::importAssets({clip})).value(0).id;
        quonta::waitFor(api::addTagToAssets({.assetIds = {clipId}, .group = QStringLiteral("General"), .tagId = m_tags.value("Kite")}));
        // Coast and Alice make up the Starred list. It is as long as People but has other members,
        // which matters when a test switches from one to the other.
        quonta::waitFor(api::updateTagStarredStatus({.isStarred = true, .tagId = m_tags.value("Coast")}));
        quonta::waitFor(api::updateTagStarredStatus({.isStarred = true, .tagId = m_tags.value("Alice")}));

        m_scope = std::make_unique<AppScope>();
        // The library's folder is known, as in the window: the card's video plays from it.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        // The path reaches the provider some time after the call above, so opening a window at
        // once could find it still empty.
        QTRY_VERIFY_WITH_TIMEOUT(!RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty(), kWait);
        m_host.prepare();
    }

    // Opens a fresh window on the shared scope and waits for one known tile, so a test starts with
    // a loaded grid. When a check fails here, Qt Test skips the test row.
    void init()
    {
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("Alice")), kWait);
    }

    void cleanup()
    {
        // The window goes first, so the resets below run with no page attached. They are needed
        // because the scope lives on: a test may leave a group chosen, the search "zz" in place or
        // the asset filter on Dusk, and the next page would open with them.
        m_host.close();
        NavigationScope::of(*m_scope).tagViewStateProvider()->selectAll();
        NavigationScope::of(*m_scope).searchQueryProvider()->clear();
        NavigationScope::of(*m_scope).filterProvider()->reset();
    }

    // Qt Test finds a test's data by the name of the test plus _data, so each test that runs in
    // both languages has a small slot that calls this one.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // The sidebar's entries with their counts, the groups, and the grid in sections with "#" first.
    void thePageListsEntriesGroupsAndSections_data() { languages_data(); }
    void thePageListsEntriesGroupsAndSections()
    {
        QFETCH(QString, language);
        // The window is already open, so this also tests that the texts change while the page is
        // shown. The new texts are polled for below.
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        QTRY_VERIFY_WITH_TIMEOUT(find("tagSidebarLabel", "text", fr ? "Tous" : "All"), kWait);
        QVERIFY(find("tagSidebarLabel", "text", fr ? "Non catégorisés" : "Uncategorized"));
        QVERIFY(find("tagSidebarLabel", "text", fr ? "Favoris" : "Starred"));
        QCOMPARE(find("superTagsTitle", "visible", "true")->property("text").toString(), QStringLiteral("Super Tags"));
        // The two groups made at the start, People and Places.
        QTRY_COMPARE_WITH_TIMEOUT(find("superTagsCount", "visible", "true")->property("text").toString(), QStringLiteral("2"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find("tagSidebarCount", "text", "20"), kWait);   // All
        QTRY_VERIFY_WITH_TIMEOUT(find("tagSidebarCount", "text", "18"), kWait);   // Uncategorized
        QVERIFY(groupRow(QStringLiteral("People")));
        QStringList keys;
        for (QQuickItem *key : findAll("tagSectionKey"))
            keys << key->property("text").toString();
        // "1999" and "Écume" both fall under "#", so that section comes before A and B. The checks
        // that follow fix their order inside it.
        QCOMPARE(keys.mid(0, 3), (QStringList{"#", "A", "B"}));
        QCOMPARE(content()->shownTags().first().name, QStringLiteral("1999"));
        QCOMPARE(content()->shownTags().at(1).name, QStringLiteral("Écume"));
        QCOMPARE(findAll("createSuperTag").size(), 1);
        shoot(QStringLiteral("page"));

        // Starred, then a group: the grid follows the sidebar.
        QVERIFY(click(find("tagSidebarLabel", "text", fr ? "Favoris" : "Starred")));
        QTRY_COMPARE_WITH_TIMEOUT(content()->shownTags().size(), 2, kWait);
        QVERIFY(click(groupRow(QStringLiteral("People"))));
        // Size alone cannot show that the grid has moved on, because Starred and People both hold
        // two tags. The row's chosen state is awaited first, and the second name then tells them
        // apart: Bob in People, Coast in Starred.
        QTRY_VERIFY_WITH_TIMEOUT(groupRow(QStringLiteral("People"))->property("chosen").toBool(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(content()->shownTags().size(), 2, kWait);
        QCOMPARE(content()->shownTags().at(1).name, QStringLiteral("Bob"));
        // A search that finds nothing says so, quoting it.
        NavigationScope::of(*m_scope).searchQueryProvider()->setState(QStringLiteral("zz"));
        QTRY_COMPARE_WITH_TIMEOUT(findAll("tagContentMessage").value(0)->property("text").toString(),
                                  fr ? QStringLiteral("Aucun tag trouvé correspondant à « zz »") : QStringLiteral("No tags found matching \"zz\""), kWait);
    }

    // Clicks wait out the double click; Ctrl adds, Shift spans; the bar counts; keys act.
    void clicksKeysAndTheSelectionBar_data() { languages_data(); }
    void clicksKeysAndTheSelectionBar()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QVERIFY(tile(QStringLiteral("Alps")) && tile(QStringLiteral("Bob")) && tile(QStringLiteral("Amber")));
        QVERIFY(click(tile(QStringLiteral("Alps"))));
        // Polled because a single click takes effect late: it is held back until it can no longer
        // become a double click.
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(), QStringList{"Alps"}, kWait);
        QVERIFY(click(tile(QStringLiteral("Bob")), Qt::ShiftModifier));
        // Alps is the anchor from the first click, and the span follows the grid across the
        // section border: Alps and Amber from A, then Berlin, Blue hour and Bob from B.
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(), (QStringList{"Alps", "Amber", "Berlin", "Blue hour", "Bob"}), kWait);
        QVERIFY(click(tile(QStringLiteral("Amber")), Qt::ControlModifier));
        // Amber was already selected, so Ctrl takes it out: five less one leaves the four that the
        // bar counts.
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames().size(), 4, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("tagSelectionBar").size() == 1, kWait);
        QCOMPARE(findAll("tagSelectionText").value(0)->property("text").toString(),
                 language == "fr" ? QStringLiteral("4 éléments sélectionnés") : QStringLiteral("4 selected items"));
        shoot(QStringLiteral("selection"));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(selection()->state().isEmpty(), kWait);
        QTest::keyClick(m_host.window.get(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selection()->state().selectedIds().size(), 20, kWait);
        // Selecting everything puts the anchor on the first shown tag, so a Shift click after it
        // would span from there.
        QCOMPARE(selection()->state().anchorId(), std::optional<QString>(m_tags.value("1999")));
        // A click on the background clears.
        QQuickItem *grid = findAll("tagGrid").value(0);
        QVERIFY(grid);
        // The point lies 60 px from the grid's right edge and 20 px from its bottom. It has to
        // fall between tiles; if a changed layout puts a tile there, the click selects that tile
        // instead of clearing.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, grid->mapToScene(QPointF(grid->width() - 60, grid->height() - 20)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(selection()->state().isEmpty(), kWait);
        // A double click shows the tag's assets and selects nothing.
        QVERIFY(tile(QStringLiteral("Dusk")));
        QTest::mouseDClick(m_host.window.get(), Qt::LeftButton, {}, centre(tile(QStringLiteral("Dusk"))));
        QTRY_COMPARE_WITH_TIMEOUT(NavigationScope::of(*m_scope).filterProvider()->state(), AssetFilter::byTagId(m_tags.value("Dusk")), kWait);
        // A selection made by a stray single click would arrive late, so checking at once would
        // prove nothing.
        QTest::qWait(400);
        QVERIFY(selection()->state().isEmpty());
    }

    // A band from the empty space beside the A line down over the B line selects what it overlaps.
    void theRubberBandSelects_data() { languages_data(); }
    void theRubberBandSelects()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QQuickItem *alps = tile(QStringLiteral("Alps"));
        QQuickItem *bob = tile(QStringLiteral("Bob"));
        const QPointF alpsAt = alps->mapToScene(QPointF(0, 0));
        // 14 px above the tile's top edge is outside the tile, so the press starts a band and does
        // not drag the tag. Starting at the middle of Alps keeps Alice, to its left, out of reach.
        const QPoint start(int(alpsAt.x() + alps->width() / 2), int(alpsAt.y() - 14));
        const QPoint end = centre(bob);
        QTest::mousePress(m_host.window.get(), Qt::LeftButton, {}, start);
        // Moves in steps, as a hand would. Multiplying before dividing makes the eighth step land
        // exactly on the end point.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(m_host.window.get(), start + (end - start) * i / 8);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("tagRubberBand").size() == 1, kWait);
        // The button is still down here: the selection follows the band as it grows and does not
        // wait for the release.
        QVERIFY(selectedNames().contains(QStringLiteral("Alps")));
        QVERIFY(selectedNames().contains(QStringLiteral("Bob")));
        QVERIFY(!selectedNames().contains(QStringLiteral("Alice"))); // left of the band
        shoot(QStringLiteral("rubber-band"));
        QTest::mouseRelease(m_host.window.get(), Qt::LeftButton, {}, end);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("tagRubberBand").isEmpty(), kWait);
        // Gives a click wrongly raised by the release time to clear the selection before the
        // check.
        QTest::qWait(50);
        QVERIFY(selectedNames().contains(QStringLiteral("Bob"))); // the release is no background click
    }

    // A tile dragged onto a group joins it once; dropped again on the same group nothing happens.
    void aTileDroppedOnAGroupJoinsIt_data() { languages_data(); }
    void aTileDroppedOnAGroupJoinsIt()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The two rows drag different tags, so neither depends on the other's undo having worked.
        const QString name = language == "fr" ? QStringLiteral("Canyon") : QStringLiteral("Forest");
        QSignalSpy toasts(m_host.ui.snackBar(), &QuontaSnackBar::shown);
        // Looks up both items anew on each run, because the lists reload between the two drags. A
        // failed check leaves only the lambda, though the failure is still recorded for the test.
        auto drag = [&](bool shot) {
            QQuickItem *from = tile(name);
            QVERIFY(from);
            QTRY_VERIFY_WITH_TIMEOUT(groupRow(QStringLiteral("Places")), kWait);
            QQuickItem *to = groupRow(QStringLiteral("Places"));
            const QPoint start = centre(from);
            const QPoint end = centre(to);
            QTest::mousePress(m_host.window.get(), Qt::LeftButton, {}, start);
            for (int i = 1; i <= 40; ++i)
                QTest::mouseMove(m_host.window.get(), start + (end - start) * i / 40);
            // The row must have noticed the drag before the button is released, or the drop could
            // miss it.
            QTRY_VERIFY_WITH_TIMEOUT(to->property("dropHighlight").toBool(), kWait);
            if (shot)
                shoot(QStringLiteral("drop-highlight"));
            QTest::mouseRelease(m_host.window.get(), Qt::LeftButton, {}, end);
        };
        drag(true);
        // The membership is checked in the engine first, then the toast that reports it.
        QTRY_VERIFY_WITH_TIMEOUT(groupTagNames("Places").contains(name), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, kWait);
        QCOMPARE(toasts.first().first().toString(), language == "fr" ? QStringLiteral("Tag « %1 » ajouté à Places").arg(name)
                                                                     : QStringLiteral("Tag \"%1\" added to Places").arg(name));
        // The lists reload with the new membership; a second drop makes no call and no toast,
        // so no Undo can take away a membership the drop did not make.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(content()->shownTags().cbegin(), content()->shownTags().cend(),
                                             [&](const Tag &t) { return t.name == name && !t.groupIds.isEmpty(); }), kWait);
        // The reload can replace the tile, so it is awaited again before the second drag.
        QTRY_VERIFY_WITH_TIMEOUT(tile(name), kWait);
        drag(false);
        // Nothing is expected to happen, so there is no condition to poll for. The pause gives an
        // unwanted second toast time to appear.
        QTest::qWait(300);
        QCOMPARE(toasts.count(), 1);
        QVERIFY(groupTagNames("Places").contains(name));
        // Undo of the first drop takes the tag out again.
        m_host.ui.snackBar()->lastAction()();
        // The last toast is still that of the first drop, so its action removes that membership.
        // This also leaves Places as the row found it.
        QTRY_VERIFY_WITH_TIMEOUT(!groupTagNames("Places").contains(name), kWait);
    }

    // A payload that is not a tag list is not taken.
    void otherPayloadsAreRefused()
    {
        const QStringList before = groupTagNames("Places");
        // An object that is not a list, a plain file address that is not JSON, and a list with no
        // tags in it. They are handed straight to the sidebar's state, so no drag is needed.
        for (const QString &payload : {QStringLiteral("{\"asset\":1}"), QStringLiteral("file:///tmp/a.png"), QStringLiteral("[]")})
            sidebar()->dropTags(m_groups.value("Places"), payload);
        // An engine call wrongly started by one of the payloads would finish later, so the
        // comparison must not come at once.
        QTest::qWait(100);
        QCOMPARE(groupTagNames("Places"), before);
    }

    // Copy, delete and group changes over scripted engine calls: each loop stops at its first
    // failure, members already in a group get no call, and the toasts say what happened.
    void theActionsOnSeveralTags()
    {
        QSignalSpy toasts(m_host.ui.snackBar(), &QuontaSnackBar::shown);
        QObject caller;
        ScriptedCalls script;
        // The context holds plain pointers to the script, the spy's snack bar and the caller, so
        // those are declared before it and outlive it.
        TagActionContext context{.scope = m_scope.get(), .dialogs = m_host.dialogs.get(), .toasts = m_host.ui.snackBar(), .caller = &caller,
                                 .calls = script.calls()};
        // These tags exist in no library. Their short ids are enough because the delete and group
        // calls are scripted and only record them.
        auto tag = [](const QString &id, const QString &name, QStringList groups = {}) {
            Tag t;
            t.id = id;
            t.name = name;
            t.groupIds = std::move(groups);
            return t;
        };
        quonta::waitFor(TagSelectionActions::copy(context, {tag("1", "a"), tag("2", "b")}));
        QCOMPARE(script.asked, QStringList{"clipboard a, b"});
        // takeFirst() removes the toast it reads, so each check sees the next one, and the empty
        // list at the end proves that no action showed an extra toast.
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("2 tags copied"));
        QCOMPARE(TagsScope::of(*m_scope).tagClipboardProvider()->state().size(), 2);

        script.asked.clear();
        script.failAt = 3;
        // Something has to be selected beforehand, or the empty selection checked below would
        // prove nothing.
        selection()->selectAll({"1", "2"});
        quonta::waitFor(TagSelectionActions::deleteTags(context, {tag("1", "a"), tag("2", "b"), tag("3", "c"), tag("4", "d"), tag("5", "e")}));
        // The third call fails, so tags 4 and 5 are never asked for. The selection is still
        // cleared, because tags 1 and 2 are gone by then, and the toast carries the exception's
        // text.
        QCOMPARE(script.asked, (QStringList{"delete 1", "delete 2", "delete 3"}));
        QVERIFY(selection()->state().isEmpty()); // two were deleted
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("Error: disk full"));

        script.asked.clear();
        script.failAt = 0;
        TagGroup places;
        places.id = "g";
        places.name = "Places";
        // Tag 1 is already in the group and the other two are not, so adding and removing must
        // pick opposite parts of the same list.
        const QList<Tag> three{tag("1", "a", {"g"}), tag("2", "b"), tag("3", "c")};
        quonta::waitFor(TagSelectionActions::changeGroup(context, three, places, false));
        // False adds: tag 1 is skipped, and the toast counts the two calls made, not the three
        // tags passed in.
        QCOMPARE(script.asked, (QStringList{"add 2 g", "add 3 g"}));
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("2 tags added to Places"));
        script.asked.clear();
        // With no tag left to add there is neither a call nor a toast. A toast shown here would be
        // the one read after the removal below and would fail that comparison.
        quonta::waitFor(TagSelectionActions::changeGroup(context, {tag("1", "a", {"g"})}, places, false));
        QVERIFY(script.asked.isEmpty());
        quonta::waitFor(TagSelectionActions::changeGroup(context, three, places, true));
        // True removes: only tag 1 is a member, so only it gets a call and the count is 1.
        QCOMPARE(script.asked, QStringList{"remove 1 g"});
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("1 tags removed from Places"));
        QVERIFY(toasts.isEmpty());
    }
    // Resting on a tag with assets opens its card, below the tag or above it when the window has
    // no room under it; leaving closes it. A tag without assets, or cards turned off, open nothing.
    void theHoverCardPlaysItsVideo_data() { languages_data(); }
    void theHoverCardPlaysItsVideo()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        m_host.window->setHeight(900);
        // A resting place for the pointer, 8 px in from the top right corner, away from the tags.
        const QPoint away(m_host.window->width() - 8, 8);
        QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("Kite")), kWait);
        // The pointer is first put clear of the tags, so the next move really enters the tile and
        // starts the hover.
        QTest::mouseMove(m_host.window.get(), away);
        QTest::mouseMove(m_host.window.get(), centre(tile(QStringLiteral("Kite"))));
        QQuickItem *video = nullptr;
        // The assignment inside the condition keeps the item that was found, so it can be used
        // after the poll.
        QTRY_VERIFY_WITH_TIMEOUT((video = find("tagHoverVideo", "ready", QStringLiteral("true"))) != nullptr, kWait);
        QVERIFY(video->isVisible());
        // More than two frames show that the video is running and has not just drawn its first
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(video->property("framesRendered").toInt() > 2, kWait);
        // Faded in once it plays.
        QTRY_VERIFY_WITH_TIMEOUT(find("tagHoverVideoFrame", "opacity", QStringLiteral("1")), kWait);
        shoot(QStringLiteral("hover-card-video"));
        // Leaving the tag pauses the shared player at once.
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("tagHoverCard").isEmpty(), kWait);
        // With the setting off the cover shows instead.
        TagSettingsNotifier *settings = SettingsScope::of(*m_scope).tagSettingsProvider();
        quonta::waitFor(settings->toggleHoverCardPlayVideo(false));
        QTest::mouseMove(m_host.window.get(), centre(tile(QStringLiteral("Kite"))));
        QTRY_COMPARE_WITH_TIMEOUT(findAll("tagHoverCard").size(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find("tagHoverName", "text", QStringLiteral("Kite")), kWait);
        // The card read with the setting off names no video to play: the cover shows.
        QVERIFY(findAll("tagHoverVideo").isEmpty());
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("tagHoverCard").isEmpty(), kWait);
        // The setting lives in the shared scope, so it is switched back on for the next row.
        quonta::waitFor(settings->toggleHoverCardPlayVideo(true));
    }

    void theHoverCard_data() { languages_data(); }
    void theHoverCard()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // Tall enough for the card below the tag.
        m_host.window->setHeight(900);
        const QPoint away(m_host.window->width() - 8, 8);
        auto cards = [this] { return findAll("tagHoverCard"); };
        QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("Alps")), kWait);
        QQuickItem *alps = tile(QStringLiteral("Alps"));
        QTest::mouseMove(m_host.window.get(), away);
        QTest::mouseMove(m_host.window.get(), centre(alps));
        QTRY_COMPARE_WITH_TIMEOUT(cards().size(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find("tagHoverName", "text", QStringLiteral("Alps")), kWait);
        QCOMPARE(findAll("tagHoverCount").value(0)->property("text").toString(), QStringLiteral("2"));
        // The card's top sits 10 px under the tile's bottom edge: a tile ending at y 200 has its
        // card at 210.
        QCOMPARE(cards().first()->y(), alps->mapToScene(QPointF(0, alps->height())).y() + 10);
        QTRY_COMPARE_WITH_TIMEOUT(cards().first()->opacity(), 1.0, kWait);
        // The picture, when its thumbnail is ready in time, for the screenshot.
        (void)QTest::qWaitFor([&] { return !findAll("tagCoverPicture").isEmpty(); }, 3000);
        shoot(QStringLiteral("hover-card-below"));
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(cards().isEmpty(), kWait);

        // A tag without assets, or any tag with the cards turned off: the hover arms no card.
        auto hoverOf = [&](const QString &name) {
            TagHoverController *controller = nullptr;
            (void)QTest::qWaitFor([&] { return (controller = tile(name)->findChild<TagHoverController *>()) != nullptr; }, kWait);
            return controller;
        };
        QTest::mouseMove(m_host.window.get(), centre(tile(QStringLiteral("Amber"))));
        TagHoverController *amber = hoverOf(QStringLiteral("Amber"));
        QVERIFY(amber && !amber->active() && !amber->isOpen());
        QVERIFY(cards().isEmpty());
        QTest::mouseMove(m_host.window.get(), away);
        TagSettingsNotifier *settings = SettingsScope::of(*m_scope).tagSettingsProvider();
        quonta::waitFor(settings->toggleTagHoverCard(false));
        QTest::mouseMove(m_host.window.get(), centre(alps));
        TagHoverController *off = hoverOf(QStringLiteral("Alps"));
        QVERIFY(off && !off->active() && !off->isOpen());
        QVERIFY(cards().isEmpty());
        QTest::mouseMove(m_host.window.get(), away);
        // Cards are needed again below, and by the next row.
        quonta::waitFor(settings->toggleTagHoverCard(true));

        // No room under a tag low in the window: its card ends 10 px above it. The open card
        // follows the engine's count of the tag's assets.
        m_host.window->setHeight(640);
        const QString glacierId = m_tags.value(QStringLiteral("Glacier"));
        // The engine is asked for the assets by the tag's name, since the test kept no ids for the
        // two pictures.
        const QStringList assets = [] {
            QStringList ids;
            for (const Asset &a : quonta::waitFor(api::searchAssetsByTag(QStringLiteral("Alps"))))
                ids << a.id;
            return ids;
        }();
        QCOMPARE(assets.size(), 2);
        quonta::waitFor(api::addTagToAssetWithGroup({.assetId = assets.at(0), .group = QStringLiteral("General"), .tagId = glacierId}));
        // The asset was added directly through the engine, so the list is told to reload. Glacier
        // needs a count of at least 1 before its tile opens a card.
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();
        // The tile can be missing for a moment while the list reloads; -1 then stands for "not
        // there yet" and the poll goes on.
        QTRY_COMPARE_WITH_TIMEOUT(tile(QStringLiteral("Glacier")) ? tile(QStringLiteral("Glacier"))->property("assetCount").toInt() : -1, 1, kWait);
        QQuickItem *glacier = tile(QStringLiteral("Glacier"));
        QTest::mouseMove(m_host.window.get(), centre(glacier));
        QTRY_COMPARE_WITH_TIMEOUT(cards().size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(cards().first()->opacity(), 1.0, kWait);
        QQuickItem *card = cards().first();
        // The mirror of the card below: its bottom edge is 10 px above the tile's top, so a tile
        // starting at y 500 has a card ending at 490.
        QCOMPARE(card->y() + card->height(), glacier->mapToScene(QPointF(0, 0)).y() - 10);
        (void)QTest::qWaitFor([&] { return !findAll("tagCoverPicture").isEmpty(); }, 3000);
        shoot(QStringLiteral("hover-card-above"));
        // An empty text when no count is shown, so the poll below survives a card that closes or
        // is rebuilt.
        auto shownCount = [this] {
            QQuickItem *count = findAll("tagHoverCount").value(0);
            return count ? count->property("text").toString() : QString();
        };
        QCOMPARE(shownCount(), QStringLiteral("1"));
        quonta::waitFor(api::addTagToAssetWithGroup({.assetId = assets.at(1), .group = QStringLiteral("General"), .tagId = glacierId}));
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();
        // The pointer has not moved since the card opened, so the count goes from 1 to 2 in a card
        // that is still showing.
        QTRY_COMPARE_WITH_TIMEOUT(shownCount(), QStringLiteral("2"), kWait);
        QCOMPARE(cards().size(), 1);
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(cards().isEmpty(), kWait);
        // Glacier goes back to no assets. Otherwise the French row would start at 2 and its wait
        // for a count of 1 would time out.
        quonta::waitFor(api::removeTagFromAssets({.assetIds = assets, .tagId = glacierId}));
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();

        // Rests on the tag until its card has faded in: the card, or null.
        auto cardOn = [&](const QString &name) -> QQuickItem * {
            if (!QTest::qWaitFor([&] { return tile(name) != nullptr; }, kWait))
                return nullptr;
            QTest::mouseMove(m_host.window.get(), centre(tile(name)));
            // Both conditions matter: a single card, and one fully faded in. Positions are read
            // from it straight afterwards.
            if (!QTest::qWaitFor([&] { return cards().size() == 1 && cards().first()->opacity() == 1.0; }, kWait))
                return nullptr;
            return cards().first();
        };
        // A tag near the top with no room above for the card: it opens below instead of leaving
        // the window.
        QVERIFY(card = cardOn(QStringLiteral("Alps")));
        // The lists were reloaded several times since this tile was first found, so it is looked
        // up again. The window is still 640 px high here.
        alps = tile(QStringLiteral("Alps"));
        QCOMPARE(card->y(), alps->mapToScene(QPointF(0, alps->height())).y() + 10);
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(cards().isEmpty(), kWait);

        // A window too short for the card on either side: it stays 16 px inside, its height cut.
        m_host.window->setHeight(300);
        QVERIFY(card = cardOn(QStringLiteral("Alps")));
        // 16 px are kept free at the top and at the bottom, so in a window of 300 px the card is
        // 300 - 32 = 268 px high.
        QCOMPARE(card->y(), 16.0);
        QCOMPARE(card->height(), 300.0 - 32);
        (void)QTest::qWaitFor([&] { return !findAll("tagCoverPicture").isEmpty(); }, 3000);
        shoot(QStringLiteral("hover-card-short-window"));
        QTest::mouseMove(m_host.window.get(), away);
        QTRY_VERIFY_WITH_TIMEOUT(cards().isEmpty(), kWait);
    }
};


// Provides main(). The class with Q_OBJECT is declared in this source file and not in a header, so
// moc's output has to be included after it or the link fails.
QTEST_MAIN(TagsPageViewTest)
#include "tags_page_view_test.moc"
