// The folder menu in an offscreen window over the real sidebar and a temporary library, wired as
// the window wires it: a right click on a folder row opens the menu with the folder's rows in
// the window's language, and "Collapse All" / "Expand All" close and open the folder's subtree;
// a tag's menu with its Super Tag submenu, and on an asset's chip with that asset's rows. Pictures in
// English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/folders.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "folder_menus.h"
#include "library_panel_state.h"
#include "localization/localization.h"
#include "support/screenshots.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "tag_menus.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A static QML plugin that nothing refers to can be dropped by the linker, and the matching import
// in kHost would then fail when the window loads.
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

// Milliseconds allowed for each polled condition in the window, such as a menu opening or closing.
constexpr int kWait = 10000;

// The scope and dialogs start as null and are bound into the panel and both menu objects, so
// setting them on the window reaches all three. A folder's menu request goes from the panel to
// FolderMenus, and the rows that belong to the view come back through panel.folderMenuAction. The
// aliases let the test reach the panel, the overlay and the tag menus; the overlay lies above
// everything, and the open menu is looked for in it.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.LibraryPanel
import Quonta.ContextMenu
Window {
    id: host
    width: 640; height: 1200; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias panel: panel
    property alias overlay: overlay
    property alias tagMenus: tagMenus
    TagMenus {
        id: tagMenus
        scope: host.scope
        dialogs: host.dialogs
    }
    FolderMenus {
        id: folderMenus
        scope: host.scope
        dialogs: host.dialogs
    }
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
                onFolderMenuRequested: (folderId, position, expanded) => folderMenus.showFolderMenu(
                    folderId, position, expanded, (action, id) => panel.folderMenuAction(action, id))
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

// Searches the visual tree depth first and returns the first visible item with that name. Hidden
// matches are passed over, so an invisible item does not count as an open menu. A null root gives
// null, which lets callers nest one search in another.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Scene coordinates are what the QTest mouse functions expect for a window. The item must not be
// null.
QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

} // namespace

