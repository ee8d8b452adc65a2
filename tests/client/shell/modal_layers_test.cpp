// Every dialog and popup of the window over a grid card, in a real offscreen window: a click on a
// control inside the dialog never reaches the card under it, the grid's keys (select all, delete)
// do nothing while the dialog is open even when the grid kept the focus, and Escape closes the
// dialog on top instead of clearing the grid's selection.
#include "features/asset_details/asset_links_editor.h"
#include "features/asset_picker/asset_picker_controller.h"
#include "features/asset_grid/layout/grid_key_actions.h"
#include "support/screenshots.h"
#include "features/asset_import/duplicate_alert.h"
#include "features/icon_picker/icon_picker_controller.h"
#include "features/library_merge/library_merge_controller.h"
#include "features/playback/frame_picker_controller.h"
#include "features/help_center/help_center_state.h"
#include "features/icons/icon_resolver.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "theme/theme_fonts.h"
#include "theme/theme_notifier.h"
#include "widgets/window_ui.h"

#include "support/scene_items.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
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
Q_IMPORT_QML_PLUGIN(Quonta_CommandPalettePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDetailsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryMergePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconPickerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetPickerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationWorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationEditorPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SmartFoldersPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)

namespace {

// The window as the shell lays it out: the application's key map above the grid's, a card that
// watches its press as the grid's cards do (and takes the grid's focus when tapped), and the
// root overlay dialogs are made in.
// With `wall` on, the card is a full grid of light and dark cards with names in large type,
// the worst a dialog's glass meets, and the glass blurs it as it blurs the window's content.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Shortcuts
import Quonta.Widgets
Window {
    width: 1100; height: 820; visible: true; color: '#202226'
    property alias grid: grid
    property alias overlay: overlay
    property int cardTaps: 0
    property bool wall: false
    Item {
        id: content
        anchors.fill: parent
        KeyLayer.shortcuts: AppShortcuts.globalDefaults
        Component.onCompleted: GlassBackdrop.content = content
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
            Grid {
                visible: wall
                x: 8; y: 8; columns: 8; spacing: 8
                Repeater {
                    model: 40
                    Rectangle {
                        required property int index
                        readonly property bool light: (index + Math.floor(index / 8)) % 2 === 0
                        width: 128; height: 150; radius: 10
                        color: light ? '#f4f4f4' : '#161616'
                        Text {
                            anchors.fill: parent; anchors.margins: 8
                            wrapMode: Text.WrapAnywhere
                            text: 'IMG_' + (4100 + parent.index) + '.jpeg 4032 x 3024 2.4 MB'
                            font.pixelSize: 22; font.bold: true
                            color: parent.light ? '#000000' : '#ffffff'
                        }
                    }
                }
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
})";

// Returns the dialog itself when it is a popup, otherwise the first modal popup among its
// descendants, or null when there is none. The class is tested by name because QQuickPopup is a
// private Qt type.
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
    // A popup stays visible until its exit animation has ended, so waiting for this to turn false
    // waits for the whole closing.
    if (QObject *popup = popupOf(dialog))
        return popup->property("visible").toBool();
    // Dialogs without a popup are expected to have an opened property of their own. If it is
    // missing, the invalid value reads as false, which means not showing.
    return dialog->property("opened").toBool();
}

double luminance(QColor c)
{
    // Undoes the sRGB encoding of one channel: a straight line near black, a power curve above.
    // The weights below add up to 1, so black gives 0 and white gives 1.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    // The lighter colour goes on top whatever the argument order, so the ratio runs from 1 for
    // equal colours to 21 for black and white: 1.05 / 0.05.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text of a dialog as drawn: its colour with the opacity of every item above it, where it
// lies, and what it says.
struct ShownText {
    // A borrowed pointer: the item belongs to the dialog and is valid only while the dialog
    // exists.
    QQuickItem *item;
    // Taken when the text is found and kept, so it still tells how the text was drawn after the
    // measurement sets the item's own opacity to 0.
    double opacity;
    QRectF rect;
};

// Every text the dialog shows: the shown texts of the window outside the grid.
QList<ShownText> dialogTexts(QQuickItem *root, QQuickItem *grid)
{
    QList<ShownText> found;
    // Walks the item tree breadth first. A skipped item's children are not queued, so the grid and
    // hidden branches drop out whole.
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item == grid || !item->isVisible())
            continue;
        pending.append(item->childItems());
        // Leaves out items that are not text, blank ones and ones narrower than 4, which have
        // nothing to read. Their children were queued above and are still looked at.
        if (!item->inherits("QQuickText") || item->property("text").toString().trimmed().isEmpty() || item->width() < 4)
            continue;
        // Icons are glyphs of an icon font, not text to read.
        if (item->property("font").value<QFont>().family().contains(QLatin1String("Material"), Qt::CaseInsensitive))
            continue;
        // Opacity multiplies down the tree: a text at 0.5 inside a panel at 0.8 is drawn at 0.4.
        double opacity = 1;
        for (QQuickItem *up = item; up; up = up->parentItem())
            opacity *= up->opacity();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        found.append({item, opacity, rect});
    }
    return found;
}

