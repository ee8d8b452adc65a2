// A smart folder's menu over the real sidebar in an offscreen window on a temporary library,
// wired as the window wires it: a right click on a smart folder's row opens its menu in the
// window's language, and "Pin Smart Folder" puts the folder in the pinned section, whose row
// then offers to unpin it; its export submenu writes a pack of the assets the folder's own rules
// match (not its parent's), and asks nothing for a folder that matches none. Pictures in English and French go to
// $QUONTA_SHOT_DIR when it is set. The sidebar's Trash and Recently viewed entries open their own
// menus there too; "Clear History" empties the history.
#include "api/assets/write.h"
#include "api/filters/queries.h"
#include "api/smart_folders.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "library_panel_state.h"
#include "localization/localization.h"
#include "smart_folders_store.h"
#include "support/screenshots.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Works the sidebar and its menus with synthetic mouse clicks in a real window built from inline
// QML. A right click makes LibraryPanel emit a signal, the host hands it to the menu objects, and
// the menu appears under the overlay, where the tests find its rows by object name and click them.
// Results are read from the scope's providers, the engine or the written file. The window is
// opened and closed around each case, but library and scope last for the whole run, so what one
// case stores is there for the next.
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

constexpr int kWait = 10000;

// `scope` and `dialogs` start null and the panel and both menu objects are bound to them, so
// values set on the window reach them together. The overlay lies above the panel through its `z`.
// The sidebar takes 260 of the 640 pixels, which leaves room on the right for a click outside it.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.LibraryPanel
import Quonta.ContextMenu
Window {
    id: host
    width: 640; height: 900; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias overlay: overlay
    AssetMenus {
        id: assetMenus
        scope: host.scope
        dialogs: host.dialogs
    }
    SmartFolderMenus {
        id: smartFolderMenus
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
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
                onSmartFolderMenuRequested: (smartFolderId, position, pinned) => smartFolderMenus.showSmartFolderMenu(
                    smartFolderId, position, pinned)
                onEntryMenuRequested: (entry, position) => assetMenus.showSidebarEntryMenu(entry, position)
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

// Depth first, the item itself before its children, and the first visible match wins;
// `isVisible()` is also false below a hidden parent. A null root gives null, so a lookup inside a
// menu that is not open needs no check of its own.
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

// Same walk as findItem(), but it goes on past a match, so the result is in the order of the item
// tree.
QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    if (root->objectName() == name && root->isVisible())
        out.append(root);
    for (QQuickItem *child : root->childItems())
        out += findAll(child, name);
    return out;
}

// In scene coordinates, as the mouse functions expect: an item of 100 by 20 at (10, 50) gives (60,
// 60).
QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// The file names a pack's manifest lists, read straight from its tar headers.
QStringList packedNames(const QString &path)
{
    QFile file(path);
    // Failures come back as a marker entry, not an empty list, so a failed comparison tells an
    // unreadable file from a pack without a manifest.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QByteArray tar = file.readAll();
    for (qsizetype at = 0; at + 512 <= tar.size();) {
        const QByteArray header = tar.mid(at, 512);
        // The name field opens the header and ends at its first NUL, where this constructor stops
        // copying. The zero block that closes a tar therefore gives an empty name and ends the
        // loop.
        const QByteArray name(header.constData());
        if (name.isEmpty())
            break;
        // The size is stored as octal digits at offset 124: "00000001750" is 1000 bytes.
        const qsizetype size = header.mid(124, 11).toLongLong(nullptr, 8);
        if (name == "pack.json") {
            QStringList names;
            for (const QJsonValue &a : QJsonDocument::fromJson(tar.mid(at + 512, size)).object().value(QStringLiteral("assets")).toArray())
                names.append(a.toObject().value(QStringLiteral("filename")).toString());
            return names;
        }
        // Contents are padded to whole 512-byte blocks. For 1000 bytes, (1000 + 511) / 512 is 2,
        // so `at` moves on by 512 + 1024 = 1536; an empty entry moves it by its header alone.
        at += 512 + (size + 511) / 512 * 512;
    }
    return {QStringLiteral("<no manifest>")};
}

} // namespace