// The engine, the library and its folders are made once and shared by all cases, while the window
// is opened and closed around each one. Every language row therefore starts with a fresh panel
// over the same data, and a test must leave the folders as it found them.
class FolderMenusViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Declared before the window's host, so it is destroyed after it; the window holds a pointer
    // to this scope.
    std::unique_ptr<AppScope> m_scope;
    quonta_test::HostWindow m_host;
    QString m_photos;
    QString m_tag;
    // Empty until the first run of the asset chip test imports the picture; the run in the next
    // language uses it again.
    QString m_asset;

    QQuickItem *overlay() const { return m_host.overlay(); }
    LibraryPanelState *state() const
    {
        // Goes through the window's panel alias to the state behind it, so it may be called only
        // while a window is open.
        return m_host.window->property("panel").value<QQuickItem *>()->property("state").value<LibraryPanelState *>();
    }
    QStringList visibleFolderNames() const
    {
        // Each name gets one dot per level, so a single list comparison checks order and nesting
        // together: "Alps" at depth 2 reads "..Alps". Folders below a closed one do not appear.
        QStringList names;
        for (const LibraryPanelRow &row : state()->rows()->items())
            if (row.kind == QLatin1String("folder"))
                names << QString(row.depth, QLatin1Char('.')) + row.label;
        return names;
    }
    QQuickItem *folderRow(const QString &id) const
    {
        // All folder rows share one object name, so the folderId property tells them apart. The
        // walk is a std::function because a lambda held by auto cannot call itself by name.
        std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *item) -> QQuickItem * {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("folderRow") && child->isVisible() && child->property("folderId").toString() == id)
                    return child;
                if (QQuickItem *found = walk(child))
                    return found;
            }
            return nullptr;
        };
        return walk(m_host.window->contentItem());
    }
    // Searched for anew on every call, as the menu comes and goes; null means that none is open.
    QQuickItem *menu() const { return findItem(overlay(), QStringLiteral("quontaContextMenu")); }
    QString labelOf(const QString &rowId) const
    {
        // Gives an empty string when the menu, the row or its label is absent, so callers can poll
        // it while the menu is still being built.
        QQuickItem *row = findItem(menu(), QStringLiteral("contextMenuRow_") + rowId);
        QQuickItem *label = row ? findItem(row, QStringLiteral("contextMenuRowLabel")) : nullptr;
        return label ? label->property("text").toString() : QString();
    }
    void openMenuOn(const QString &folderId)
    {
        QQuickItem *row = nullptr;
        // The row may not exist until the panel has laid itself out, so the search is repeated
        // inside the wait and its result kept for the click.
        QTRY_VERIFY_WITH_TIMEOUT((row = folderRow(folderId)) != nullptr, kWait);
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centreOf(row));
        // Waits for a filled label as well as for the menu, because the menu item alone does not
        // show that its rows are ready to be read or clicked.
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("open_folder")).isEmpty(), kWait);
    }
    void pick(const QString &rowId)
    {
        QQuickItem *row = findItem(menu(), QStringLiteral("contextMenuRow_") + rowId);
        QVERIFY(row);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centreOf(row));
        // A chosen row closes the menu. Waiting for that keeps the next openMenuOn from finding
        // the old menu and taking it for the new one.
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("FolderMenu"));
        m_photos = quonta::waitFor(api::createFolder({.name = QStringLiteral("Photos"), .parentId = std::nullopt})).id;
        // Three levels deep, with "Work" beside them: closing and opening the subtree of "Photos"
        // has to reach "Alps" and leave "Work" alone.
        const QString trips = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trips"), .parentId = m_photos})).id;
        quonta::waitFor(api::createFolder({.name = QStringLiteral("Alps"), .parentId = trips}));
        quonta::waitFor(api::createFolder({.name = QStringLiteral("Work"), .parentId = std::nullopt}));
        const TagGroup people = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")}));
        quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Places")}));
        Tag tag;
        tag.name = QStringLiteral("Alice");
        // The tag joins "People" but not "Places", so the library has one group with the tag and
        // one without it.
        m_tag = quonta::waitFor(api::createTagWithRelationships({.groupIds = {people.id}, .parentIds = {}, .tag = tag}));
        // Created only after the library is open and filled, so its first read already finds the
        // folders and the tag.
        m_scope = std::make_unique<AppScope>();
        m_host.prepare();
    }

    void init()
    {
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
        // "Alps" is the deepest folder, so once it shows, the tree has been read and stands fully
        // open, which is the state the tests start from.
        QTRY_VERIFY_WITH_TIMEOUT(visibleFolderNames().contains(QStringLiteral("..Alps")), kWait);
    }

    void cleanup()
    {
        m_host.close();
    }

    void theRowsMenuOpensAndCarriesOutTheTreesRows_data()
    {
        // QTest runs the test once per row, with init and cleanup around each. The other two tests
        // call this function from their own _data slots to get the same two languages.
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void theRowsMenuOpensAndCarriesOutTheTreesRows()
    {
        QFETCH(QString, language);
        // Applied before the menu opens, so the labels read below are in this language.
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        openMenuOn(m_photos);
        QCOMPARE(labelOf(QStringLiteral("open_folder")), fr ? QStringLiteral("Ouvrir le dossier") : QStringLiteral("Open Folder"));
        // The tree starts open, so the row offers to close it.
        QCOMPARE(labelOf(QStringLiteral("expand_collapse")), fr ? QStringLiteral("Tout réduire") : QStringLiteral("Collapse All"));
        QCOMPARE(labelOf(QStringLiteral("delete")),
                 fr ? QStringLiteral("Supprimer définitivement le dossier") : QStringLiteral("Remove Folder Permanently"));
        // Past the panel's entry, with the sort submenu open.
        QVERIFY(QQuickTest::qWaitForPolish(m_host.window.get()));
        // Resting the pointer on the row opens its submenu; no click is needed.
        QTest::mouseMove(m_host.window.get(), centreOf(findItem(menu(), QStringLiteral("contextMenuRow_sort_submenu"))));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(menu(), QStringLiteral("contextSubmenu_sort_submenu")) != nullptr, kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("folder-menu-%1.png").arg(language)));

        pick(QStringLiteral("expand_collapse"));
        // Only the top level is left, as both levels below "Photos" are hidden.
        QTRY_COMPARE_WITH_TIMEOUT(visibleFolderNames(), (QStringList{"Photos", "Work"}), kWait);
        // Opened a second time because the label is chosen from the folder's state at the moment
        // of opening.
        openMenuOn(m_photos);
        QCOMPARE(labelOf(QStringLiteral("expand_collapse")), fr ? QStringLiteral("Tout développer") : QStringLiteral("Expand All"));
        pick(QStringLiteral("expand_collapse"));
        // "Alps" must be back as well: opening "Photos" alone would end at ".Trips". This also
        // returns the tree to its starting state.
        QTRY_COMPARE_WITH_TIMEOUT(visibleFolderNames(), (QStringList{"Photos", ".Trips", "..Alps", "Work"}), kWait);
    }

    void aTagsMenuShowsItsGroups_data() { theRowsMenuOpensAndCarriesOutTheTreesRows_data(); }
    void aTagsMenuShowsItsGroups()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        auto *tagMenus = m_host.window->property("tagMenus").value<TagMenus *>();
        QVERIFY(tagMenus);
        // Called directly, without a click on a tag; the point is the place in the window where
        // the menu should open.
        tagMenus->showTagMenu(m_tag, QPointF(40, 120));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("filter_tag")).isEmpty(), kWait);
        QCOMPARE(labelOf(QStringLiteral("filter_tag")),
                 language == QLatin1String("fr") ? QStringLiteral("Trouver des ressources avec ce tag") : QStringLiteral("Find Assets with Tag"));
        QVERIFY(QQuickTest::qWaitForPolish(m_host.window.get()));
        // From elsewhere onto the row: the pointer may still stand where the last case left it.
        QTest::mouseMove(m_host.window.get(), QPoint(620, 880));
        // The move to a far point just before makes this one a real entry into the row, which is
        // what opens the submenu.
        QTest::mouseMove(m_host.window.get(), centreOf(findItem(menu(), QStringLiteral("contextMenuRow_super_tag_toggle_submenu"))));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(menu(), QStringLiteral("contextSubmenu_super_tag_toggle_submenu")) != nullptr, kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("tag-menu-%1.png").arg(language)));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
    }

    // On one asset's chip the menu ends with that asset's rows.
    void anAssetsTagChipShowsTheAssetsRows_data() { theRowsMenuOpensAndCarriesOutTheTreesRows_data(); }
    void anAssetsTagChipShowsTheAssetsRows()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        if (m_asset.isEmpty()) {
            QImage image(9, 9, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // An import that returned nothing gives an empty id through value(0), which the next
            // line catches.
            m_asset = m_libraries.importPictures({{QStringLiteral("chips/a.png"), image}}).value(0);
            QVERIFY(!m_asset.isEmpty());
        }
        auto *tagMenus = m_host.window->property("tagMenus").value<TagMenus *>();
        QVERIFY(tagMenus);
        // No step here puts the tag on the asset, so the asset's rows come from the asset id
        // handed over with the call.
        tagMenus->showAssetTagMenu(m_tag, m_asset, QPointF(40, 120));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("remove_tag_from_asset")).isEmpty(), kWait);
        QCOMPARE(labelOf(QStringLiteral("remove_tag_from_asset")), fr ? QStringLiteral("Retirer de cette ressource") : QStringLiteral("Remove from this Asset"));
        QCOMPARE(labelOf(QStringLiteral("clear_tags")), fr ? QStringLiteral("Tout effacer") : QStringLiteral("Clear All"));
        QVERIFY(!labelOf(QStringLiteral("copy_tags")).isEmpty());
        QVERIFY(!labelOf(QStringLiteral("paste_tags")).isEmpty());
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("asset-tag-chip-menu-%1.png").arg(language)));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
    }
};

QTEST_MAIN(FolderMenusViewTest)
#include "folder_menus_view_test.moc"
