// The grid's empty, locked and sub-folder states and the tag header: which state a view shows,
// their texts in English and French, and pictures of each.
#include "widgets/offscreen_stage.h"
#include "features/asset_grid/cards/grid_empty_state.h"
#include "features/asset_grid/cards/subfolder_cards_model.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "core/utils/qml_facade.h"

#include <QQmlEngine>

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Checks, as a Qt Test program, what the asset grid shows when it has no assets to list, plus the
// sub-folder section and the tag header. Some tests call static functions directly with plain
// values; the others set a filter, folder tree or language, place a QML snippet on an offscreen
// stage, and read texts and visibility back from children found by object name. One application
// scope and one stage serve the whole run, so filter and tree carry over from test to test, while
// the stage and language are reset after each. The QML types come from statically linked plugins,
// which have to be imported by name here before an import statement can find them.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)

namespace {

using FolderTree = QList<FolderWithCount>;

// Publishes a folder tree the way the provider's own load would.
struct TreeAccess : AsyncProvider<FolderTree> {
    // Naming setState through a derived class is what lets a protected member be reached. The
    // pointer's type is that of the class declaring it, so setTree can apply it to a provider that
    // is not a TreeAccess.
    static auto publish() { return &TreeAccess::setState; }
};

// Builds one tree node; nested calls build the levels below it. Fields not set here keep the
// defaults of FolderWithCount.
FolderWithCount folder(const QString &id, const QString &name, FolderTree children = {}, qint64 assets = 0)
{
    FolderWithCount f;
    f.id = id;
    f.name = name;
    f.children = std::move(children);
    f.assetCount = assets;
    return f;
}

} // namespace

class GridStatesTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    // Created in initTestCase and shared by all tests. Placed items receive it as a raw pointer,
    // so it must outlive them.
    std::unique_ptr<AppScope> m_scope;
    // Handed to the QML engine by address, so it has to stay alive while cards are drawn.
    IconResolver m_icons{nullptr};

    // Creates an item from a snippet, adding the imports so that callers write only the element.
    // Callers check the result for null before using it.
    QQuickItem *place(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.Core\nimport Quonta.AssetGrid\n" + qml);
        // The scope is assigned only where the item has such a property, because setProperty on an
        // unknown name would quietly add a dynamic one. It arrives after creation, so bindings
        // that use it must cope with a first evaluation without it.
        if (item && item->property("scope").isValid())
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }
    // Replaces the folder tree that the placed items read. It returns void because the QTRY macro
    // leaves the function with a bare return on failure, in which case nothing is published.
    void setTree(FolderTree tree)
    {
        auto *provider = FoldersScope::of(*m_scope).foldersWithCountsProvider();
        // Its own first load (without an engine it fails) settles before the tree is published.
        provider->state();
        // A load still running could finish after the publish and overwrite the test's tree with
        // its own result, so this waits up to two seconds for it to end.
        QTRY_VERIFY_WITH_TIMEOUT(!provider->peek().isLoading(), 2000);
        (provider->*TreeAccess::publish())(AsyncValue<FolderTree>::data(std::move(tree)));
    }
    void setLanguage(const QString &language) { m_stage.ui().localization()->apply(language); }
    // The named child must exist, since its property is read without a check.
    QString textOf(QQuickItem *root, const char *name) { return childNamed(root, QLatin1String(name))->property("text").toString(); }

