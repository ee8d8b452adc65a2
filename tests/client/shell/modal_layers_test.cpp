// Every dialog and popup of the window over a grid card, in a real offscreen window: a click on a
// control inside the dialog never reaches the card under it, the grid's keys (select all, delete)
// do nothing while the dialog is open even when the grid kept the focus, and Escape closes the
// dialog on top instead of clearing the grid's selection.
#include "features/asset_grid/logic/grid_key_actions.h"
#include "features/help_center/ui/help_center_state.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include "support/scene_items.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HelpCenterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

// The window as the shell lays it out: the application's key map above the grid's, a card that
// watches its press as the grid's cards do (and takes the grid's focus when tapped), and the
// root overlay dialogs are made in.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Shortcuts
Window {
    width: 1100; height: 820; visible: true; color: '#202226'
    property alias grid: grid
    property alias overlay: overlay
    property int cardTaps: 0
    Item {
        anchors.fill: parent
        KeyLayer.shortcuts: AppShortcuts.globalDefaults
        FocusScope {
            id: grid
            anchors.fill: parent
            focus: true
            KeyLayer.shortcuts: AppShortcuts.gridDefaults
            Rectangle {
                anchors.fill: parent
                color: '#3a3f4a'
                TapHandler { onTapped: { cardTaps += 1; grid.forceActiveFocus() } }
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
})";

QObject *popupOf(QObject *dialog)
{
    if (dialog->inherits("QQuickPopup"))
        return dialog;
    // A dialog made of popups (the library menu) shows while its modal one does.
    const auto children = dialog->findChildren<QObject *>();
    for (QObject *child : children)
        if (child->inherits("QQuickPopup") && child->property("modal").toBool())
            return child;
    return nullptr;
}

bool isShowing(QObject *dialog)
{
    if (QObject *popup = popupOf(dialog))
        return popup->property("visible").toBool();
    return dialog->property("opened").toBool();
}

} // namespace

class ModalLayersTest : public QObject {
    Q_OBJECT
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_grid = nullptr;
    QQuickItem *m_overlay = nullptr;
    QStringList m_gridCalls;
    std::unique_ptr<GridKeyActions> m_keys;

    QObject *make(const QString &module, const QString &type, const QVariantMap &properties)
    {
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import %1\n%2 {}").arg(module, type).toUtf8(), QUrl(QStringLiteral("qrc:/test/Dialog.qml")));
        QObject *object = component.createWithInitialProperties(properties);
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        object->setParent(m_overlay);
        if (auto *item = qobject_cast<QQuickItem *>(object))
            item->setParentItem(m_overlay);
        else
            object->setProperty("parent", QVariant::fromValue(m_overlay));
        return object;
    }

    void open(QObject *dialog)
    {
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY_WITH_TIMEOUT(isShowing(dialog), 3000);
        QObject *popup = popupOf(dialog);
        if (popup)
            QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), 3000);
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_grid = m_window->property("grid").value<QQuickItem *>();
        m_overlay = m_window->property("overlay").value<QQuickItem *>();
        QVERIFY(m_grid && m_overlay);
        const auto record = [this](const QString &call) { m_gridCalls << call; };
        m_keys = std::make_unique<GridKeyActions>(GridKeyActions::Dependencies{
            .isEditingText = [] { return false; },
            .selection = [] { return GridKeyActions::Selection{{QStringLiteral("picked")}, QStringLiteral("picked"), false}; },
            .isTrashView = [] { return false; },
            .loadedAssets = [] { return std::optional<QList<Asset>>(QList<Asset>{}); },
            .allAssetIdsForSelection = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("picked"), QStringLiteral("other")}; },
            .selectAll = [record](const QStringList &) { record(QStringLiteral("selectAll")); },
            .deselectAll = [record] { record(QStringLiteral("deselectAll")); },
            .selectedAssetId = [] { return std::optional<QString>(); },
            .selectAsset = [record](const Asset &) { record(QStringLiteral("details")); },
            .clearSelectedAsset = [] {},
            .historyIndex = [] { return 0; },
            .goBack = [record] { record(QStringLiteral("goBack")); },
            .confirmPermanentDelete = [](int) -> QCoro::Task<bool> { co_return false; },
            .permanentlyDelete = [record](QStringList) -> QCoro::Task<void> { record(QStringLiteral("erase")); co_return; },
            .deleteAssetsWithContext = [record](QStringList) -> QCoro::Task<void> { record(QStringLiteral("trash")); co_return; },
            .pasteImport = {},
            .showToast = [](const QString &) {},
        });
        m_keys->installOn(m_grid);
    }

    void init()
    {
        m_window->setProperty("cardTaps", 0);
        m_gridCalls.clear();
        m_grid->forceActiveFocus();
        QTRY_VERIFY_WITH_TIMEOUT(m_grid->hasActiveFocus(), 2000);
    }

    void cleanup() { qDeleteAll(m_overlay->findChildren<QObject *>(Qt::FindDirectChildrenOnly)); }

    // The grid's keys work when no dialog is open: the rows below mean something.
    void gridKeysWorkWithoutADialog()
    {
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_gridCalls, (QStringList{"selectAll", "deselectAll"}), 2000);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(500, 400));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->property("cardTaps").toInt(), 1, 2000);
    }

    void dialogsHoldTheirInput_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("control"); // clicked inside the dialog, over the card
        QTest::addColumn<bool>("escapeCloses");
        const QVariantMap question{{"title", "Forget"}, {"message", "Forget it?"}, {"confirmLabel", "Forget"}};
        QTest::newRow("confirmation") << "Quonta.Widgets" << "GlassConfirmationDialog" << question << "cancelButton" << true;
        QTest::newRow("text input") << "Quonta.Widgets" << "GlassInputDialog"
                                    << QVariantMap{{"title", "Library name"}, {"initialText", "Photos"}} << "cancelButton" << true;
        QTest::newRow("removal") << "Quonta.Widgets" << "RemoveAssetsDialog" << QVariantMap{{"count", 2}}
                                 << "option_moveToTrash" << true;
        QTest::newRow("library menu")
            << "Quonta.Widgets" << "LibraryMenu"
            << QVariantMap{{"position", QPointF(300, 200)},
                           {"libraries", QVariantList{QVariantMap{{"path", "/libs/a.quonta"}, {"name", "A"}, {"open", false}}}}}
            << "libraryMenuRow" << true;
        QTest::newRow("help center") << "Quonta.HelpCenter" << "HelpCenterView" << QVariantMap{} << "helpNav-suggestion" << true;
        QTest::newRow("import mode") << "Quonta.AssetImport" << "ImportModeDialog" << QVariantMap{} << "cancelButton" << true;
        QTest::newRow("sort") << "Quonta.CenterControl" << "SortPopup" << QVariantMap{} << "sortAscending" << true;
    }

    void dialogsHoldTheirInput()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, control);
        QFETCH(bool, escapeCloses);
        QObject *dialog = make(module, type, properties);
        QVERIFY(dialog);
        open(dialog);

        QQuickItem *target = quonta_test::shownItem(m_window->contentItem(), control);
        QVERIFY2(target, qPrintable(control));
        quonta_test::clickCentre(m_window.get(), target);
        QCOMPARE(m_window->property("cardTaps").toInt(), 0);
        if (!isShowing(dialog))
            open(dialog); // the control answered it: the keys are tried on it again

        // The grid keeps or takes the focus back behind the dialog: its keys still stay off.
        m_grid->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QVERIFY(isShowing(dialog));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        if (escapeCloses)
            QTRY_VERIFY_WITH_TIMEOUT(!isShowing(dialog), 3000);
        QCOMPARE(m_gridCalls, QStringList());
        QCOMPARE(m_window->property("cardTaps").toInt(), 0);
    }
};

QTEST_MAIN(ModalLayersTest)
#include "modal_layers_test.moc"
