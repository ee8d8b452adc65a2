// The library sidebar in an offscreen window over a temporary library: the main filters with
// their labels and counts (All Tags among them), the folder tree with its guide lines, lock and
// review marks; a click showing a folder in the grid; the search narrowing a deep tree; the
// lifecycle chips; F2's rename in place; the move picker; the deletion question, plain and
// protected. Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/api_server.h"
#include "api/folders.h"
#include "api/settings.h"
#include "api/tags/write.h"
#include "app/shell/shell.h"
#include "bridge/wait_for.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/icons/icon_resolver.h"
#include "folder_dialogs.h"
#include "folder_tree_notifier.h"
#include "library_panel_state.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "support/screenshots.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the library sidebar with real mouse and key events and checks the result in the QML
// items, the panel's row model and the engine's stored data. The library and the AppScope are
// built once and shared, while each test and each language row gets a window of its own. Whatever
// a test stores therefore stays for the tests after it: the slots run in the order they are
// declared, and the renamed folder and the master password are not undone. Clicks take effect
// asynchronously, so most checks poll until the expected state appears.
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_DragDropPlugin)

namespace {

// Upper limit in milliseconds for the polling checks. They go on as soon as their condition holds,
// so a long limit costs time only when a test fails.
constexpr int kWait = 10000;

// The C++ side reaches the panel through the `panel` alias, so that name must match the one in
// state(). The overlay fills the window at z 100, above the sidebar.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.LibraryPanel
Window {
    id: host
    width: 480; height: 1200; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias panel: panel
    property alias overlay: overlay
    QuontaAppBackdrop {
        anchors.fill: parent
        QuontaGlassContainer {
            width: 260
            height: parent.height
            surface: QuontaGlassContainer.Sidebar
            LibraryPanel {
                id: panel
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

} // namespace

class LibraryPanelViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Declared after the libraries and before the host, so destruction runs the other way: the
    // window goes first, then the scope it was opened with, then the libraries.
    std::unique_ptr<AppScope> m_scope;
    quonta_test::HostWindow m_host;
    QHash<QString, QString> m_ids; // folder name -> id

    // Belongs to the panel of the window now open. init() opens a new window for each test, so ask
    // again rather than keep the pointer from one test to the next.
    LibraryPanelState *state() const
    {
        return m_host.window->property("panel").value<QQuickItem *>()->property("state").value<LibraryPanelState *>();
    }

    // Walks the visual children, depth first, from the window's root item, so it reaches list
    // delegates and open dialogs as well as the panel. Only items that are visible count, which
    // lets a test read an empty result as "not shown".
    QList<QQuickItem *> findAll(const char *name) const
    {
        QList<QQuickItem *> found;
        // A std::function rather than a plain lambda, because the walk has to call itself by name.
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
    // Gives the first visible match in tree order, or null, so it can be polled directly until a
    // row appears. Values are compared as text, whatever the property's type.
    QQuickItem *findRow(const char *name, const QString &property, const QString &value) const
    {
        for (QQuickItem *item : findAll(name))
            if (item->property(property.toUtf8().constData()).toString() == value)
                return item;
        return nullptr;
    }
    // Looks the row up by id, and the name is the one the folder was created with. After the
    // rename test "Work" still finds the row that now reads "Studio".
    QQuickItem *folderRow(const QString &name) const
    {
        for (QQuickItem *row : findAll("folderRow"))
            if (row->property("folderId").toString() == m_ids.value(name))
                return row;
        return nullptr;
    }
    // Reads the model, not the items on screen, so rows scrolled out of the list are included.
    // Each level of depth adds one dot: Zermatt at depth 3 gives "...Zermatt", and a folder at the
    // top level has no dot. Comparing these names thus checks order and nesting together.
    QStringList visibleFolderNames() const
    {
        QStringList names;
        for (const LibraryPanelRow &row : state()->rows()->items())
            if (row.kind == QLatin1String("folder"))
                names << QString(row.depth, QLatin1Char('.')) + row.label;
        return names;
    }
    // Aims at the item's centre in window coordinates; the event goes to whatever lies there, so
    // the centre must be inside the window and uncovered.
    void click(QQuickItem *item)
    {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, at.toPoint());
    }
    // The locale name in the file name keeps the pictures of the two languages apart. A failed
    // QVERIFY here marks the test as failed but returns only from this helper, so the caller runs
    // on.
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("library-panel-%1-%2.png").arg(name, m_host.ui.localization()->localeName())));
    }
    // Keys go to the item that has the focus, so the field must have it before this is called.
    // toLatin1() gives 0 for a character outside Latin-1, so keep the text within that set.
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_host.window.get(), c.toLatin1());
    }
    QQuickItem *overlay() const { return m_host.overlay(); }