// How a text reads on what lies behind it (a picture taken with the text hidden): the contrast
// of its colour against the background pixels of its box, the worst 2 % left out (an icon's
// edge or a control's outline in the box).
double readability(const ShownText &text, const QImage &behind, qreal pixelRatio)
{
    QColor colour = text.item->property("color").value<QColor>();
    QList<double> ratios;
    // Item rectangles are in logical units and the picture in device pixels: at a ratio of 2, a
    // box at (10, 20) starts at pixel (20, 40). The intersection cuts off what lies outside the
    // picture, as pixelColor needs valid positions.
    const QRect box = QRectF(text.rect.topLeft() * pixelRatio, text.rect.size() * pixelRatio).toRect() & behind.rect();
    // QRect's bottom and right are the last pixels inside it, hence <= in both loops.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor under = behind.pixelColor(x, y);
            // Translucent text takes on part of what is behind it. White at 0.5 over black is
            // drawn as mid grey, and it is this mixed colour, not the plain white, that is
            // compared with the background.
            const double a = colour.alphaF() * text.opacity;
            const QColor drawn = QColor::fromRgbF(colour.redF() * a + under.redF() * (1 - a), colour.greenF() * a + under.greenF() * (1 - a),
                                                  colour.blueF() * a + under.blueF() * (1 - a));
            ratios.append(contrast(drawn, under));
        }
    // A box wholly outside the picture has no pixels to judge, so it gets the highest ratio and
    // cannot count as a fault.
    if (ratios.isEmpty())
        return 21;
    std::sort(ratios.begin(), ratios.end());
    // The ratios are in ascending order, so this index skips the lowest fiftieth: of 1000 pixels
    // the 20 worst are passed over. With fewer than 50 pixels the index is 0 and the worst one
    // counts.
    return ratios.at(ratios.size() / 50);
}

// A theme store that keeps nothing: the theme changes at once, as the user's choice does.
struct NoThemeStore : ThemeSettingsStore {
    // Reading gives no stored value and writing finishes at once, so a theme change waits for no
    // storage and leaves nothing behind for the next row.
    QCoro::Task<std::optional<QString>> getSetting(QString) override { co_return std::nullopt; }
    QCoro::Task<void> setSetting(QString, QString) override { co_return; }
    QCoro::Task<void> deleteSetting(QString) override { co_return; }
};

} // namespace