private slots:
    void initTestCase()
    {
        m_scope = std::make_unique<AppScope>();
        // The stage must be open before the next step, which reaches the engine through the
        // stage's own object.
        QVERIFY(m_stage.open(QSize(900, 600)));
        // The folder cards draw their icons through the window's icon resolver.
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
    }
    // Qt Test runs this after every test function and every data row, also after a failed one.
    // Tests that set no language, such as tagHeader, rely on it to start in English.
    void cleanup()
    {
        // Clearing comes first, so the language change does not have to update items that are
        // about to go.
        m_stage.clear();
        setLanguage(QStringLiteral("en"));
    }
    // By now cleanup has cleared the stage after the last test, so the scope can go without placed
    // items still pointing to it.
    void cleanupTestCase() { m_scope.reset(); }

    // The first column is an index into the filter list in kindByFilter, not a
    // GridEmptyState::Kind; the expected kind is stored as an int. Index 4 appears twice: plain it
    // gives Folder, narrowed it gives NoResults.
    void kindByFilter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("narrowed"); // a search text or a filter chip
        QTest::newRow("all") << 0 << int(GridEmptyState::Kind::Library) << false;
        QTest::newRow("uncategorized") << 1 << int(GridEmptyState::Kind::Uncategorized) << false;
        QTest::newRow("untagged") << 2 << int(GridEmptyState::Kind::Untagged) << false;
        QTest::newRow("trash") << 3 << int(GridEmptyState::Kind::Trash) << false;
        QTest::newRow("a folder") << 4 << int(GridEmptyState::Kind::Folder) << false;
        QTest::newRow("images: the library's own") << 5 << int(GridEmptyState::Kind::Library) << false;
        QTest::newRow("a tag: the library's own") << 6 << int(GridEmptyState::Kind::Library) << false;
        // Nothing matched: whatever the view, no invitation to import and no reassurance.
        QTest::newRow("search in all") << 0 << int(GridEmptyState::Kind::NoResults) << true;
        QTest::newRow("search in the trash") << 3 << int(GridEmptyState::Kind::NoResults) << true;
        QTest::newRow("chip in a folder") << 4 << int(GridEmptyState::Kind::NoResults) << true;
    }
    void kindByFilter()
    {
        QFETCH(int, kind);
        QFETCH(int, expected);
        QFETCH(bool, narrowed);
        // The order is fixed by the indices in the data rows: a filter inserted in the middle
        // would shift the rows after it. Index 5, for example, is Images, which is expected to
        // give Library.
        const QList<AssetFilter> filters{AssetFilter_All{}, AssetFilter_Uncategorized{}, AssetFilter_Untagged{}, AssetFilter_Trash{},
                                         AssetFilter_ByFolderId{QStringLiteral("f")}, AssetFilter_Images{},
                                         AssetFilter_ByTagId{QStringLiteral("t")}};
        QCOMPARE(int(GridEmptyState::kindOf(filters.at(kind), narrowed)), expected);
    }

    // "c" sits three levels down, so finding it takes recursion. "d" follows a branch without a
    // match, so the search must go on after that branch. An unknown id gives no value rather than
    // an empty name.
    void folderNamesAreFoundAtAnyDepth()
    {
        const FolderTree tree{folder(QStringLiteral("a"), QStringLiteral("Work"),
                                     {folder(QStringLiteral("b"), QStringLiteral("2024"),
                                             {folder(QStringLiteral("c"), QStringLiteral("Photos"))})}),
                              folder(QStringLiteral("d"), QStringLiteral("Home"))};
        QCOMPARE(GridEmptyState::findFolderName(tree, QStringLiteral("c")), std::optional<QString>(QStringLiteral("Photos")));
        QCOMPARE(GridEmptyState::findFolderName(tree, QStringLiteral("d")), std::optional<QString>(QStringLiteral("Home")));
        QCOMPARE(GridEmptyState::findFolderName(tree, QStringLiteral("zz")), std::nullopt);
    }

    // Follows the fallbacks from a folder's picture reference to a file: the reference as an asset
    // id, then the id inside a path, then a file in the library. The path case uses backslashes,
    // so they must count as separators: assets\x\a2\file.png splits into four segments, and the
    // second-to-last is a2.
    void folderPictures()
    {
        QTemporaryDir library;
        QDir(library.path()).mkpath(QStringLiteral("previews"));
        QDir(library.path()).mkpath(QStringLiteral("assets/x/a2"));
        // Creates an empty file, as only its presence matters here. The directory must already
        // exist, because opening a file for writing does not create one.
        auto touch = [&](const QString &relative) {
            QFile f(library.filePath(relative));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch(QStringLiteral("previews/a1.jpg"));
        touch(QStringLiteral("previews/a2.jpg"));
        // After the replace the path is assets/x/a2/file.png, in the directory made above. The
        // file named by the path case therefore exists too, and expecting previews/a2.jpg shows
        // that the preview goes before it.
        touch(QStringLiteral("assets/x/a3/file.png").replace(QStringLiteral("a3"), QStringLiteral("a2")));
        QStringList asked;
        // Stands in for the preview lookup: it knows a1 and a2 only and records each id it is
        // asked for, in order. The return type is spelled out because the branches return
        // different types.
        auto preview = [&](const QString &id) -> std::optional<QString> {
            asked << id;
            if (id == QStringLiteral("a1") || id == QStringLiteral("a2"))
                return library.filePath(QStringLiteral("previews/") + id + QStringLiteral(".jpg"));
            return std::nullopt;
        };
        // The latest asset's preview.
        QCOMPARE(SubfolderCardsModel::folderPicture(QStringLiteral("a1"), library.path(), preview), library.filePath(QStringLiteral("previews/a1.jpg")));
        // A path: the asset named by its second-to-last segment.
        QCOMPARE(SubfolderCardsModel::folderPicture(QStringLiteral("assets\\x\\a2\\file.png"), library.path(), preview),
                 library.filePath(QStringLiteral("previews/a2.jpg")));
        // Fewer than three segments skip that step and take the file in the library.
        asked.clear();
        // The file must exist for the last fallback to succeed; "gone" below has neither preview
        // nor file and ends with an empty result.
        touch(QStringLiteral("only.png"));
        QCOMPARE(SubfolderCardsModel::folderPicture(QStringLiteral("only.png"), library.path(), preview), library.filePath(QStringLiteral("only.png")));
        // The single entry proves that the whole reference was tried once as an id and that no
        // second id was taken from it.
        QCOMPARE(asked, QStringList{QStringLiteral("only.png")});
        // Nothing found, no reference, no library: the folder icon.
        QVERIFY(SubfolderCardsModel::folderPicture(QStringLiteral("gone"), library.path(), preview).isEmpty());
        QVERIFY(SubfolderCardsModel::folderPicture(std::nullopt, library.path(), preview).isEmpty());
        // The lookup would answer for a1, yet without a library path the result is still empty.
        QVERIFY(SubfolderCardsModel::folderPicture(QStringLiteral("a1"), QString(), preview).isEmpty());
    }

    // The view column indexes the four filters listed in emptyStatesByView, so 3 is the trash, the
    // one view expected to show the trash icon.
    void emptyStatesByView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("trash");
        QTest::newRow("library en") << 0 << "en" << "Your Library Awaits" << false;
        QTest::newRow("library fr") << 0 << "fr" << QString::fromUtf8("Votre bibliothèque vous attend") << false;
        QTest::newRow("trash en") << 3 << "en" << "Trash is Clear" << true;
        QTest::newRow("trash fr") << 3 << "fr" << "La corbeille est vide" << true;
        QTest::newRow("untagged en") << 2 << "en" << "Everything is Tagged" << false;
        QTest::newRow("uncategorized fr") << 1 << "fr" << QString::fromUtf8("Tout est à jour") << false;
    }
    void emptyStatesByView()
    {
        QFETCH(int, view);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(bool, trash);
        setLanguage(language);
        const QList<AssetFilter> filters{AssetFilter_All{}, AssetFilter_Uncategorized{}, AssetFilter_Untagged{}, AssetFilter_Trash{}};
        // Set before the item is placed, so the state is built for this view from the start. The
        // filter stays in the shared scope afterwards, so a test that depends on it must set its
        // own.
        NavigationScope::of(*m_scope).filterProvider()->setFilter(filters.at(view));
        QQuickItem *state = place("EmptyGridState { anchors.fill: parent }");
        QVERIFY(state);
        QQuickItem *placeholder = childNamed(state, QStringLiteral("emptyGridPlaceholder"));
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->property("title").toString(), title);
        QCOMPARE(placeholder->property("showTrashIcon").toBool(), trash);
        // View and language together make the name, so no row's picture overwrites another's.
        m_stage.shoot(QStringLiteral("empty-grid-%1-%2").arg(view).arg(language));
    }

    // In the rows without a loaded tree, an empty tree is published as finished data. The folder's
    // id is then not found in it, and the general wording is expected in place of the name.
    void emptyFolderNamesItsFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("treeLoaded");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("en named") << "en" << true << "Empty \"Photos\"" << "There are no assets in \"Photos\" yet.";
        QTest::newRow("fr named") << "fr" << true << "\"Photos\" est vide" << "Il n'y a pas encore de fichiers dans \"Photos\".";
        QTest::newRow("en loading") << "en" << false << "Empty Folder" << "This folder has no files yet.";
        QTest::newRow("fr loading") << "fr" << false << "Dossier vide" << "Ce dossier ne contient pas encore de fichiers.";
    }
    void emptyFolderNamesItsFolder()
    {
        QFETCH(QString, language);
        QFETCH(bool, treeLoaded);
        QFETCH(QString, title);
        QFETCH(QString, firstLine);
        setLanguage(language);
        // Photos lies under Work, so its name has to be found below the top level.
        setTree(treeLoaded ? FolderTree{folder(QStringLiteral("w"), QStringLiteral("Work"), {folder(QStringLiteral("p"), QStringLiteral("Photos"))})}
                           : FolderTree{});
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter_ByFolderId{QStringLiteral("p")});
        QQuickItem *state = place("EmptyGridState { anchors.fill: parent }");
        QVERIFY(state);
        QQuickItem *placeholder = childNamed(state, QStringLiteral("folderEmptyPlaceholder"));
        QVERIFY(placeholder && placeholder->isVisible());
        QCOMPARE(placeholder->property("title").toString(), title);
        // Only the text before the first line break is compared; the rest of the subtitle is left
        // unchecked.
        QCOMPARE(placeholder->property("subtitle").toString().section(QLatin1Char('\n'), 0, 0), firstLine);
        QVERIFY(childNamed(state, QStringLiteral("importFilesButton")));
        m_stage.shoot(QStringLiteral("empty-folder-%1-%2").arg(language, treeLoaded ? QStringLiteral("named") : QStringLiteral("loading")));
    }

    // The level decides both title and message: ui_only speaks of a protected folder, while the
    // two encryption levels speak of an encrypted one and name the mode in the message.
    void lockedStates_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("app lock en") << "ui_only" << "en" << "Folder Protected"
                                     << "This folder is locked. Please enter your password to view its contents.";
        QTest::newRow("full encryption en") << "full_encryption" << "en" << "Folder Encrypted"
                                            << "This folder is encrypted (Full Encryption).\nPlease enter your password to decrypt and view its contents.";
        QTest::newRow("fast encryption fr") << "fast_header" << "fr" << QString::fromUtf8("Dossier chiffré")
                                            << QString::fromUtf8("Ce dossier est chiffré (Chiffrement rapide).\nVeuillez saisir votre mot de passe pour le déchiffrer et voir son contenu.");
    }
    void lockedStates()
    {
        QFETCH(QString, level);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        setLanguage(language);
        // The level is pasted into a QML string literal, so a row's value must not contain quotes
        // or backslashes.
        QQuickItem *state = place("LockedFolderState { anchors.fill: parent; folderId: \"f1\"; securityLevel: \"" + level.toUtf8() + "\" }");
        QVERIFY(state);
        QCOMPARE(textOf(state, "lockedTitle"), title);
        QCOMPARE(textOf(state, "lockedMessage"), message);
        m_stage.shoot(QStringLiteral("locked-%1-%2").arg(level, language));
    }

    // The numbers cover singular and plural in both languages. In the row with no children the
    // count text is not compared, because the test ends before that check.
    void subfolderSection_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("count");
        QTest::newRow("one en") << 1 << "en" << "1 Subfolder";
        QTest::newRow("twelve en") << 12 << "en" << "12 Subfolders";
        QTest::newRow("one fr") << 1 << "fr" << "1 sous-dossier";
        QTest::newRow("three fr") << 3 << "fr" << "3 sous-dossiers";
        QTest::newRow("none: no section") << 0 << "en" << "";
    }
    void subfolderSection()
    {
        QFETCH(int, children);
        QFETCH(QString, language);
        QFETCH(QString, count);
        setLanguage(language);
        FolderTree kids;
        // Only k0 gets a child, and its asset count is 0 * 7 = 0, so the card text expected below
        // speaks of one folder and no assets. The later ones have 7, 14 and so on, but no folders.
        for (int i = 0; i < children; ++i)
            kids << folder(QStringLiteral("k%1").arg(i), QStringLiteral("Folder %1").arg(i + 1),
                           i == 0 ? FolderTree{folder(QStringLiteral("g"), QStringLiteral("Deep"))} : FolderTree{}, i * 7);
        setTree({folder(QStringLiteral("root"), QStringLiteral("Root"), kids)});
        QQuickItem *section = place("SubfoldersSection { width: 880; folderId: \"root\" }");
        QVERIFY(section);
        QCOMPARE(section->isVisible(), children > 0);
        if (!children) {
            // Being hidden is not enough: the section must also give up its height, or it would
            // leave a gap.
            QCOMPARE(section->height(), 0.0);
            return;
        }
        QCOMPARE(textOf(section, "subfoldersCount"), count);
        // At the default zoom of 0.45: cards up to 212.9 wide, 210.75 high, 11.6 apart.
        QQuickItem *grid = childNamed(section, QStringLiteral("subfoldersGrid"));
        // Taking the full 880 width, three columns would make cards (880 - 2 * 11.6) / 3 = 285.6
        // wide, over the limit. Four give (880 - 3 * 11.6) / 4 = 211.3, which fits. The number
        // follows from the width, so it is 4 even with one child.
        QCOMPARE(grid->property("columns").toInt(), 4);
        // The cards may appear after the section itself, so their text is read only once it can be
        // found.
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(section, QStringLiteral("folderCardCounts")), 2000);
        QCOMPARE(textOf(section, "folderCardCounts"), language == QStringLiteral("fr") ? QStringLiteral("1 dossier") : QStringLiteral("1 folders"));
        m_stage.shoot(QStringLiteral("subfolders-%1-%2").arg(children).arg(language));
        // Collapsing keeps the header and hides the cards.
        QQuickItem *toggle = childNamed(section, QStringLiteral("subfoldersToggle"));
        // A real click sent through the window, so the toggle must be laid out and uncovered for
        // it to arrive.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(toggle));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isVisible(), 2000);
        QVERIFY(childNamed(section, QStringLiteral("subfoldersHeader"))->isVisible());
    }

    // Changes one placed header step by step, so it also checks that texts and star follow later
    // property changes and not just the initial values.
    void tagHeader()
    {
        QQuickItem *header = place("SingleTagFilterHeader { width: 880; tagId: \"t\"; name: \"Harbor lights\"; assetCount: 0; tagColor: \"#3b82f6\" }");
        QVERIFY(header);
        QCOMPARE(textOf(header, "tagHeaderCount"), QStringLiteral("0 Assets"));
        QVERIFY(!childNamed(header, QStringLiteral("tagHeaderStar"))->isVisible());
        header->setProperty("isStarred", true);
        header->setProperty("assetCount", 42);
        QVERIFY(childNamed(header, QStringLiteral("tagHeaderStar"))->isVisible());
        m_stage.shoot(QStringLiteral("tag-header"));
        // The language changes while the header is on the stage. The expected French wording
        // equals the English one, so the next check mainly shows that the count moved from 0 to
        // 42.
        setLanguage(QStringLiteral("fr"));
        QCOMPARE(textOf(header, "tagHeaderCount"), QStringLiteral("42 Assets"));
    }
};

// Supplies main with an application object and runs the private slots. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(GridStatesTest)
#include "grid_states_test.moc"