private slots:
    // Runs once, before the first test. The counts and names the tests expect come from the data
    // made here: nine folders, four of them at the top level, and two tag groups. Adding a folder
    // changes the header count, the full list and the move picker's number of tiles.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Sidebar"));
        QImage image(16, 16, QImage::Format_RGB32);
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 5; ++i) {
            // Hues 0, 60, 120, 180 and 240, so no two pictures have the same colour.
            image.fill(QColor::fromHsv(i * 60, 200, 200));
            pictures.append({QStringLiteral("view/%1.png").arg(i), image});
        }
        const QStringList assets = m_libraries.importPictures(pictures);
        // Records the id under the folder's name and returns it for use as a parent. Names must
        // stay unique over the whole tree, since a second folder of the same name would replace
        // the first one's id in m_ids.
        auto make = [&](const QString &name, const std::optional<QString> &parent) {
            const Folder f = quonta::waitFor(api::createFolder({.name = name, .parentId = parent}));
            m_ids.insert(name, f.id);
            return f.id;
        };
        const QString photos = make(QStringLiteral("Photos"), std::nullopt);
        const QString trips = make(QStringLiteral("Trips"), photos);
        const QString alps = make(QStringLiteral("Alps"), trips);
        make(QStringLiteral("Zermatt"), alps);
        make(QStringLiteral("Dolomites"), trips);
        const QString projects = make(QStringLiteral("Projects"), std::nullopt);
        make(QStringLiteral("Archive 2019"), projects);
        const QString vault = make(QStringLiteral("Vault"), std::nullopt);
        make(QStringLiteral("Work"), std::nullopt);
        // Photos gets pictures 0 to 2 and Alps, two levels below it, gets 3 and 4.
        quonta::waitFor(api::addAssetsToFolder({.assetIds = assets.mid(0, 3), .folderId = photos}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = assets.mid(3, 2), .folderId = alps}));
        // The child of this folder is archived in the next step, so the review chip can be seen to
        // keep a child whose own status differs.
        quonta::waitFor(api::updateFolderProperties({.description = std::nullopt, .folderId = projects, .isPinned = std::nullopt,
                                                     .status = QStringLiteral("review")}));
        quonta::waitFor(api::updateFolderProperties({.description = std::nullopt, .folderId = m_ids.value("Archive 2019"),
                                                     .isPinned = std::nullopt, .status = QStringLiteral("archived")}));
        // The value is above 2147483647 and would not fit a signed 32-bit int, hence the qint64.
        quonta::waitFor(api::updateFolderMetadata({.color = qint64(0xFFE91E63), .folderId = trips, .icon = std::nullopt}));
        // The only folder given a password, which is why the panel test expects exactly one lock.
        quonta::waitFor(api::setFolderPassword({.folderId = vault, .securityLevel = QStringLiteral("ui_only")}));

        // Two Super Tags: one coloured with two tags, one empty.
        const TagGroup people = quonta::waitFor(api::createTagGroup({.color = QStringLiteral("#e91e63"), .coverAssetId = std::nullopt, .name = QStringLiteral("People")}));
        quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Places")}));
        for (const QString name : {QStringLiteral("Alice"), QStringLiteral("Bob")}) {
            Tag tag;
            tag.name = name;
            quonta::waitFor(api::createTagWithRelationships({.groupIds = {people.id}, .parentIds = {}, .tag = tag}));
        }

        m_scope = std::make_unique<AppScope>();
        m_host.prepare();
    }

    // Runs before each test and each language row. Zermatt is the deepest folder, so once it shows
    // at depth 3 the tree is loaded and opened, and tests can look up rows at once. It also means
    // that a test must leave Photos, Trips and Alps nested as they were, or the next one times out
    // here.
    void init()
    {
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        QTRY_VERIFY_WITH_TIMEOUT(visibleFolderNames().contains(QStringLiteral("...Zermatt")), kWait);
    }

    // The AppScope outlives the window, so the search, the chip and the filter would carry over to
    // the next test. With "ol" still in the search, for example, Zermatt would stay hidden and
    // init() would fail.
    void cleanup()
    {
        m_host.close();
        FolderTreeNotifier *tree = FolderTreeScope::of(*m_scope).folderTreeProvider();
        tree->setSearchQuery(QString());
        tree->setLifecycleFilter(QStringLiteral("all"));
        NavigationScope::of(*m_scope).filterProvider()->reset();
    }

    // Shared by the tests that run once per language; each has a `_data` slot that forwards here.
    // Qt Test does not run a slot ending in `_data` as a test of its own.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // The Super Tags section: its header with the number of groups, a row per group with its
    // tag count (an empty group shows none); a click opens the group's view and lights the row.
    void theSuperTagsSectionListsTheGroups_data() { languages_data(); }
    void theSuperTagsSectionListsTheGroups()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QTRY_VERIFY_WITH_TIMEOUT(findRow("rowLabel", "text", "People"), kWait);
        QVERIFY(findRow("sectionTitle", "text", "SUPER TAGS"));
        // value(0) gives null on an empty list, so a missing header is reported by the check below
        // instead of crashing the test.
        QQuickItem *header = findAll("superTagsHeader").value(0);
        QVERIFY(header);
        QCOMPARE(header->findChild<QQuickItem *>(QStringLiteral("sectionCount"))->property("text").toString(), QStringLiteral("2"));
        QQuickItem *people = findRow("superTagRow", "label", "People");
        QVERIFY(people);
        // Polled, because the count may arrive after the row itself: Alice and Bob make 2.
        QTRY_COMPARE_WITH_TIMEOUT(people->property("count").toInt(), 2, kWait);
        // -1 is how a row says it has no count to show; Places has no tags.
        QCOMPARE(findRow("superTagRow", "label", "Places")->property("count").toInt(), -1);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, people->mapToScene(QPointF(40, people->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(people->property("selected").toBool(), kWait);
        // The lit row alone would not prove that the view changed, so the navigation history is
        // asked too.
        QVERIFY(std::holds_alternative<TagGroupViewState>(NavigationScope::of(*m_scope).filterHistoryProvider()->currentState()));
        shoot(QStringLiteral("super-tags"));
        // Going back must darken the row again. It also takes the history back to the earlier
        // view, which cleanup() does not do itself.
        NavigationScope::of(*m_scope).filterHistoryProvider()->goBack();
        QTRY_VERIFY_WITH_TIMEOUT(!people->property("selected").toBool(), kWait);
    }

    // The filters in the engine's order with their labels; the tree opened three levels deep.
    void thePanelListsFiltersAndFolders_data() { languages_data(); }
    void thePanelListsFiltersAndFolders()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        // Waits for the first label in the chosen language; the labels after it are then checked
        // without polling.
        QTRY_VERIFY_WITH_TIMEOUT(findRow("rowLabel", "text", fr ? "Toutes les ressources" : "All Assets"), kWait);
        QVERIFY(findRow("rowLabel", "text", fr ? "Tous les tags" : "All Tags"));
        QVERIFY(findRow("rowLabel", "text", fr ? "Corbeille" : "Trash"));
        // Random must not be among the filters.
        QVERIFY(!findRow("rowLabel", "text", fr ? "Aléatoire" : "Random"));
        QVERIFY(findRow("sectionTitle", "text", fr ? "DOSSIERS" : "FOLDERS"));
        QQuickItem *folders = findAll("foldersHeader").value(0);
        QVERIFY(folders);
        // The header counts folders at every level, not just the four at the top.
        QCOMPARE(folders->findChild<QQuickItem *>(QStringLiteral("sectionCount"))->property("text").toString(), QStringLiteral("9"));
        QCOMPARE(visibleFolderNames(),
                 (QStringList{"Photos", ".Trips", "..Alps", "...Zermatt", "..Dolomites", "Projects", ".Archive 2019", "Vault", "Work"}));
        QVERIFY(findAll("folderLock").size() == 1);
        shoot(QStringLiteral("panel"));

        // A folder row shows the folder in the grid and lights up; All Assets goes dark.
        QQuickItem *photos = folderRow(QStringLiteral("Photos"));
        QVERIFY(photos);
        click(photos);
        // The whole filter is compared, so any other condition left in it would fail the test too.
        QTRY_COMPARE_WITH_TIMEOUT(NavigationScope::of(*m_scope).filterProvider()->state(), AssetFilter::byFolderId(m_ids.value("Photos")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(photos->property("selected").toBool(), kWait);
        // The Trash row sets its filter.
        click(findRow("rowLabel", "text", fr ? "Corbeille" : "Trash"));
        QTRY_COMPARE_WITH_TIMEOUT(NavigationScope::of(*m_scope).filterProvider()->state(), AssetFilter::trash(), kWait);
    }

    void aSearchNarrowsTheTree_data() { languages_data(); }
    void aSearchNarrowsTheTree()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QQuickItem *field = findAll("folderSearchField").value(0);
        QVERIFY(field);
        click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kWait);
        typeText(QStringLiteral("ol"));
        // "ol" occurs only in Dolomites. Photos and Trips stay because they lead to it, while Alps
        // goes although it is a sibling of the match.
        QTRY_COMPARE_WITH_TIMEOUT(visibleFolderNames(), (QStringList{"Photos", ".Trips", "..Dolomites"}), kWait);
        QVERIFY(findAll("folderSearchClear").size() == 1);
        shoot(QStringLiteral("search"));
        click(findAll("folderSearchClear").value(0));
        // Clearing the search must bring back all nine rows, including those below Alps.
        QTRY_COMPARE_WITH_TIMEOUT(visibleFolderNames().size(), 9, kWait);
    }

    void theChipsFilterByStatus_data() { languages_data(); }
    // Goes from the review chip straight to the active one, so a click has to replace the earlier
    // choice and not add to it.
    void theChipsFilterByStatus()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        QQuickItem *review = findAll("chip_review").value(0);
        QVERIFY(review);
        click(review);
        // A folder under review with what was opened below it.
        QTRY_COMPARE_WITH_TIMEOUT(visibleFolderNames(), (QStringList{"Projects", ".Archive 2019"}), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(state()->lifecycleFilter(), QStringLiteral("review"), kWait);
        // Takes the pointer off the chip before the labels are counted, as exactly one chip should
        // then show its label.
        QTest::mouseMove(m_host.window.get(), QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(findAll("chipLabel").size() == 1, kWait);
        shoot(QStringLiteral("chips"));
        click(findAll("chip_active").value(0));
        // Projects is under review and so must go, while the branch down to Zermatt stays open.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleFolderNames().contains(QStringLiteral("Projects")), kWait);
        QVERIFY(visibleFolderNames().contains(QStringLiteral("...Zermatt")));
    }

    // F2 on a focused row opens the field with the name selected; Enter saves it trimmed.
    void f2RenamesInPlace()
    {
        m_host.ui.localization()->apply(QStringLiteral("en"));
        QQuickItem *work = folderRow(QStringLiteral("Work"));
        QVERIFY(work);
        click(work);
        QTRY_VERIFY_WITH_TIMEOUT(work->hasActiveFocus(), kWait);
        QTest::keyClick(m_host.window.get(), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("folderRenameField").size() == 1, kWait);
        QQuickItem *field = findAll("folderRenameField").value(0);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kWait);
        // F2 has selected the old name, so typing replaces it. The spaces at both ends are there
        // to be trimmed: the folder must become "Studio".
        typeText(QStringLiteral("  Studio  "));
        shoot(QStringLiteral("rename"));
        QTest::keyClick(m_host.window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(visibleFolderNames().contains(QStringLiteral("Studio")), kWait);
        const Folder *renamed = findFolderInTree(quonta::waitFor(api::getFolderTree()), m_ids.value("Work"));
        QCOMPARE(renamed->name, QStringLiteral("Studio"));
        // Escape closes without saving. (The renamed row moved: it is a new row now.)
        work = folderRow(QStringLiteral("Work"));
        QVERIFY(work);
        click(work);
        QTRY_VERIFY_WITH_TIMEOUT(work->hasActiveFocus(), kWait);
        QTest::keyClick(m_host.window.get(), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("folderRenameField").size() == 1, kWait);
        typeText(QStringLiteral("Nope"));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findAll("folderRenameField").isEmpty(), kWait);
        // The new name stays in the library from here on, so a test that expects a row called
        // "Work" must be declared above this one.
        QVERIFY(visibleFolderNames().contains(QStringLiteral("Studio")));
    }

    void theMovePickerChoosesTheParent_data() { languages_data(); }
    // Opens the picker through the panel's state instead of a menu. The folder is put back under
    // Trips at the end, so that the second language starts from the same tree.
    void theMovePickerChoosesTheParent()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        state()->moveFolder(m_ids.value("Dolomites"));
        QTRY_VERIFY_WITH_TIMEOUT(findAll("movePickerList").size() == 1, kWait);
        // Nine folders less the one being moved.
        QTRY_VERIFY_WITH_TIMEOUT(findAll("movePickerTile").size() == 8, kWait); // every other folder
        shoot(QStringLiteral("move"));
        QQuickItem *search = findAll("movePickerSearch").value(0);
        QTRY_VERIFY_WITH_TIMEOUT(search->hasActiveFocus(), kWait);
        // No folder matches this, which shows the empty notice. The root choice is then clicked
        // with the search still in place, so it must not be filtered away.
        typeText(QStringLiteral("zzz"));
        QTRY_VERIFY_WITH_TIMEOUT(findAll("movePickerEmpty").size() == 1, kWait);
        click(findAll("movePickerRoot").value(0));
        // The name without dots matches only at the top level; under Trips the row read
        // "..Dolomites".
        QTRY_VERIFY_WITH_TIMEOUT(visibleFolderNames().contains(QStringLiteral("Dolomites")), kWait);
        const Folder *moved = findFolderInTree(quonta::waitFor(api::getFolderTree()), m_ids.value("Dolomites"));
        QCOMPARE(moved->parentId, std::nullopt);
        // Back where it was, through the same tree state.
        QVERIFY(quonta::waitFor(FolderTreeScope::of(*m_scope).folderTreeProvider()->moveFolder(m_ids.value("Dolomites"), m_ids.value("Trips"))));
    }

    void theDeletionQuestionCountsFirst_data() { languages_data(); }
    // Asks about a real folder through the panel's state first, then opens the dialog directly
    // with made-up counts, which gives the protected and the failing case without preparing
    // folders for them.
    void theDeletionQuestionCountsFirst()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // Delete on a focused row asks about the folder and its subfolders' assets.
        state()->deleteFolder(m_ids.value("Photos"));
        QTRY_VERIFY_WITH_TIMEOUT(findAll("option_deleteAssetsPermanently").size() == 1, kWait);
        // Photos has no password, so there is nothing to warn about.
        QVERIFY(findAll("deleteFolderWarning").isEmpty());
        shoot(QStringLiteral("delete"));
        click(findAll("cancelButton").value(0));
        // The first dialog has to be gone before the next opens, since both have items with the
        // same object names.
        QTRY_VERIFY_WITH_TIMEOUT(findAll("option_deleteAssetsPermanently").isEmpty(), kWait);
        QVERIFY(findFolderInTree(quonta::waitFor(api::getFolderTree()), m_ids.value("Photos")));

        // A protected folder warns while its assets would be decrypted.
        auto count = std::make_unique<FolderAssetCount>([]() -> QCoro::Task<qint64> { co_return 4; });
        // The dialog gets a bare pointer while `count` keeps the ownership, so `count` must live
        // until the answer is in. The task is kept and awaited only after the clicks, because
        // without them there would be no answer to wait for.
        auto asking = m_host.dialogs->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("DeleteFolderDialog"),
                                      {{"folderName", "Vault"}, {"isProtected", true},
                                       {"assetCount", QVariant::fromValue<QObject *>(count.get())}});
        QTRY_VERIFY_WITH_TIMEOUT(findAll("deleteFolderWarning").size() == 1, kWait);
        shoot(QStringLiteral("delete-protected"));
        // Choosing permanent deletion must take the warning away, as nothing is decrypted then.
        click(findAll("option_deleteAssetsPermanently").value(0));
        QTRY_VERIFY_WITH_TIMEOUT(findAll("deleteFolderWarning").isEmpty(), kWait);
        click(findAll("confirmButton").value(0));
        const QVariant answer = quonta::waitFor(std::move(asking));
        QCOMPARE(answer.toMap().value("strategy").toString(), QStringLiteral("deleteAssetsPermanently"));

        // While counting it says so; a failed count offers every choice with the error.
        auto failing = std::make_unique<FolderAssetCount>([]() -> QCoro::Task<qint64> {
            throw std::runtime_error("disk gone");
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the plain call instead of arriving through the task.
            co_return 0;
        });
        auto again = m_host.dialogs->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("DeleteFolderDialog"),
                                     {{"folderName", "Box"}, {"assetCount", QVariant::fromValue<QObject *>(failing.get())}});
        QTRY_VERIFY_WITH_TIMEOUT(findAll("deleteFolderCountFailed").size() == 1, kWait);
        // A failed count must not block the question: the choice is still there and its answer
        // comes back as usual.
        QVERIFY(findAll("option_moveAssetsToTrash").size() == 1);
        click(findAll("option_moveAssetsToTrash").value(0));
        click(findAll("confirmButton").value(0));
        QCOMPARE(quonta::waitFor(std::move(again)).toMap().value("strategy").toString(), QStringLiteral("moveAssetsToTrash"));
    }

    // An unlock and a lock drop the tree's rows until it is read again; the list stands where it
    // stood, at its end and above it. Last, as it gives the library a master password.
    void aLockKeepsTheScrollPosition()
    {
        const QString password = QStringLiteral("correct horse");
        quonta::waitFor(api::setMasterPassword(password));
        // The port is known only once the server has started, so it is handed to the runtime state
        // here.
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        // At the full height of 1200 the rows might not need scrolling. A low window makes the
        // list longer than its view.
        m_host.window->resize(480, 200);
        QQuickItem *list = findAll("libraryPanelList").value(0);
        QVERIFY(list);
        // With at least 160 of scrolling room, a place 40 above the end is a real position in the
        // middle of the list and not cut off at its top.
        QTRY_VERIFY_WITH_TIMEOUT(list->height() < 200 && list->property("contentHeight").toReal() > list->height() + 160, kWait);
        // Both spies are set before the first change and count over both cases.
        QSignalSpy dropped(state(), &LibraryPanelState::folderRowsDropping);
        QSignalSpy restored(state(), &LibraryPanelState::folderRowsRestored);
        // False also when Vault has no row at all, so the moment when the rows are dropped cannot
        // pass for the locked state.
        auto vaultRow = [this](bool unlocked) {
            for (const LibraryPanelRow &row : state()->rows()->items())
                if (row.folderId == m_ids.value("Vault"))
                    return row.unlocked == unlocked;
            return false;
        };
        auto *unlocks = FoldersScope::of(*m_scope).folderUnlockStateProvider();
        // The order matters: the second case locks what the first unlocked. `change` is a function
        // so that the task starts only once the list has been placed and measured.
        const struct {
            qreal fromEnd;
            std::function<QCoro::Task<void>()> change;
            bool unlocked;
        } cases[] = {
            {0, [&] { return unlocks->unlock(m_ids.value("Vault"), password); }, true},
            {40, [&] { return unlocks->lock(m_ids.value("Vault")); }, false},
        };
        // What the user sees: the row at the top of the list and how far it stands above the top.
        auto top = [this, list] {
            int index = -1;
            // indexAt() takes content coordinates, hence the scroll offset; the extra 1 lands
            // inside the top row and not on its edge.
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 0),
                                      Q_ARG(qreal, list->property("contentY").toReal() + 1));
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            // The row is known by its key, as the items are made anew when the tree is read again.
            // If there is no item, 1e9 stands in for its place, a value no row in view could have.
            const QString key = index >= 0 ? state()->rows()->items().value(index).key : QString();
            return std::pair(key, item ? item->mapToItem(list, QPointF(0, 0)).y() : 1e9);
        };
        for (const auto &c : cases) {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            const qreal end = list->property("contentY").toReal();
            list->setProperty("contentY", end - c.fromEnd);
            // Lets the list settle at the new offset before its top row is measured.
            QCoreApplication::processEvents();
            const auto before = top();
            // The top row must be one of those that get dropped; a filter row stays put and would
            // prove nothing.
            QVERIFY(before.first.startsWith(QLatin1String("folder:")));
            const qsizetype drops = dropped.size();
            quonta::waitFor(c.change());
            // The change may be done before the tree has been read again, so the row is polled.
            QTRY_VERIFY_WITH_TIMEOUT(vaultRow(c.unlocked), kWait);
            // Exactly one drop per change: the total goes from 0 to 1 for the unlock, then from 1
            // to 2 for the lock.
            QCOMPARE(dropped.size(), drops + 1);
            QTRY_COMPARE_WITH_TIMEOUT(restored.size(), drops + 1, kWait);
            // Same row and same distance from the top as before the change; polled, as the list
            // may take its place only after the rows are back.
            QTRY_COMPARE_WITH_TIMEOUT(top(), before, kWait);
        }
        shoot(QStringLiteral("after-lock"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output is included after it; without that
// include the test would not link.
QTEST_MAIN(LibraryPanelViewTest)
#include "library_panel_view_test.moc"
