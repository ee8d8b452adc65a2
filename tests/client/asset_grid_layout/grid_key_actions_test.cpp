// The grid's key actions over calls the test records: Delete outside and inside the Trash (where
// Cancel keeps everything), failures, select all over a partly loaded result, Enter on the
// anchor, Escape clearing then going back; and the same handlers reached through the real key
// layer from key presses in a window.
#include "features/asset_grid/layout/grid_key_actions.h"

#include "core/shortcuts/key_layer.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include "bridge/wait_for.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// The attached key layer is found through the module's type registration.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)

namespace {

// Fills in the id and leaves the other fields at their defaults, which is enough because the
// recorded calls name assets by id.
Asset asset(const QString &id)
{
    Asset a;
    a.id = id;
    return a;
}

// The grid, details panel and history as plain values; every call is recorded.
struct Grid {
    // Read through the lambdas at the moment a handler asks, so a test may change this state after
    // actions() and the next key sees it.
    GridKeyActions::Selection selection;
    bool editingText = false;
    bool trash = false;
    // No value means that there is no list at all, which is not the same as an empty list.
    std::optional<QList<Asset>> loaded = QList<Asset>{asset("a"), asset("b"), asset("c")};
    std::optional<QString> detailsAsset;
    int history = 0;
    bool confirmAnswer = false;
    // An empty string lets the delete succeed; other text becomes the message of the AppException
    // thrown by either delete call.
    QString deleteFailure;
    QString fetchFailure;
    QStringList allIds;

    QStringList calls;
    QStringList toasts;

    // Builds the real handlers over this object. The lambdas capture this, so the Grid must stay
    // at its address and outlive the result; the tests declare the Grid first, so it is destroyed
    // last.
    std::unique_ptr<GridKeyActions> actions()
    {
        // Captures nothing, so the coroutine lambdas can each hold a copy. Called inside a
        // coroutine, its throw is kept in the task and reaches the handler when it awaits that
        // task, not when it makes the call.
        auto failIf = [](const QString &failure) {
            if (!failure.isEmpty())
                throw AppException(failure);
        };
        return std::make_unique<GridKeyActions>(GridKeyActions::Dependencies{
            .isEditingText = [this] { return editingText; },
            .selection = [this] { return selection; },
            .isTrashView = [this] { return trash; },
            .loadedAssets = [this] { return loaded; },
            .allAssetIdsForSelection = [this, failIf]() -> QCoro::Task<QStringList> {
                failIf(fetchFailure);
                co_return QStringList(allIds); // a copy: GCC 12 would move the member out
            },
            .selectAll = [this](const QStringList &ids) { calls << QStringLiteral("selectAll:%1").arg(ids.join(',')); },
            .deselectAll = [this] { calls << QStringLiteral("deselectAll"); selection = {}; },
            .selectedAssetId = [this] { return detailsAsset; },
            .selectAsset = [this](const Asset &a) { calls << QStringLiteral("details:") + a.id; detailsAsset = a.id; },
            .clearSelectedAsset = [this] { calls << QStringLiteral("clearDetails"); },
            .historyIndex = [this] { return history; },
            .goBack = [this] { calls << QStringLiteral("goBack"); },
            .confirmPermanentDelete = [this](int count) -> QCoro::Task<bool> {
                // Recorded before the answer is given, so a cancelled question still leaves its
                // trace.
                calls << QStringLiteral("confirm:%1").arg(count);
                co_return confirmAnswer;
            },
            .permanentlyDelete = [this, failIf](QStringList ids) -> QCoro::Task<void> {
                // Recorded before the failure is raised, so a failed delete appears in calls as
                // well. The prefix tells which way was taken: "erase:" for the permanent delete,
                // "trash:" for the ordinary one.
                calls << QStringLiteral("erase:") + ids.join(',');
                failIf(deleteFailure);
                co_return;
            },
            .deleteAssetsWithContext = [this, failIf](QStringList ids) -> QCoro::Task<void> {
                calls << QStringLiteral("trash:") + ids.join(',');
                failIf(deleteFailure);
                co_return;
            },
            .pasteImport = [this] { calls << QStringLiteral("paste"); },
            .showToast = [this](const QString &m) { toasts << m; },
        });
    }
};

} // namespace

