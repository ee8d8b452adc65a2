// A smart folder's menu over the real sidebar in an offscreen window on a temporary library,
// wired as the window wires it: a right click on a smart folder's row opens its menu in the
// window's language, and "Pin Smart Folder" puts the folder in the pinned section, whose row
// then offers to unpin it. Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/smart_folders.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "library_panel_state.h"
#include "localization/localization.h"
#include "smart_folders_store.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

constexpr int kWait = 10000;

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
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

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

QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

} // namespace

class SmartFolderMenusViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    WindowUi m_ui{WindowUi::Dependencies{}};
    IconResolver m_icons{nullptr};
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AppScope> m_scope;
    QQmlEngine m_engine;

    QQuickItem *overlay() const { return m_window->property("overlay").value<QQuickItem *>(); }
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
        QTRY_VERIFY_WITH_TIMEOUT((row = findItem(m_window->contentItem(), objectName)) != nullptr, kWait);
        QTest::mouseClick(m_window.get(), Qt::RightButton, {}, centreOf(row));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("toggle_pin")).isEmpty(), kWait);
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("SmartFolderMenu"));
        SmartFolder folder;
        folder.id = QStringLiteral("best");
        folder.name = QStringLiteral("Best pictures");
        folder.query.rules = {SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, QStringLiteral("3")}};
        folder.createdAt = 1;
        quonta::waitFor(api::createSmartFolder(folder));
        m_scope = std::make_unique<AppScope>();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_icons);
    }

    void init()
    {
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        QQuickItem *layer = overlay();
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [layer] { return layer; }});
        m_window->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        m_window->setProperty("scope", QVariant::fromValue(m_scope.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        qDeleteAll(overlay()->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
        m_window.reset();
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
        m_ui.localization()->apply(language);
        const bool fr = language == QLatin1String("fr");
        openMenuOn(QStringLiteral("smartFolderRow"));
        QCOMPARE(labelOf(QStringLiteral("edit_smart_folder")), fr ? QStringLiteral("Modifier le dossier intelligent") : QStringLiteral("Edit Smart Folder"));
        QCOMPARE(labelOf(QStringLiteral("toggle_pin")), fr ? QStringLiteral("Épingler le dossier intelligent") : QStringLiteral("Pin Smart Folder"));
        QCOMPARE(labelOf(QStringLiteral("new_subfolder")), fr ? QStringLiteral("Nouveau sous-dossier") : QStringLiteral("New Subfolder"));
        QTest::qWait(300);
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("smart-folder-menu-%1.png").arg(language)));

        QQuickItem *pin = findItem(menu(), QStringLiteral("contextMenuRow_toggle_pin"));
        QVERIFY(pin);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(pin));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, kWait);
        PinnedSmartFoldersController *pins = SmartFoldersStore::of(*m_scope).pinnedSmartFoldersProvider();
        QTRY_COMPARE_WITH_TIMEOUT(pins->state(), QStringList{QStringLiteral("best")}, kWait);
        // The pinned section's row: its menu offers the unpin, which takes the folder out.
        QTRY_COMPARE_WITH_TIMEOUT(findAll(m_window->contentItem(), QStringLiteral("smartFolderRow")).size(), 2, kWait);
        QQuickItem *quick = findAll(m_window->contentItem(), QStringLiteral("smartFolderRow")).first();
        QTest::mouseClick(m_window.get(), Qt::RightButton, {}, centreOf(quick));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr && !labelOf(QStringLiteral("toggle_pin")).isEmpty(), kWait);
        QCOMPARE(labelOf(QStringLiteral("toggle_pin")), fr ? QStringLiteral("Désépingler le dossier intelligent") : QStringLiteral("Unpin Smart Folder"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(findItem(menu(), QStringLiteral("contextMenuRow_toggle_pin"))));
        QTRY_VERIFY_WITH_TIMEOUT(pins->state().isEmpty(), kWait);
    }
};

QTEST_MAIN(SmartFolderMenusViewTest)
#include "smart_folder_menus_view_test.moc"
