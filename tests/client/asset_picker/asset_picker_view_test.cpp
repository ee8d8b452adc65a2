// The asset picker in an offscreen window against the real engine on a temporary library: the
// dialog answers the clicked asset, or nothing after Escape, the barrier or the close button;
// typing alone does not search, Enter does (and on an empty field lists everything again);
// excluded assets never show, in search results neither; a search without result says so;
// Ctrl + wheel resizes the tiles without scrolling and the wheel alone scrolls; below 600 px
// only the search field stays in the header. The embedded multi-select grid: taps toggle, the
// single-pick limit, busy, Clear and Select, and a selection kept across a search. Pictures in
// English and French, grid and list, wide and narrow.
#include "../widgets/offscreen_stage.h"
#include "asset_picker_controller.h"
#include "asset_picker_dialog.h"
#include "api/assets/read.h"
#include "bridge/wait_for.h"
#include "core/center_panel/center_control_state.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "features/asset_grid/cards/card_asset.h"
#include "features/asset_grid/cards/card_hover_layer_source.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetPickerPlugin)

namespace {

constexpr int kWait = 20000;

using quonta_test::idsOf;

} // namespace

class AssetPickerViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    IconResolver m_icons{nullptr};
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DialogHost> m_dialogs;
    QStringList m_ids;      // every asset, in import order
    QStringList m_catIds;   // what the engine's search for "cat" answers

    // The dialog shown through AssetPickerDialog::show; `m_answer` holds its answer once closed.
    bool m_closed = false;
    std::optional<Asset> m_answer;

    QQuickItem *visibleItem(const QString &name) const
    {
        return quonta_test::shownItem(m_stage.window()->contentItem(), name);
    }
    QQuickItem *dialogItem() const
    {
        for (QQuickItem *child : m_stage.stage()->childItems())
            if (child->property("controller").isValid() && child->metaObject()->indexOfSignal("answered(QVariant)") >= 0)
                return child;
        return nullptr;
    }
    AssetPickerController *controllerOf(QQuickItem *dialog) const
    {
        return dialog ? qvariant_cast<AssetPickerController *>(dialog->property("controller")) : nullptr;
    }

    // Opens the picker; null when it did not show with its first listing.
    AssetPickerController *showPicker(QSet<QString> excluded = {}, QString title = QStringLiteral("Select Cover Image"))
    {
        // A dialog that answered goes a moment later; the next one must not be taken for it.
        if (!QTest::qWaitFor([this] { return dialogItem() == nullptr; }, 5000))
            return nullptr;
        m_closed = false;
        m_answer.reset();
        [](AssetPickerViewTest *self, QSet<QString> excluded, QString title) -> QCoro::Task<void> {
            AssetPickerDialog::Dependencies deps;
            deps.scope = self->m_scope.get();
            deps.dialogs = self->m_dialogs.get();
            auto shown = AssetPickerDialog::show(std::move(deps), std::move(excluded), std::move(title));
            self->m_answer = co_await shown;
            self->m_closed = true;
        }(this, std::move(excluded), std::move(title));
        AssetPickerController *controller = nullptr;
        if (!QTest::qWaitFor([&] { return (controller = controllerOf(dialogItem())) != nullptr; }, 5000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return controller->body() != AssetPickerController::Body::Loading && dialogItem()->property("opened").toBool(); }, kWait))
            return nullptr;
        return controller;
    }

    void click(QQuickItem *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(target);
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, modifiers, centreOf(target));
    }
    // The cell showing the visible asset at `index`, once laid out.
    QQuickItem *cellAt(int index)
    {
        QQuickItem *layout = visibleItem(QStringLiteral("assetPickerLayout"));
        if (!layout)
            return nullptr;
        QQuickItem *cell = nullptr;
        (void)QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(layout, "cellAt", Q_RETURN_ARG(QQuickItem *, cell), Q_ARG(int, index));
            return cell != nullptr && cell->width() > 0;
        }, 5000);
        return cell;
    }
    void typeAndEnter(const QString &text, bool enter = true)
    {
        QQuickItem *field = visibleItem(QStringLiteral("assetPickerSearch"));
        QVERIFY(field);
        click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 3000);
        QTest::keyClick(m_stage.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_stage.window(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(m_stage.window(), c.toLatin1());
        if (enter)
            QTest::keyClick(m_stage.window(), Qt::Key_Return);
    }
    QObject *searchTimer() const
    {
        return m_stage.stage()->findChild<QObject *>(QStringLiteral("assetPickerSearchTimer"));
    }
    void wheel(QPoint at, int angleY, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, m_stage.window()->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &event);
    }
    void closeDialog()
    {
        if (QQuickItem *dialog = dialogItem())
            QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY_WITH_TIMEOUT(m_closed, 5000);
    }
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_stage.window(), QStringLiteral("asset-picker-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Picker"));
        QList<std::pair<QString, QImage>> pictures;
        const QColor colours[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue, Qt::darkRed, Qt::darkGreen};
        for (int i = 0; i < 30; ++i) {
            QImage image(i % 3 ? 320 : 200, i % 2 ? 200 : 280, QImage::Format_RGB32);
            image.fill(colours[i % 6]);
            const char *kind = i % 5 == 0 ? "cat" : "street";
            pictures.append({QStringLiteral("picker/%1-%2.png").arg(QLatin1String(kind)).arg(i, 2, 10, QLatin1Char('0')), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 30);
        m_catIds = idsOf(quonta::waitFor(api::searchLibrary(QStringLiteral("cat"))));
        QVERIFY2(m_catIds.size() >= 2 && m_catIds.size() < 30, qPrintable(m_catIds.join(u',')));

        m_scope = std::make_unique<AppScope>();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        QVERIFY(m_stage.open(QSize(1100, 760)));
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return m_stage.stage(); }});
    }

    void cleanupTestCase()
    {
        m_stage.clear();
        m_dialogs.reset();
        m_scope.reset();
    }

    void aClickedCardIsTheAnswer()
    {
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        QCOMPARE(picker->body(), AssetPickerController::Body::Content);
        QCOMPARE(picker->count(), 30);
        QCOMPARE(picker->layoutMode(), int(LayoutMode::grid));
        QCOMPARE(picker->tileExtent(), 199.0);
        QQuickItem *frame = visibleItem(QStringLiteral("draggable-resizable-window-frame"));
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSizeF(800, 600));
        QVERIFY(visibleItem(QStringLiteral("assetPickerTools")));
        QVERIFY(!visibleItem(QStringLiteral("assetPickerSelectionBar")));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("assetPickerSearch"))->hasActiveFocus(), 3000); // type at once
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            shoot(QStringLiteral("grid-wide-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        QQuickItem *third = cellAt(2);
        QVERIFY(third);
        const QString expected = picker->visibleAssets().at(2).id;
        click(third);
        QTRY_VERIFY_WITH_TIMEOUT(m_closed, 5000);
        QVERIFY(m_answer);
        QCOMPARE(m_answer->id, expected);
    }

    // The picker's cards take the hover layer the window hands its grid, for the asset under
    // the pointer, after the hover delay.
    void theCardsTakeTheWindowsHoverLayer()
    {
        QQmlComponent layer(qmlEngine(m_stage.stage()));
        layer.setData("import Quonta.AssetGrid\nCardHoverLayer { objectName: \"pickerHoverLayer\" }", QUrl());
        QVERIFY2(layer.isReady(), qPrintable(layer.errorString()));
        CardHoverLayerSource window;
        window.setScope(m_scope.get());
        window.setLayer(&layer);
        auto cleanup = qScopeGuard([&] { window.setLayer(nullptr); });
        PreviewSettings *settings = SettingsScope::of(*m_scope).previewSettingsProvider();
        settings->state();
        QTRY_VERIFY_WITH_TIMEOUT(settings->peek().hasValue(), kWait);
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        QQuickItem *cell = cellAt(0);
        QVERIFY(cell);
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        QTest::mouseMove(m_stage.window(), centreOf(cell) - QPoint(3, 3));
        QTest::mouseMove(m_stage.window(), centreOf(cell));
        QQuickItem *shown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shown = visibleItem(QStringLiteral("pickerHoverLayer"))) != nullptr, kWait);
        QCOMPARE(shown->property("asset").value<CardAsset>().id(), picker->visibleAssets().at(0).id);
        closeDialog();
    }

    void everyWayOutAnswersNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("the barrier") << QStringLiteral("barrier");
        QTest::newRow("the close button") << QStringLiteral("close");
    }
    void everyWayOutAnswersNothing()
    {
        QFETCH(QString, way);
        QVERIFY(showPicker());
        if (way == QLatin1String("escape")) {
            QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        } else if (way == QLatin1String("barrier")) {
            QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20)); // outside the panel
        } else {
            click(visibleItem(QStringLiteral("draggable-resizable-window-close")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_closed, 5000);
        QVERIFY(!m_answer);
    }

    // Typing alone does not search; Enter does, and Enter on an empty field lists all again.
    // Excluded assets stay away in every result.
    void enterSearchesAndExcludedAssetsNeverShow()
    {
        const QString excludedCat = m_catIds.first();
        const QString excludedOther = m_ids.last() == excludedCat ? m_ids.first() : m_ids.last();
        AssetPickerController *picker = showPicker({excludedCat, excludedOther});
        QVERIFY(picker);
        QCOMPARE(picker->count(), 28);
        QVERIFY(!idsOf(picker->visibleAssets()).contains(excludedCat));
        QVERIFY(!idsOf(picker->visibleAssets()).contains(excludedOther));

        const quint64 loads = picker->source().generation();
        typeAndEnter(QStringLiteral("cat"), false);
        // Typing started nothing and left no search pending.
        QCOMPARE(picker->source().generation(), loads);
        QVERIFY(!searchTimer()->property("running").toBool());
        QCOMPARE(picker->count(), 28);

        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(picker->source().generation(), loads + 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(picker->body() == AssetPickerController::Body::Content, kWait);
        QStringList expected = m_catIds;
        expected.removeAll(excludedCat);
        QCOMPARE(idsOf(picker->visibleAssets()), expected);

        typeAndEnter(QString());
        QTRY_COMPARE_WITH_TIMEOUT(picker->count(), 28, kWait);
        closeDialog();
    }

    void aSearchWithoutResultSaysSo()
    {
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        typeAndEnter(QStringLiteral("zebra-that-is-not-there"));
        QTRY_VERIFY_WITH_TIMEOUT(picker->body() == AssetPickerController::Body::Empty, kWait);
        QQuickItem *empty = visibleItem(QStringLiteral("assetPickerEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->property("text").toString(), QStringLiteral("No assets found"));
        m_stage.ui().localization()->apply(QStringLiteral("fr"));
        QCOMPARE(empty->property("text").toString(), QStringLiteral("Aucun média trouvé"));
        shoot(QStringLiteral("empty-fr"));
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        closeDialog();
    }

    // Ctrl or Meta with the wheel steps the size by 0.05 between 0 and 1 and the content stays;
    // the wheel alone scrolls.
    void ctrlWheelZoomsAndTheWheelScrolls()
    {
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        QQuickItem *body = visibleItem(QStringLiteral("assetPickerBody"));
        QQuickItem *flick = visibleItem(QStringLiteral("assetPickerFlickable"));
        QVERIFY(body && flick);
        const QPoint over = centreOf(body);
        struct Step { int angle; Qt::KeyboardModifiers modifiers; double size; };
        const Step steps[] = {
            {-120, Qt::ControlModifier, 0.25}, // down: smaller
            {120, Qt::ControlModifier, 0.30},
            {120, Qt::MetaModifier, 0.35},     // Meta as Control
            {0, Qt::ControlModifier, 0.35},    // no vertical delta: nothing
        };
        for (const Step &s : steps) {
            wheel(over, s.angle, s.modifiers);
            QTRY_COMPARE_WITH_TIMEOUT(picker->size(), s.size, 2000);
            QCOMPARE(flick->property("contentY").toDouble(), 0.0);
        }
        for (int i = 0; i < 20; ++i)
            wheel(over, -120, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(picker->size(), 0.0, 2000);
        QCOMPARE(picker->tileExtent(), 100.0);
        for (int i = 0; i < 25; ++i)
            wheel(over, 120, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(picker->size(), 1.0, 2000);
        QCOMPARE(picker->tileExtent(), 1200.0);
        QCOMPARE(flick->property("contentY").toDouble(), 0.0);

        picker->setSize(0.3);
        QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentHeight").toDouble() > flick->height() + 120, 3000);
        wheel(over, -120, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(flick->property("contentY").toDouble(), 120.0, 3000);
        QCOMPARE(picker->size(), 0.3);
        closeDialog();
    }

    void theLayoutButtonsSwitchTheLayout()
    {
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        QQuickItem *layout = visibleItem(QStringLiteral("assetPickerLayout"));
        QVERIFY(layout);
        const struct { const char *button; LayoutMode mode; double extent; } rows[] = {
            {"assetPickerLayout_list", LayoutMode::list, 78},
            {"assetPickerLayout_masonry", LayoutMode::masonry, 199},
            {"assetPickerLayout_justified", LayoutMode::justified, 199},
            {"assetPickerLayout_grid", LayoutMode::grid, 199},
        };
        for (const auto &row : rows) {
            QQuickItem *button = visibleItem(QString::fromLatin1(row.button));
            QVERIFY2(button, row.button);
            click(button);
            QTRY_COMPARE_WITH_TIMEOUT(picker->layoutMode(), int(row.mode), 3000);
            QCOMPARE(layout->property("tileExtent").toDouble(), row.extent);
            QVERIFY(cellAt(0));
            if (row.mode == LayoutMode::list) {
                QCOMPARE(cellAt(0)->height(), 78.0);
                // Cells kept beyond the visible part draw nothing: a rounded picture there
                // would be drawn past the scrolled area's clip.
                QQuickItem *flick = visibleItem(QStringLiteral("assetPickerFlickable"));
                const QRectF shown = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
                int beyond = 0;
                for (QQuickItem *cell : layout->childItems()) {
                    const QRectF at = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
                    if (!cell->isVisible() || at.intersects(shown))
                        continue;
                    ++beyond;
                    QVERIFY(!cell->findChild<QQuickItem *>(QStringLiteral("assetPickerCard"))->isVisible());
                }
                QVERIFY(beyond > 0); // the layout does keep some

                for (const char *language : {"en", "fr"}) {
                    m_stage.ui().localization()->apply(QString::fromLatin1(language));
                    shoot(QStringLiteral("list-wide-") + QString::fromLatin1(language));
                }
                m_stage.ui().localization()->apply(QStringLiteral("en"));
            }
        }
        closeDialog();
    }

    void aNarrowPickerKeepsOnlyTheSearchField()
    {
        m_stage.window()->resize(600, 560);
        AssetPickerController *picker = showPicker();
        QVERIFY(picker);
        QQuickItem *header = visibleItem(QStringLiteral("assetPickerHeader"));
        QVERIFY(header);
        QTRY_VERIFY_WITH_TIMEOUT(header->width() < 600, 3000);
        QVERIFY(!visibleItem(QStringLiteral("assetPickerTools")));
        QVERIFY(visibleItem(QStringLiteral("assetPickerSearch")));
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            shoot(QStringLiteral("grid-narrow-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        closeDialog();
        m_stage.window()->resize(1100, 760);
    }

    // The embedded grid in multi-select: taps toggle, one pick at most replaces the previous one,
    // busy ignores taps and disables the bar, a selection survives a search and Select returns
    // it from its remembered copy.
    void theMultiSelectGrid()
    {
        QList<QList<Asset>> told;
        QList<QList<Asset>> confirmed;
        bool busy = false;
        AssetPickerController::Options options;
        options.multiSelect = true;
        options.maxSelection = 1;
        options.onSelectionChanged = [&](const QList<Asset> &assets) { told.append(assets); };
        options.onConfirm = [&](const QList<Asset> &assets) { confirmed.append(assets); };
        AssetPickerController controller({.scope = m_scope.get()}, options);
        m_stage.window()->resize(560, 560); // narrow: the count on a line of its own
        QQuickItem *grid = m_stage.place("import Quonta.AssetPicker\nAssetPickerGrid { anchors.fill: parent }");
        QVERIFY(grid);
        // The grid goes before its controller, whatever the outcome.
        const auto dropGrid = qScopeGuard([grid] { delete grid; });
        grid->setProperty("controller", QVariant::fromValue(&controller));
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Content, kWait);

        QQuickItem *select = visibleItem(QStringLiteral("assetPickerSelect"));
        QQuickItem *clear = visibleItem(QStringLiteral("assetPickerClear"));
        QQuickItem *count = visibleItem(QStringLiteral("assetPickerSelectionCount"));
        QVERIFY(select && clear && count);
        QVERIFY(!select->isEnabled() && !clear->isEnabled());
        QCOMPARE(count->property("text").toString(), QStringLiteral("No assets selected"));
        QVERIFY(count->y() + count->height() <= select->mapToItem(count->parentItem(), QPointF(0, 0)).y());

        const QString first = controller.visibleAssets().at(0).id;
        const QString second = controller.visibleAssets().at(1).id;
        click(cellAt(0));
        QTRY_COMPARE_WITH_TIMEOUT(controller.selection().selectedIds(), QStringList{first}, 3000);
        click(cellAt(1)); // at most one: the second replaces the first
        QTRY_COMPARE_WITH_TIMEOUT(controller.selection().selectedIds(), QStringList{second}, 3000);
        QCOMPARE(told.size(), 2);
        QCOMPARE(idsOf(told.last()), QStringList{second});
        QVERIFY(select->isEnabled() && clear->isEnabled());
        QCOMPARE(count->property("text").toString(), QStringLiteral("1 selected"));
        QVERIFY(cellAt(1)->findChild<QQuickItem *>(QStringLiteral("assetPickerMark"))->isVisible());
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            shoot(QStringLiteral("multi-narrow-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        // From 600 px on the count stands beside the buttons.
        m_stage.window()->resize(900, 560);
        QTRY_VERIFY_WITH_TIMEOUT(count->width() == 200 && qAbs(count->y() - select->mapToItem(count->parentItem(), QPointF(0, 0)).y()) < select->height(), 3000);
        shoot(QStringLiteral("multi-wide-en"));
        m_stage.window()->resize(560, 560);
        click(cellAt(1)); // the selected one again: deselected
        QTRY_VERIFY_WITH_TIMEOUT(controller.selection().selectedIds().isEmpty(), 3000);
        QVERIFY(!select->isEnabled());

        // Busy: taps are ignored and both buttons are disabled.
        click(cellAt(0));
        QTRY_COMPARE_WITH_TIMEOUT(controller.selectionCount(), 1, 3000);
        controller.setBusy(busy = true);
        QTRY_VERIFY_WITH_TIMEOUT(!select->isEnabled() && !clear->isEnabled(), 3000);
        QVERIFY(visibleItem(QStringLiteral("assetPickerSelectSpinner")));
        const int toldBefore = int(told.size());
        controller.tap(2);
        controller.clearSelection();
        controller.confirmSelection();
        QCOMPARE(controller.selection().selectedIds(), QStringList{first});
        QCOMPARE(told.size(), toldBefore);
        QVERIFY(confirmed.isEmpty());
        controller.setBusy(busy = false);
        QTRY_VERIFY_WITH_TIMEOUT(select->isEnabled(), 3000);

        // A search that no longer lists the selected asset keeps it, and Select returns it.
        const QString notCat = [&] {
            for (const QString &id : m_ids)
                if (!m_catIds.contains(id))
                    return id;
            return QString();
        }();
        controller.clearSelection();
        QTRY_COMPARE_WITH_TIMEOUT(controller.selectionCount(), 0, 3000);
        const int notCatIndex = int(idsOf(controller.visibleAssets()).indexOf(notCat));
        QVERIFY(notCatIndex >= 0);
        controller.tap(notCatIndex);
        QCOMPARE(controller.selection().selectedIds(), QStringList{notCat});
        controller.search(QStringLiteral("cat"));
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Content && controller.count() == m_catIds.size(), kWait);
        QVERIFY(!idsOf(controller.visibleAssets()).contains(notCat));
        QCOMPARE(count->property("text").toString(), QStringLiteral("1 selected"));
        click(select);
        QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 3000);
        QCOMPARE(idsOf(confirmed.first()), QStringList{notCat});
        QVERIFY(!confirmed.first().first().filename.isEmpty()); // the remembered copy, not a bare id

        click(clear);
        QTRY_COMPARE_WITH_TIMEOUT(controller.selectionCount(), 0, 3000);
        QVERIFY(told.last().isEmpty());
        m_stage.window()->resize(1100, 760);
    }

    // A failing load shows its error and the next load clears it; the host's empty message
    // replaces the default one.
    void errorsAndTheHostsEmptyMessage()
    {
        AssetPickerController::Options options;
        options.emptyMessage = QStringLiteral("Nothing to link");
        options.assetFilter = [](const Asset &) -> std::optional<bool> { return false; };
        AssetPickerController::Dependencies deps{.scope = m_scope.get()};
        deps.engine.searchLibrary = [](QString) -> QCoro::Task<QList<Asset>> {
            throw std::runtime_error("the index is gone");
            co_return {};
        };
        AssetPickerController controller(std::move(deps), options);
        QQuickItem *grid = m_stage.place("import Quonta.AssetPicker\nAssetPickerGrid { anchors.fill: parent }");
        QVERIFY(grid);
        // The grid goes before its controller, whatever the outcome.
        const auto dropGrid = qScopeGuard([grid] { delete grid; });
        grid->setProperty("controller", QVariant::fromValue(&controller));
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Empty, kWait);
        QQuickItem *empty = visibleItem(QStringLiteral("assetPickerEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->property("text").toString(), QStringLiteral("Nothing to link"));

        controller.search(QStringLiteral("cat"));
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Error, kWait);
        QQuickItem *error = visibleItem(QStringLiteral("assetPickerError"));
        QVERIFY(error);
        QVERIFY2(error->property("text").toString().startsWith(QStringLiteral("Error: ")), qPrintable(error->property("text").toString()));
        QVERIFY(error->property("text").toString().contains(QStringLiteral("the index is gone")));

        // The next load that succeeds takes the old failure's text away with it.
        controller.search(QString());
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Empty, kWait);
        QVERIFY2(!error->property("text").toString().contains(QStringLiteral("the index is gone")),
                 qPrintable(error->property("text").toString()));
    }

    // With search as you type, three quick keys run one search 300 ms after the last; Enter
    // runs a pending one at once.
    void searchAsYouTypeWaitsForTheLastKey()
    {
        AssetPickerController::Options options;
        options.searchAsYouType = true;
        AssetPickerController controller({.scope = m_scope.get()}, options);
        QQuickItem *grid = m_stage.place("import Quonta.AssetPicker\nAssetPickerGrid { anchors.fill: parent }");
        QVERIFY(grid);
        // The grid goes before its controller, whatever the outcome.
        const auto dropGrid = qScopeGuard([grid] { delete grid; });
        grid->setProperty("controller", QVariant::fromValue(&controller));
        QTRY_VERIFY_WITH_TIMEOUT(controller.body() == AssetPickerController::Body::Content, kWait);
        const quint64 loads = controller.source().generation();
        // Timed from before the last key is sent: the wait starts when it is handled, which on a
        // loaded machine may be well after the key is sent.
        QElapsedTimer sinceLastKey;
        typeAndEnter(QStringLiteral("ca"), false);
        sinceLastKey.start();
        QTest::keyClick(m_stage.window(), 't');
        // Three keys: no search yet, one pending.
        QCOMPARE(controller.source().generation(), loads);
        QVERIFY(searchTimer()->property("running").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(controller.source().generation(), loads + 1, 3000);
        QVERIFY(sinceLastKey.elapsed() >= 290);
        QVERIFY(!searchTimer()->property("running").toBool()); // nothing more to come
        QTRY_COMPARE_WITH_TIMEOUT(controller.count(), int(m_catIds.size()), kWait);

        QTest::keyClick(m_stage.window(), Qt::Key_Backspace);
        QVERIFY(searchTimer()->property("running").toBool());
        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        QCOMPARE(controller.source().generation(), loads + 2); // at once
        QVERIFY(!searchTimer()->property("running").toBool()); // and the pending one cancelled
    }
};

QTEST_MAIN(AssetPickerViewTest)
#include "asset_picker_view_test.moc"