class ModalLayersTest : public QObject {
    Q_OBJECT
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Declared before m_window: members are destroyed in reverse order, so the window goes while
    // its engine still exists.
    QQmlEngine m_engine;
    IconResolver m_icons{nullptr};
    std::unique_ptr<QQuickWindow> m_window;
    // This and m_overlay point into the window's QML scene, which owns them. initTestCase fills
    // them in.
    QQuickItem *m_grid = nullptr;
    QQuickItem *m_overlay = nullptr;
    // The names of the grid actions that ran, in order. An empty list after a row means that no
    // logged action was reached.
    QStringList m_gridCalls;
    std::unique_ptr<GridKeyActions> m_keys;
    // The duplicate question reads its texts from here by reference, so this stays declared before
    // m_duplicate and outlives it.
    const AppLocalizationsEn m_english;
    std::unique_ptr<DuplicateAlertState> m_duplicate;
    // The controllers are members so that they outlive the dialogs bound to them, which cleanup
    // deletes after each row. Empty dependencies are enough here, since the rows test input and
    // not the work behind the dialogs.
    AssetLinksEditor m_links;
    LibraryMergeController m_merge{LibraryMergeController::Dependencies{}};
    IconPickerController m_iconPicker{IconPickerController::Dependencies{}, IconPickerController::Options{}};
    FramePickerController m_frames{Asset{}, FramePickerController::Dependencies{}};
    // The picker a board adds its assets with, over a library of no assets.
    AssetPickerController m_picker{
        AssetPickerController::Dependencies{
            .scope = nullptr,
            .engine = {.getAllAssets = []() -> QCoro::Task<QList<Asset>> { co_return QList<Asset>{}; },
                       .searchLibrary = [](QString) -> QCoro::Task<QList<Asset>> { co_return QList<Asset>{}; }}},
        AssetPickerController::Options{.title = QStringLiteral("Add Assets"), .multiSelect = true}};

    // Writes a one-object QML document, such as "import Quonta.Widgets" followed by
    // "GlassInputDialog {}", and creates it. On failure it logs the QML errors and returns null,
    // which the callers check.
    QObject *make(const QString &module, const QString &type, const QVariantMap &properties)
    {
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import %1\n%2 {}").arg(module, type).toUtf8(), QUrl(QStringLiteral("qrc:/test/Dialog.qml")));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Initial properties are set before the object is completed, so required properties and
        // startup code see the row's values.
        QObject *object = component.createWithInitialProperties(properties);
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Makes the overlay the owner, which is how cleanup finds the dialog. Ownership alone does
        // not show anything; the visual parent is set separately below.
        object->setParent(m_overlay);
        // An item takes its visual parent directly. A popup is not an item and has a parent
        // property instead, so it is set by name.
        if (auto *item = qobject_cast<QQuickItem *>(object))
            item->setParentItem(m_overlay);
        else
            object->setProperty("parent", QVariant::fromValue(m_overlay));
        return object;
    }