// Each test builds its own Grid, so no recorded call or selection passes from one to the next. The
// fake tasks finish without suspending, which lets a test check the calls right after a handler
// returns.
class GridKeyActionsTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;

private slots:
    void initTestCase()
    {
        // Importing the module registers the attached key layer.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.Shortcuts\nItem {}", QUrl());
        std::unique_ptr<QObject> probe(component.create());
        // A failure here makes Qt Test skip the remaining tests, and the component's error string
        // says why the import did not work.
        QVERIFY2(probe, qPrintable(component.errorString()));
    }

    void deleteOutsideTheTrash()
    {
        Grid g;
        auto actions = g.actions();
        // The ids are in neither grid order nor anchor-first order, so the expected "trash:c,a"
        // shows that the selection's own order is passed on.
        g.selection = {{QStringLiteral("c"), QStringLiteral("a")}, QStringLiteral("a"), false};
        g.editingText = true; // the key edits the text
        actions->handleDelete();
        QVERIFY(g.calls.isEmpty());
        g.editingText = false;
        actions->handleDelete();
        // The removal comes before the clearing. That order is what lets a failed delete leave the
        // selection in place.
        QCOMPARE(g.calls, (QStringList{"trash:c,a", "deselectAll", "clearDetails"}));

        // Only a folder card selected: nothing to remove, the selection still goes.
        g.calls.clear();
        // No asset ids and no anchor, only the folder flag. The delete call must be left out
        // altogether rather than made with an empty list.
        g.selection = {{}, std::nullopt, true};
        actions->handleDelete();
        QCOMPARE(g.calls, (QStringList{"deselectAll", "clearDetails"}));
        g.calls.clear();
        // The selection is empty here because the recorded deselectAll of the previous key reset
        // it.
        actions->handleDelete(); // nothing selected: nothing at all
        QVERIFY(g.calls.isEmpty());
    }

    void deleteInTheTrashAsksFirst()
    {
        Grid g;
        auto actions = g.actions();
        g.trash = true;
        g.selection = {{QStringLiteral("a"), QStringLiteral("b")}, std::nullopt, false};
        // confirmAnswer is still false, so the question is asked with the count of 2 and the
        // handler stops there.
        actions->handleDelete(); // Cancel, or the dialog dismissed
        QCOMPARE(g.calls, QStringList{"confirm:2"});
        QCOMPARE(g.selection.assetIds.size(), 2);

        g.calls.clear();
        g.confirmAnswer = true;
        actions->handleDelete();
        QCOMPARE(g.calls, (QStringList{"confirm:2", "erase:a,b", "deselectAll", "clearDetails"}));
    }

    // Runs the real confirmBatchPermanentDelete, which the Grid replaces with a recorded answer in
    // the other tests.
    void theTrashQuestionInBothLanguages()
    {
        struct Case {
            std::shared_ptr<AppLocalizations> texts;
            // What the dialog gives back; an invalid QVariant stands for a dialog closed without a
            // choice and must count as a refusal.
            QVariant answer;
            bool confirmed;
            QString title, message, confirm, cancel;
        };
        const Case cases[] = {
            {std::make_shared<AppLocalizationsEn>(), QVariant(true), true, "Permanently Delete",
             "This will permanently remove 3 assets and delete managed files. This cannot be undone.", "Delete Forever", "Cancel"},
            {std::make_shared<AppLocalizationsFr>(), QVariant(false), false, "Supprimer définitivement",
             "Cela supprimera définitivement 3 ressources et supprimera les fichiers gérés. Cette action est irréversible.",
             "Supprimer définitivement", "Annuler"},
            // Dismissed without a choice.
            {std::make_shared<AppLocalizationsEn>(), QVariant(), false, "Permanently Delete",
             "This will permanently remove 3 assets and delete managed files. This cannot be undone.", "Delete Forever", "Cancel"},
        };
        for (const Case &c : cases) {
            QVariantMap asked;
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) {
                                    asked = properties;
                                    // The dialog type is stored among its properties, so one map
                                    // holds everything the checks below look at.
                                    asked.insert(QStringLiteral("type"), type);
                                    return std::optional<QVariant>(c.answer);
                                }});
            // The responder answers in place of a user, and waitFor turns the task into its bool.
            // The count of 3 must come back inside the message text.
            QCOMPARE(quonta::waitFor(confirmBatchPermanentDelete(&dialogs, *c.texts, 3)), c.confirmed);
            QCOMPARE(asked.value("type").toString(), QStringLiteral("GlassConfirmationDialog"));
            QCOMPARE(asked.value("title").toString(), c.title);
            QCOMPARE(asked.value("message").toString(), c.message);
            QCOMPARE(asked.value("confirmLabel").toString(), c.confirm);
            QCOMPARE(asked.value("cancelLabel").toString(), c.cancel);
            QVERIFY(asked.value("isDestructive").toBool());
            QCOMPARE(asked.value("preferredWidth").toInt(), 430);
        }
        // With no dialog host the question cannot be asked, so the answer must be no. The
        // temporary texts live until the end of the full expression, hence for the whole wait.
        QVERIFY(!quonta::waitFor(confirmBatchPermanentDelete(nullptr, AppLocalizationsEn(), 3)));
    }

    void aFailedDeleteKeepsTheSelectionAndSaysSo()
    {
        for (bool trash : {false, true}) {
            Grid g;
            auto actions = g.actions();
            g.trash = trash;
            // Needed for the Trash round: without a yes the handler would stop at the question and
            // the failing erase would not be reached.
            g.confirmAnswer = true;
            g.deleteFailure = QStringLiteral("disk full");
            g.selection = {{QStringLiteral("a")}, std::nullopt, false};
            actions->handleDelete();
            // The toast is a fixed sentence; the exception's own text, "disk full", is not shown.
            QCOMPARE(g.toasts, QStringList{"Couldn't delete selected assets. Please try again."});
            // calls is not empty at this point: it holds "trash:a" in the first round, "confirm:1"
            // and "erase:a" in the second. Only the clearing must be missing.
            QVERIFY(!g.calls.contains("deselectAll"));
            QCOMPARE(g.selection.assetIds, QStringList{"a"});
        }
    }

    void selectAllTakesTheWholeResult()
    {
        Grid g;
        auto actions = g.actions();
        // Far more ids than the three loaded assets, so a handler that took just the loaded ones
        // would be noticed.
        for (int i = 0; i < 5000; ++i)
            g.allIds << QString::number(i);
        actions->handleSelectAll();
        QCOMPARE(g.calls.size(), 1);
        // The ids are joined with commas, so 5000 of them give 4999 commas.
        QCOMPARE(g.calls[0].count(','), 4999);

        // Fetching fails, or finds nothing: the loaded assets; no list at all: nothing.
        g.calls.clear();
        // allIds still holds its 5000 entries, so only the failed fetch can explain the fallback
        // to a, b and c.
        g.fetchFailure = QStringLiteral("offline");
        actions->handleSelectAll();
        QCOMPARE(g.calls, QStringList{"selectAll:a,b,c"});
        g.calls.clear();
        g.fetchFailure.clear();
        g.allIds.clear();
        g.loaded.reset();
        actions->handleSelectAll();
        QVERIFY(g.calls.isEmpty());
    }

    void enterShowsTheAnchorInTheDetails()
    {
        struct Case {
            GridKeyActions::Selection selection;
            std::optional<QString> details;
            QStringList calls;
        };
        // In the first row the anchor b wins over a, the first selected, and b is among the loaded
        // a, b and c, hence "details:b". In the row with z the id has no loaded asset behind it,
        // and selectAsset takes a whole Asset, so nothing is called.
        const Case cases[] = {
            {{{"a", "b"}, QStringLiteral("b"), false}, std::nullopt, {"details:b"}},
            {{{"c", "b"}, std::nullopt, false}, std::nullopt, {"details:c"}}, // no anchor: the first selected
            {{{"a", "b"}, QStringLiteral("b"), false}, QStringLiteral("b"), {}}, // already shown
            {{{"z"}, QStringLiteral("z"), false}, std::nullopt, {}},            // outside the loaded window
            {{{}, std::nullopt, true}, std::nullopt, {}},                       // only a folder card
            {{}, std::nullopt, {}},
        };
        for (const Case &c : cases) {
            Grid g;
            auto actions = g.actions();
            g.selection = c.selection;
            g.detailsAsset = c.details;
            actions->handleOpenSelection();
            QCOMPARE(g.calls, c.calls);
        }
    }

    void escapeClearsTheSelectionThenGoesBack()
    {
        Grid g;
        auto actions = g.actions();
        // There is a page to go back to from the start, so the first Escape shows that clearing
        // the selection takes precedence.
        g.history = 1;
        g.selection = {{QStringLiteral("a")}, QStringLiteral("a"), false};
        actions->handleGoBack();
        QCOMPARE(g.calls, (QStringList{"deselectAll", "clearDetails"}));
        actions->handleGoBack();
        QCOMPARE(g.calls.last(), QStringLiteral("goBack"));
        g.calls.clear();
        // Index 0 has nothing before it, so with no selection left Escape does nothing.
        g.history = 0;
        actions->handleGoBack();
        QVERIFY(g.calls.isEmpty());
    }

    void keysReachTheHandlersThroughTheKeyLayer()
    {
        Grid g;
        g.selection = {{QStringLiteral("b")}, QStringLiteral("b"), false};
        g.allIds = {QStringLiteral("a"), QStringLiteral("b")};
        g.history = 1;
        QQuickWindow window;
        window.resize(200, 200);
        // The application-wide map above the grid, as the routed shell has it.
        auto *content = new QQuickItem(window.contentItem());
        content->setFlag(QQuickItem::ItemIsFocusScope);
        KeyLayer::of(content, true)->setShortcutMap(AppShortcuts::globalDefaults());
        auto *grid = new QQuickItem(content);
        grid->setFlag(QQuickItem::ItemIsFocusScope);
        KeyLayer::of(grid, true)->setShortcutMap(AppShortcuts::gridDefaults());
        // Has no key layer of its own: a key it does not accept goes up to its parent, first the
        // grid, then the content.
        auto *cell = new QQuickItem(grid);
        // Declared after the window, so the handlers are destroyed before the items they are
        // installed on.
        auto actions = g.actions();
        actions->installOn(grid);
        window.show();
        content->forceActiveFocus();
        grid->forceActiveFocus();
        cell->forceActiveFocus();
        // The window hands keys to its active focus item, and showing it may take effect later, so
        // the presses wait for the cell to have the focus.
        QTRY_COMPARE_WITH_TIMEOUT(window.activeFocusItem(), cell, 2000);

        // Sends the three events of one keystroke in the order the platform does: override, press,
        // release. sendEvent is synchronous, so the handlers have run when it returns.
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
            // Events start out accepted; ignoring this one first means that only a receiver that
            // wants the key marks it accepted.
            override.ignore();
            QCoreApplication::sendEvent(&window, &override);
            QKeyEvent down(QEvent::KeyPress, key, modifiers);
            QCoreApplication::sendEvent(&window, &down);
            const bool consumed = down.isAccepted();
            QKeyEvent up(QEvent::KeyRelease, key, modifiers);
            QCoreApplication::sendEvent(&window, &up);
            return consumed;
        };
        press(Qt::Key_Return);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_A, Qt::MetaModifier);
        press(Qt::Key_V, Qt::ControlModifier);
        // The recorded selectAll leaves the Grid's selection alone, so Delete still acts on b
        // only, and its deselectAll is what lets the next Escape go back.
        press(Qt::Key_Delete);
        press(Qt::Key_Escape); // the selection is gone: back
        QCOMPARE(g.calls, (QStringList{"details:b", "selectAll:a,b", "selectAll:a,b", "paste", "trash:b", "deselectAll",
                                       "clearDetails", "goBack"}));
        // Arrows are mapped but answered by nothing: they move on untouched.
        g.calls.clear();
        press(Qt::Key_Down);
        // Shift added to Ctrl+A must not count as select all.
        press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(g.calls.isEmpty());
    }
};

QTEST_MAIN(GridKeyActionsTest)
#include "grid_key_actions_test.moc"