// The cases depend on the order of their declaration, which is the order Qt Test runs them in: the
// export case adds a second smart folder and comes last, since the pin case counts rows and opens
// the first one it finds.
class SmartFolderMenusViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Made after the library is open and shared by the cases, so pins outlive a window and have to
    // be undone by the case that sets them.
    std::unique_ptr<AppScope> m_scope;
    quonta_test::HostWindow m_host;
    // Read when the save dialog is asked for, so a case sets it before it starts the export.
    QString m_savePath;
    // Grows with each save dialog and is not cleared between cases; the export case expects it
    // empty when it begins.
    QStringList m_saveNames;

    QQuickItem *overlay() const { return m_host.overlay(); }
    // Searched afresh at each call and null while no menu is shown, so it can be polled for both
    // opening and closing.
    QQuickItem *menu() const { return findItem(overlay(), QStringLiteral("quontaContextMenu")); }
    QString labelOf(const QString &rowId) const
    {
        QQuickItem *row = findItem(menu(), QStringLiteral("contextMenuRow_") + rowId);
        QQuickItem *label = row ? findItem(row, QStringLiteral("contextMenuRowLabel")) : nullptr;
        return label ? label->property("text").toString() : QString();
    }
    void openMenuOn(const QString &objectName)
    {
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = findItem(m_host.window->contentItem(), objectName)) != nullptr, kWait);
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centreOf(row));
        // Waits for a row's label as well as the menu, because the menu item alone does not prove
        // that its rows are there to be read.
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("toggle_pin")).isEmpty(), kWait);
    }

    // A secondary click on the sidebar's row `objectName` that reads `label`, once it is shown.
    void rightClickRow(const QString &objectName, const QString &label)
    {
        // Rows of one kind share an object name, as Trash and Recently Viewed do, so the label
        // tells them apart; it must be given in the window's current language. The lookup is
        // repeated for the click instead of keeping a pointer from the wait.
        const auto find = [&]() -> QQuickItem * {
            for (QQuickItem *r : findAll(m_host.window->contentItem(), objectName))
                if (r->property("label").toString() == label)
                    return r;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(find() != nullptr, kWait);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centreOf(find()));
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("SmartFolderMenu"));
        SmartFolder folder;
        folder.id = QStringLiteral("best");
        folder.name = QStringLiteral("Best pictures");
        // The cases give no picture a rating, so this folder matches nothing. The export case
        // builds on that.
        folder.query.rules = {SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, QStringLiteral("3")}};
        folder.createdAt = 1;
        quonta::waitFor(api::createSmartFolder(folder));
        m_scope = std::make_unique<AppScope>();
        m_host.prepare();
    }

    void init()
    {
        // Only the desktop save dialog is answered here; every other dialog is shown.
        const DialogHost::Dependencies dialogs{
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                // nullopt leaves the dialog to be shown for real, menus included; a QVariant would
                // answer it on the spot.
                if (type != QLatin1String("SaveFileDialog"))
                    return std::nullopt;
                m_saveNames.append(properties.value(QStringLiteral("fileName")).toString());
                return QVariant(m_savePath);
            }};
        QVERIFY2(m_host.open(kHost, m_scope.get(), dialogs), qPrintable(m_host.error));
    }

    void cleanup()
    {
        m_host.close();
    }

    void theRowsMenuPinsAndUnpins_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void theRowsMenuPinsAndUnpins()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        openMenuOn(QStringLiteral("smartFolderRow"));
        QCOMPARE(labelOf(QStringLiteral("edit_smart_folder")), fr ? QStringLiteral("Modifier le dossier intelligent") : QStringLiteral("Edit Smart Folder"));
        QCOMPARE(labelOf(QStringLiteral("toggle_pin")), fr ? QStringLiteral("Épingler le dossier intelligent") : QStringLiteral("Pin Smart Folder"));
        QCOMPARE(labelOf(QStringLiteral("new_subfolder")), fr ? QStringLiteral("Nouveau sous-dossier") : QStringLiteral("New Subfolder"));
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("smart-folder-menu-%1.png").arg(language)));

        QQuickItem *pin = findItem(menu(), QStringLiteral("contextMenuRow_toggle_pin"));
        QVERIFY(pin);
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centreOf(pin));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);
        PinnedSmartFoldersController *pins = SmartFoldersStore::of(*m_scope).pinnedSmartFoldersProvider();
        QTRY_COMPARE_WITH_TIMEOUT(pins->state(), QStringList{QStringLiteral("best")}, kWait);
        // The pinned section's row: its menu offers the unpin, which takes the folder out.
        QTRY_COMPARE_WITH_TIMEOUT(findAll(m_host.window->contentItem(), QStringLiteral("smartFolderRow")).size(), 2, kWait);
        // Two rows stand for the one folder now, and the pinned section's comes first in the item
        // tree.
        QQuickItem *quick = findAll(m_host.window->contentItem(), QStringLiteral("smartFolderRow")).first();
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centreOf(quick));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("toggle_pin")).isEmpty(), kWait);
        QCOMPARE(labelOf(QStringLiteral("toggle_pin")), fr ? QStringLiteral("Désépingler le dossier intelligent") : QStringLiteral("Unpin Smart Folder"));
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centreOf(findItem(menu(), QStringLiteral("contextMenuRow_toggle_pin"))));
        // Also leaves nothing pinned for the next language, which expects one row before the pin
        // and two after it.
        QTRY_VERIFY_WITH_TIMEOUT(pins->state().isEmpty(), kWait);
    }

    void theTrashAndRecentEntriesOpenTheirMenus_data() { theRowsMenuPinsAndUnpins_data(); }
    void theTrashAndRecentEntriesOpenTheirMenus()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        // Waiting for a row id that belongs to the wanted menu also shows that the right menu
        // opened.
        const auto openOn = [this](const QString &label, const QString &firstRow) {
            rightClickRow(QStringLiteral("filterRow"), label);
            QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(firstRow).isEmpty(), kWait);
        };
        openOn(fr ? QStringLiteral("Corbeille") : QStringLiteral("Trash"), QStringLiteral("restore_all"));
        QCOMPARE(labelOf(QStringLiteral("restore_all")), fr ? QStringLiteral("Restaurer tous les éléments") : QStringLiteral("Restore All Items"));
        QCOMPARE(labelOf(QStringLiteral("wipe_trash")), fr ? QStringLiteral("Vider la corbeille") : QStringLiteral("Wipe Trash"));
        // Lands at (635, 895) in a 640 by 900 window, clear of the sidebar, and so dismisses the
        // menu. It has to be gone before the next one is looked for.
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, QPoint(m_host.window->width() - 5, m_host.window->height() - 5));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);

        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // Both languages run on the same library, so the file name carries the language. The
        // English pass ends with an emptied history, and the French one needs a freshly opened
        // asset of its own to clear.
        const QStringList ids = m_libraries.importPictures({{QStringLiteral("seen-%1.png").arg(language), blue}});
        quonta::waitFor(api::markAssetOpened(ids.value(0)));
        // Queries the engine at each call, so the same lambda serves to prove there is history to
        // clear and to poll until it is gone.
        const auto recent = [] { return quonta::waitFor(api::getFilteredAssets({.filter = AssetFilter::recentlyUsed()})).size(); };
        QVERIFY(recent() > 0);
        openOn(fr ? QStringLiteral("Récemment consultés") : QStringLiteral("Recently Viewed"), QStringLiteral("clear_history"));
        QCOMPARE(labelOf(QStringLiteral("clear_history")), fr ? QStringLiteral("Effacer l'historique") : QStringLiteral("Clear History"));
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("recent-entry-menu-%1.png").arg(language)));
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centreOf(findItem(menu(), QStringLiteral("contextMenuRow_clear_history"))));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(recent(), 0, kWait);
    }

    void theExportSubmenuPacksWhatTheFolderMatches()
    {
        m_host.ui.localization()->apply(QStringLiteral("en"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        m_libraries.importPictures({{QStringLiteral("keep-a.png"), red}, {QStringLiteral("keep-b.jpg"), red}, {QStringLiteral("other.png"), red}});
        SmartFolder keep;
        keep.id = QStringLiteral("keep");
        keep.name = QStringLiteral("Keepers");
        keep.query.rules = {SmartFolderRule{Conjunction::and_, FieldType::filename, Operator::contains, QStringLiteral("keep")}};
        keep.createdAt = 2;
        // Under a folder that matches nothing: the pack takes the folder's own rules only.
        keep.parentId = QStringLiteral("best");
        // Goes through the provider of the scope the open panel is bound to, whereas
        // initTestCase() could use the api because no scope existed yet.
        quonta::waitFor(SmartFoldersStore::of(*m_scope).smartFoldersProvider()->create(keep));
        QTemporaryDir dir;
        m_savePath = dir.filePath(QStringLiteral("keepers.quontapack"));

        const auto exportFrom = [this](const QString &label) {
            rightClickRow(QStringLiteral("smartFolderRow"), label);
            QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("export_submenu")).isEmpty(), kWait);
            QCOMPARE(labelOf(QStringLiteral("export_submenu")), QStringLiteral("Export Smart Folder"));
            // Item positions are settled during polish, so the centre of a row is worked out after
            // it; otherwise the pointer could miss the row. Hovering it is enough to open the
            // submenu.
            QVERIFY(QQuickTest::qWaitForPolish(m_host.window.get()));
            QTest::mouseMove(m_host.window.get(), centreOf(findItem(menu(), QStringLiteral("contextMenuRow_export_submenu"))));
            QQuickItem *submenu = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((submenu = findItem(menu(), QStringLiteral("contextSubmenu_export_submenu"))) != nullptr, kWait);
            // Both rows: the conversion export's dialog and the pack.
            QVERIFY(findItem(submenu, QStringLiteral("contextMenuRow_export_disk")));
            QQuickItem *pack = findItem(submenu, QStringLiteral("contextMenuRow_export_pack"));
            QVERIFY(pack);
            QCOMPARE(findItem(pack, QStringLiteral("contextMenuRowLabel"))->property("text").toString(),
                     QStringLiteral("Export as Quonta Pack (.quontapack)"));
            QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("smart-folder-export-menu-en.png")));
            QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, centreOf(pack));
            QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);
        };

        // Nothing matched: no save dialog, no file.
        exportFrom(QStringLiteral("Best pictures"));
        // A failed check inside the lambda leaves just the lambda, so the case has to ask here
        // whether to go on.
        if (QTest::currentTestFailed())
            return;
        // That something does not happen cannot be polled for: the checks would pass at once,
        // before a late dialog had its chance. Hence a fixed wait.
        QTest::qWait(500);
        QVERIFY(m_saveNames.isEmpty());
        QVERIFY(!QFileInfo::exists(m_savePath));

        exportFrom(QStringLiteral("Keepers"));
        if (QTest::currentTestFailed())
            return;
        // Exactly one entry: the export from "Best pictures" added none. The proposed name is a
        // fixed one, not the folder's.
        QTRY_COMPARE_WITH_TIMEOUT(m_saveNames, QStringList{QStringLiteral("export.quontapack")}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_savePath), kWait);
        QStringList names = packedNames(m_savePath);
        // Sorted because the order of assets inside the pack is not part of what is checked.
        names.sort();
        // `other.png` fails the name rule. Had the parent's rating rule been applied too, the
        // unrated pictures would have left nothing to pack.
        QCOMPARE(names, (QStringList{"keep-a.png", "keep-b.jpg"}));
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(SmartFolderMenusViewTest)
#include "smart_folder_menus_view_test.moc"