    // `with`: the arguments of a popup's own open function (the link editor's place and link).
    void open(QObject *dialog, const QVariantList &with = {})
    {
        // Functions written in QML take QVariant arguments, hence the wrapping. Exactly four
        // arguments go to the link editor's open; with any other number, open is called with none.
        if (with.size() == 4)
            QMetaObject::invokeMethod(dialog, "open", Q_ARG(QVariant, with[0]), Q_ARG(QVariant, with[1]), Q_ARG(QVariant, with[2]),
                                      Q_ARG(QVariant, with[3]));
        else
            QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY_WITH_TIMEOUT(isShowing(dialog), 3000);
        QObject *popup = popupOf(dialog);
        // A popup is visible as soon as it starts to open, and opened once its entrance has ended.
        // Waiting for the second keeps a click from aiming at a control that is still moving.
        if (popup)
            QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), 3000);
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // The window's objects and the icon resolver are given to the engine before the host is
        // created, so that QML can find them from its first binding on.
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_icons);
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // The cast gives null both when creation fails and when the root is not a window, so the
        // check below covers the two cases and prints the QML errors.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        // Focus, key events and grabbed pictures depend on a window that is really shown, so
        // nothing goes on before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_grid = m_window->property("grid").value<QQuickItem *>();
        m_overlay = m_window->property("overlay").value<QQuickItem *>();
        QVERIFY(m_grid && m_overlay);
        const auto record = [this](const QString &call) { m_gridCalls << call; };
        // The stubs put the grid in a state where a leaked key would have an effect: one asset is
        // selected and no text is being edited. Outside the trash view, Delete has "picked" to
        // work on. The actions a test must not reach log their names.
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

        DuplicateAlertState::Inputs question;
        // The question concerns a file that does not exist, so its length is given as unknown
        // instead of being read from disk.
        question.existingAsset.id = QStringLiteral("existing");
        question.existingAsset.filename = QStringLiteral("harbor.png");
        question.newFilePath = QStringLiteral("/nowhere/harbor.png");
        question.fileLength = [](const QString &) { return std::nullopt; };
        // The return type is spelled out because a lambda would otherwise deduce a value and try
        // to copy the texts.
        m_duplicate = std::make_unique<DuplicateAlertState>(std::move(question), [this]() -> const AppLocalizations & { return m_english; });
    }

    // Runs before every row. Focus goes back to the grid first, so a dialog has to take it as it
    // would in use, and what earlier rows logged or tapped is forgotten.
    void init()
    {
        m_window->setProperty("cardTaps", 0);
        m_gridCalls.clear();
        m_grid->forceActiveFocus();
        QTRY_VERIFY_WITH_TIMEOUT(m_grid->hasActiveFocus(), 2000);
    }

    void cleanup()
    {
        // make() gave its dialogs the overlay as owner, so its direct children are what the row
        // created. Qt Test calls this after a failed row too, so a dialog left open does not block
        // the next one.
        qDeleteAll(m_overlay->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
        m_window->setProperty("wall", false);
    }

    // The grid's keys work when no dialog is open: the rows below mean something.
    void gridKeysWorkWithoutADialog()
    {
        // Proves that the log works: Ctrl+A and Escape each reach the grid and arrive in order.
        // Without this, an empty log in the dialog rows could just mean that the keys were not
        // connected.
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_gridCalls, (QStringList{"selectAll", "deselectAll"}), 2000);
        // The same control check for the mouse: a click in the open counts as exactly one tap on
        // the card.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(500, 400));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->property("cardTaps").toInt(), 1, 2000);
    }

    void dialogsHoldTheirInput_data()
    {
        // Each row names a module and a type for make(), its initial properties, the control to
        // click and the arguments for open(). A new dialog needs only a new row here.
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("control"); // clicked inside the dialog, over the card
        QTest::addColumn<QVariantList>("openWith");
        // The QML type's property names are the keys. The same dialog returns further down with
        // the texts of other features, so each use has its own named row.
        const QVariantMap question{{"title", "Forget"}, {"message", "Forget it?"}, {"confirmLabel", "Forget"}};
        QTest::newRow("confirmation") << "Quonta.Widgets" << "GlassConfirmationDialog" << question << "cancelButton" << QVariantList{};
        QTest::newRow("text input") << "Quonta.Widgets" << "GlassInputDialog"
                                    << QVariantMap{{"title", "Library name"}, {"initialText", "Photos"}} << "cancelButton" << QVariantList{};
        QTest::newRow("removal") << "Quonta.Widgets" << "RemoveAssetsDialog" << QVariantMap{{"count", 2}}
                                 << "option_moveToTrash" << QVariantList{};
        QTest::newRow("library menu")
            << "Quonta.Widgets" << "LibraryMenu"
            << QVariantMap{{"position", QPointF(300, 200)},
                           {"libraries", QVariantList{QVariantMap{{"path", "/libs/a.quonta"}, {"name", "A"}, {"open", false}}}}}
            << "libraryMenuRow" << QVariantList{};
        QTest::newRow("help center") << "Quonta.HelpCenter" << "HelpCenterView" << QVariantMap{} << "helpNav-suggestion" << QVariantList{};
        QTest::newRow("import mode") << "Quonta.AssetImport" << "ImportModeDialog" << QVariantMap{} << "cancelButton" << QVariantList{};
        QTest::newRow("sort") << "Quonta.CenterControl" << "SortPopup" << QVariantMap{} << "sortAscending" << QVariantList{};
        // Qt Test calls this function after initTestCase, so m_duplicate already exists. It is
        // handed over as a plain QObject pointer, which QML can take as a property value.
        QTest::newRow("duplicate") << "Quonta.AssetImport" << "DuplicateAlertDialog"
                                   << QVariantMap{{"question", QVariant::fromValue<QObject *>(m_duplicate.get())}}
                                   << "duplicateMergeBox" << QVariantList{};
        QTest::newRow("command palette") << "Quonta.CommandPalette" << "CommandPalette" << QVariantMap{}
                                         << "commandPaletteField" << QVariantList{};
        QTest::newRow("open location") << "Quonta.Shell" << "LibraryOpenLocationDialog" << QVariantMap{}
                                       << "rememberBox" << QVariantList{};
        QTest::newRow("folder deletion") << "Quonta.LibraryPanel" << "DeleteFolderDialog" << QVariantMap{{"folderName", "Box"}}
                                         << "cancelButton" << QVariantList{};
        QTest::newRow("move picker") << "Quonta.LibraryPanel" << "MoveFolderPicker" << QVariantMap{} << "movePickerSearch" << QVariantList{};
        QTest::newRow("reaction picker") << "Quonta.AssetGrid" << "CardReactionPicker" << QVariantMap{}
                                         << "searchField" << QVariantList{};
        QTest::newRow("settings window") << "Quonta.Settings" << "SettingsWindowView" << QVariantMap{} << "settingsSidebar"
                                         << QVariantList{};
        QTest::newRow("merge") << "Quonta.LibraryMerge" << "LibraryMergeDialog"
                               << QVariantMap{{"controller", QVariant::fromValue<QObject *>(&m_merge)}} << "closeButton" << QVariantList{};
        QTest::newRow("icon picker") << "Quonta.IconPicker" << "IconPickerDialog"
                                     << QVariantMap{{"controller", QVariant::fromValue<QObject *>(&m_iconPicker)}} << "pickerTab_1"
                                     << QVariantList{};
        QTest::newRow("frame picker") << "Quonta.Playback" << "FramePickerDialog"
                                      << QVariantMap{{"controller", QVariant::fromValue<QObject *>(&m_frames)}} << "framePickerCancel"
                                      << QVariantList{};
        QTest::newRow("asset picker") << "Quonta.AssetPicker" << "AssetPickerDialog"
                                      << QVariantMap{{"controller", QVariant::fromValue<QObject *>(&m_picker)}} << "assetPickerSearch"
                                      << QVariantList{};
        // The details panel's popups: each closes inside the tap of its own control.
        const QVariantMap links{{"editor", QVariant::fromValue<QObject *>(&m_links)}};
        const QVariantMap debian{{"url", "https://www.debian.org/"}, {"label", ""}, {"downloadUrl", ""}};
        // Opened without a link, then closed by its own button. The next row opens the same popup
        // with a link filled in, so that Save has an address to work with.
        QTest::newRow("link editor close") << "Quonta.AssetDetails" << "LinkEditorPopup" << links << "linkEditorClose"
                                           << QVariantList{300, 200, QVariant(), -1};
        QTest::newRow("link editor save") << "Quonta.AssetDetails" << "LinkEditorPopup" << links << "linkEditorSave"
                                          << QVariantList{300, 200, debian, -1};
        QTest::newRow("scheduled activity") << "Quonta.AutomationWorkspace" << "AutomationScheduleActivity" << QVariantMap{}
                                            << "scheduleActivityRefresh" << QVariantList{};
        QTest::newRow("rule editor") << "Quonta.AutomationEditor" << "RuleEditorDialog" << QVariantMap{} << "ruleEditorName" << QVariantList{};
        QTest::newRow("trigger picker") << "Quonta.AutomationEditor" << "TriggerPicker" << QVariantMap{} << "triggerPickerSearch"
                                        << QVariantList{};
        QTest::newRow("action picker") << "Quonta.AutomationEditor" << "ActionPicker" << QVariantMap{} << "actionPickerSearch"
                                       << QVariantList{};
        QTest::newRow("full-screen flow") << "Quonta.AutomationEditor" << "ExpandedFlowWorkspace" << QVariantMap{} << "expandedFlowTitle"
                                          << QVariantList{};
        QTest::newRow("plug-in review") << "Quonta.AutomationWorkspace" << "PluginInstallReviewDialog"
                                        << QVariantMap{{"title", "Sky tagger"}, {"canInstall", true}} << "pluginReviewApprove" << QVariantList{};
        QTest::newRow("unsaved region") << "Quonta.SemanticMedia" << "UnsavedRegionDialog" << QVariantMap{{"canSave", true}}
                                        << "keepEditingButton" << QVariantList{};
        QTest::newRow("region deletion") << "Quonta.Widgets" << "GlassConfirmationDialog"
                                         << QVariantMap{{"title", "Delete region?"}, {"confirmLabel", "Delete"}} << "cancelButton"
                                         << QVariantList{};
        QTest::newRow("timeline event label") << "Quonta.Widgets" << "GlassInputDialog"
                                              << QVariantMap{{"title", "Point Event"}, {"hintText", "Label"}, {"confirmLabel", "Create"}}
                                              << "cancelButton" << QVariantList{};
        QTest::newRow("event deletion") << "Quonta.Widgets" << "GlassConfirmationDialog"
                                        << QVariantMap{{"title", "Delete Event?"},
                                                       {"message", "This removes the persisted Event from the timeline."},
                                                       {"confirmLabel", "Delete"}}
                                        << "cancelButton" << QVariantList{};
        QTest::newRow("landmark deletion") << "Quonta.Widgets" << "GlassConfirmationDialog"
                                           << QVariantMap{{"title", "Delete Landmark?"},
                                                          {"message", "This removes the persisted Landmark."},
                                                          {"confirmLabel", "Delete"}}
                                           << "cancelButton" << QVariantList{};
        QTest::newRow("plug-in preview") << "Quonta.AutomationWorkspace" << "PluginPreviewReceiptsDialog"
                                         << QVariantMap{{"tags", QStringList{"Add tag “sky”"}}, {"counts", QStringList{"3 assets"}}}
                                         << "pluginPreviewTag" << QVariantList{};
        // The same confirmation dialog again, this time with its own cancel label and not marked
        // as destructive.
        QTest::newRow("trash approval") << "Quonta.Widgets" << "GlassConfirmationDialog"
                                        << QVariantMap{{"title", "Approve trash automation?"},
                                                       {"message", "This grants this exact rule permission to move matched assets to Quonta Trash."},
                                                       {"confirmLabel", "Approve"}, {"cancelLabel", "Cancel"}, {"isDestructive", false}}
                                        << "cancelButton" << QVariantList{};
        QTest::newRow("run failures") << "Quonta.AutomationWorkspace" << "AutomationRunFailureDialog"
                                      << QVariantMap{{"messages", QStringList{"Locked", "Gone"}}, {"correlationId", "run-1"}}
                                      << "runFailureCorrelation" << QVariantList{};
        QTest::newRow("capability details") << "Quonta.AutomationWorkspace" << "CapabilityDetailsDialog"
                                            << QVariantMap{{"label", "Sky tagger"}, {"available", true}} << "capabilityDetailsClose" << QVariantList{};
        // A menu gets its entries as plain maps, and the row clicks the control whose name ends in
        // the id of the first entry.
        QTest::newRow("link menu") << "Quonta.AssetDetails" << "GlassContextMenu"
                                   << QVariantMap{{"entries", QVariantList{QVariantMap{{"id", "edit"}, {"label", "Edit"}, {"icon", "edit"}},
                                                                           QVariantMap{{"id", "remove"}, {"label", "Remove"}, {"icon", "delete"}}}}}
                                   << "menuEntry_edit" << QVariantList{};
    }

    void dialogsHoldTheirInput()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, control);
        QFETCH(QVariantList, openWith);
        QObject *dialog = make(module, type, properties);
        QVERIFY(dialog);
        open(dialog, openWith);

        // The search starts at the window's content and not at the dialog, because a popup draws
        // its controls in the window's overlay layer, outside the item that declared it.
        QQuickItem *target = quonta_test::shownItem(m_window->contentItem(), control);
        QVERIFY2(target, qPrintable(control));
        quonta_test::clickCentre(m_window.get(), target);
        // Checked before anything else is pressed, so a tap counted here can come only from the
        // click on the control.
        QCOMPARE(m_window->property("cardTaps").toInt(), 0);
        // Cancel or close buttons have done their job by now. The same object is opened again,
        // since the keys below mean something only with a dialog on screen.
        if (!isShowing(dialog))
            open(dialog, openWith); // the control answered it: the keys are tried on it again

        // The grid keeps or takes the focus back behind the dialog: its keys still stay off.
        m_grid->forceActiveFocus();
        // With the focus forced back to the grid, these would run selectAll and then trash
        // "picked" if the dialog did not hold them back. The dialog must also survive both keys.
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QVERIFY(isShowing(dialog));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // Closing is animated, so the result is waited for. The log is read after that, which also
        // catches an action that ran late.
        QTRY_VERIFY_WITH_TIMEOUT(!isShowing(dialog), 3000);
        // One comparison covers the three keys: a leak would leave selectAll, trash or, for
        // Escape, deselectAll in the list.
        QCOMPARE(m_gridCalls, QStringList());
        QCOMPARE(m_window->property("cardTaps").toInt(), 0);
    }

    // The dialogs a user meets over a full grid keep their text legible on the glass, in both
    // themes and languages: every text that reads at 4.5:1 or better on the glass over an empty
    // window still does over the grid's light and dark cards (measured against what lies behind
    // each text, with the text hidden). Pictures go to QUONTA_SHOT_DIR.
    void dialogTextReadsOverTheGrid_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        const QVariantMap forget{{"title", "Forget Library?"}, {"message", "Are you sure you want to remove it from your list?"},
                                 {"confirmLabel", "Forget"}};
        // Two themes, two languages and five dialogs make 20 rows. They are built in loops so that
        // each dialog meets every combination.
        for (const char *theme : {"quonta_dark", "clean_light"})
            for (const char *language : {"en", "fr"}) {
                // The tag carries data: the test splits it at the spaces and takes the first word
                // as the theme and the second as the language. Neither may contain a space, and
                // both must stay in front.
                const QString tag = QStringLiteral("%1 %2 ").arg(QLatin1String(theme), QLatin1String(language));
                // The return type is written out so that the lambda passes on the reference; a
                // QTestData cannot be copied.
                const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(tag + QLatin1String(name))); };
                row("help center") << "Quonta.HelpCenter" << "HelpCenterView" << QVariantMap{};
                row("duplicate") << "Quonta.AssetImport" << "DuplicateAlertDialog"
                                 << QVariantMap{{"question", QVariant::fromValue<QObject *>(m_duplicate.get())}};
                row("import mode") << "Quonta.AssetImport" << "ImportModeDialog" << QVariantMap{{"isFolderImport", true}};
                row("forget") << "Quonta.Widgets" << "GlassConfirmationDialog" << forget;
                row("library name") << "Quonta.Widgets" << "GlassInputDialog"
                                    << QVariantMap{{"title", "Library name"}, {"initialText", "Holiday Photos"}};
            }
    }

    void dialogTextReadsOverTheGrid()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        // For "quonta_dark en help center" this gives quonta_dark at 0 and en at 1. The words
        // after them are the dialog's name and are not used here.
        const QStringList tag = QString::fromLatin1(QTest::currentDataTag()).split(QLatin1Char(' '));
        ThemeNotifier theme(std::make_shared<NoThemeStore>());
        m_ui.theme()->setNotifier(&theme);
        theme.setTheme(tag.at(0));
        // The choice passes through the notifier, so the theme is waited for before a dialog is
        // made. Otherwise colours of the previous row could be measured.
        QTRY_COMPARE_WITH_TIMEOUT(m_ui.theme()->current().id(), tag.at(0), 3000);
        m_ui.localization()->apply(tag.at(1));
        QObject *dialog = make(module, type, properties);
        QVERIFY(dialog);
        open(dialog);
        testsupport::settledPicture(m_window.get()); // the theme's and the entrance's animations

        const qreal ratio = m_window->effectiveDevicePixelRatio();
        // Collected once and used for both measurements, so that index i means the same text in
        // the plain and the busy results.
        const QList<ShownText> texts = dialogTexts(m_window->contentItem(), m_grid);
        // Without any texts the loop below would find no faults and the row would pass without
        // having tested anything.
        QVERIFY(!texts.isEmpty());
        // Measures the texts in one state of the background: shows or hides the wall, saves a
        // picture with the texts in place, then grabs one without them. Returns one ratio for each
        // text, in the order of the list.
        const auto measure = [&](bool wall) {
            m_window->setProperty("wall", wall);
            // The glass blurs what lies behind it, so the picture has to settle after the wall
            // changes before it is saved or measured.
            testsupport::settledPicture(m_window.get());
            // Spaces become dashes for the file name: the tag above ends up as
            // dialog-contrast-quonta_dark-en-help-center.png, with -plain added for the empty
            // window.
            const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
            testsupport::saveShot(m_window.get(), QStringLiteral("dialog-contrast-%1%2.png").arg(name, wall ? QString() : QStringLiteral("-plain")));
            // Hidden by opacity: hiding them would move what a column lays out below them.
            QList<qreal> opacities;
            for (const ShownText &t : texts) {
                opacities << t.item->opacity();
                t.item->setOpacity(0);
            }
            const QImage behind = m_window->grabWindow();
            // Each text gets back its own former opacity and not simply 1, so that the second
            // measurement and its picture start from the same dialog.
            for (qsizetype i = 0; i < texts.size(); ++i)
                texts.at(i).item->setOpacity(opacities.at(i));
            QList<double> values;
            for (const ShownText &t : texts)
                values << readability(t, behind, ratio);
            return values;
        };
        // The empty window comes first and sets the standard: a text that is faint by design is
        // judged against its own plain ratio, not against 4.5 alone.
        const QList<double> plain = measure(false);
        const QList<double> busy = measure(true);
        // The notifier is a local, so the theme lets go of it before it is destroyed. This comes
        // before the last check, which leaves the function when it fails.
        m_ui.theme()->setNotifier(nullptr);
        // Examples of the rule below: a text at 5.0 that drops to 4.4 is a fault. One at 4.0 may
        // drop to 3.7, since its limit is 0.9 * 4.0 = 3.6, but at 3.5 it is a fault.
        QStringList faults;
        // Starts at the highest possible ratio, so the first text that reads worse replaces it.
        double worst = 21;
        QString worstText;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts.at(i).opacity < 0.6)
                continue; // a disabled option
            // Follows the lowest ratio even among texts that pass, so the log shows how much room
            // a row has left.
            if (busy.at(i) < worst) {
                worst = busy.at(i);
                worstText = texts.at(i).item->property("text").toString().left(40);
            }
            // Reading at 4.5:1 without the grid, a text still does over it; a text below that
            // loses at most a tenth of its contrast to what shows through.
            if (busy.at(i) < 4.5 && (plain.at(i) >= 4.5 || busy.at(i) < 0.9 * plain.at(i)))
                faults << QStringLiteral("\"%1\" %2:1 (%3:1 without the grid)")
                              .arg(texts.at(i).item->property("text").toString().left(40))
                              .arg(busy.at(i), 0, 'f', 2)
                              .arg(plain.at(i), 0, 'f', 2);
        }
        qInfo().noquote() << "worst text over the grid:" << worstText << QString::number(worst, 'f', 2) << ": 1";
        // The faults are gathered and reported together, so one run names every text that fails in
        // this dialog.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

// Creates the application object before the test object, which the engine and the other Qt members
// need when they are constructed. The .moc include below supplies the code for a Q_OBJECT class
// that lives in a .cpp file.
QTEST_MAIN(ModalLayersTest)
#include "modal_layers_test.moc"
