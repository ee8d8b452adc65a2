// The keyboard layer in a window: which intent a key becomes where the focus is, which action
// carries it out, and whether the key is consumed; text fields keep their editing keys, dialogs
// in the overlay never reach the global map, and a failing action is reported, not fatal.
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/shortcuts/key_layer.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/toast_messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Loads a QML window with named places, such as a plain item, a grid, a detail view, text fields
// and a dialog, and sends keys to whichever has the focus. Recording actions attached to some
// places show which one ran, and press counters on the focusable items show whether a key got
// through or was consumed before. The going-back action is judged by the filter history instead,
// which is rebuilt to a chosen index for each case. The window, actions and counters are made once
// and shared by the tests, so counts are compared with their values before a key.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)

namespace {

// An action of the test's own, for intents whose real actions belong to later views.
class RecordingAction : public ShortcutAction {
public:
    // The name becomes the object name, by which keys() recognises the handler. The parent is the
    // item the action is attached to, which decides where in the window it applies.
    RecordingAction(IntentType type, const QString &name, QObject *parent) : ShortcutAction(parent), m_type(type)
    {
        setObjectName(name);
    }
    IntentType intentType() const override { return m_type; }
    // Counts before it throws, so a failing call is still seen as having reached the action.
    void invoke(const Intent &) override
    {
        ++calls;
        if (!failure.isEmpty())
            throw AppException(failure);
    }
    int calls = 0;
    // When not empty, each invocation throws an AppException with this text. The actions are
    // shared between tests, so a test that sets it has to clear it again.
    QString failure;

private:
    IntentType m_type;
};

// Counts the key presses that reach an item, modifier keys pressed alone left out.
class PressCounter : public QObject {
public:
    using QObject::QObject;
    int presses = 0;
    // Returns false in each case, so it watches without taking the event and the item goes on to
    // handle the key itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // QTest's key clicks send Control and Shift as presses of their own. Counting them would
        // make one Ctrl+Shift+F look like three presses.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            break;
        default:
            ++presses;
        }
        return false;
    }
};

// Searches depth first through the visual children and returns the first match. The callers use
// the result without checking for null, so a name passed here has to exist in the harness.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

constexpr quint32 kNumLockNative = 0x10; // X11's Mod2, the Num Lock state

} // namespace

class KeyLayerTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    // Kept so that failingActionIsReported can listen to its signal.
    QuontaSnackBar *m_snackBar = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    // Holds the filter history of the current case and is replaced by each historyAt.
    std::unique_ptr<AppScope> m_scope;
    // The hash does not own the actions: each belongs to the item it was installed on and goes
    // away with the window.
    QHash<QString, RecordingAction *> m_actions;
    QHash<QString, PressCounter *> m_counters;

    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    void install(const QString &place, IntentType type, const QString &name)
    {
        m_actions.insert(name, new RecordingAction(type, name, item(place)));
    }

    // What the platform does for a key press: the shortcut override first, then the press.
    void press(int key, Qt::KeyboardModifiers modifiers, bool repeat, quint32 nativeModifiers, const QString &text)
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, 0, 0, nativeModifiers, text, repeat);
        // Clears the accepted flag, so the event counts as taken just when a receiver accepts it.
        override.ignore();
        QCoreApplication::sendEvent(m_window.get(), &override);
        // Built by hand because QTest's key clicks offer no way to set the native modifiers, which
        // carry the Num Lock bit, or to mark a press as a repeat. sendEvent returns after the
        // event has been handled, so results can be checked right after press().
        QKeyEvent down(QEvent::KeyPress, key, modifiers, 0, 0, nativeModifiers, text, repeat);
        QCoreApplication::sendEvent(m_window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, 0, 0, nativeModifiers, text, repeat);
        QCoreApplication::sendEvent(m_window.get(), &up);
    }

    // A history standing at `index` (entries pushed by navigation).
    void historyAt(int index)
    {
        m_scope = std::make_unique<AppScope>();
        CurrentFilterNotifier *filter = NavigationScope::of(*m_scope).filterProvider();
        // A new scope starts at index 0, and each change of filter adds one entry: showTrash leads
        // to 1, showFavorites to 2. Indices above 2 are not supported and fail the check at the
        // end.
        if (index >= 1)
            filter->showTrash();
        if (index >= 2)
            filter->showFavorites();
        // The window has to be given the new history each time, since its property would otherwise
        // still refer to that of the replaced scope.
        m_window->setProperty("history", QVariant::fromValue(NavigationScope::of(*m_scope).filterHistoryProvider()));
        QCOMPARE(NavigationScope::of(*m_scope).filterHistoryProvider()->currentIndex(), index);
    }

    int historyIndex() const { return NavigationScope::of(*m_scope).filterHistoryProvider()->currentIndex(); }

private slots:
    void initTestCase()
    {
        m_snackBar = new QuontaSnackBar({}, this);
        ToastMessages::provide(m_engine, m_snackBar);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(KEY_LAYER_HARNESS)));
        // The cast gives null both when creation failed and when the root object is not a window;
        // the check that follows then prints the component's errors.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_window->show();
        m_window->requestActivate();
        // The tests set and check keyboard focus, so the window has to be active before the first
        // of them runs.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        install("grid", ::intentType<DeleteSelectionIntent>(), "gridDelete");
        install("grid", ::intentType<PasteTextIntent>(), "gridPaste");
        // Beside the field only: the grid itself has no action for its arrows.
        install("gridField", ::intentType<GridNavigateUpIntent>(), "gridFieldUp");
        install("detail", ::intentType<PlayPauseIntent>(), "detailPlayPause");
        install("detail", ::intentType<PreviousAssetIntent>(), "detailPrevious");
        // Counters go on the items that take the focus, not on "grid" or "detail" themselves,
        // because a key is delivered to the focused item first.
        for (const char *place : {"plain", "dialog", "gridItem", "gridField", "detailItem", "detailField"}) {
            auto *counter = new PressCounter(this);
            item(place)->installEventFilter(counter);
            m_counters.insert(place, counter);
        }
    }

    void cleanupTestCase()
    {
        // The window goes before the scope, because its history property refers to an object the
        // scope provides. The members' own destruction would take them in the opposite order.
        m_window.reset();
        m_scope.reset();
    }

    void keys()
    {
        struct Row {
            const char *name;
            const char *place;
            int key;
            Qt::KeyboardModifiers modifiers;
            bool repeat;
            quint32 native;
            int historyBefore;
            // Expected:
            QString intent;   // empty: no intent
            QString handler;  // the action's class or name; empty: none
            bool consumed;
            int historyAfter;
            QString fieldText = {}; // the focused field's text afterwards, when a field has the focus
            // -1 means that the case has no field to check, and the text and cursor are then left
            // alone.
            int fieldCursor = -1;
            // The character the key produces. A field inserts this text, not the key code, so the
            // Space cases have to supply " ".
            QString text = {};
        };
        const auto none = Qt::NoModifier;
        const auto ctrl = Qt::ControlModifier;
        // Three outcomes are told apart. Ctrl+Shift+F has no intent at all. Ctrl+F has an intent,
        // but no action is found for it, so the key passes on to the item. Escape has both and is
        // consumed, even at the first entry, where there is nothing to go back to. In a text field
        // the editing keys give no intent, although the same keys do on the grid or detail view
        // around it.
        const std::vector<Row> rows = {
            {"Escape at the first entry is consumed and does nothing", "plain", Qt::Key_Escape, none, false, 0, 0, "GoBackIntent",
             "GoBackAction", true, 0},
            {"Escape goes back", "plain", Qt::Key_Escape, none, false, 0, 2, "GoBackIntent", "GoBackAction", true, 1},
            {"Ctrl+Shift+F matches nothing", "plain", Qt::Key_F, ctrl | Qt::ShiftModifier, false, 0, 1, "", "", false, 1},
            {"Ctrl+F without a search target passes", "plain", Qt::Key_F, ctrl, false, 0, 1, "GlobalSearchIntent", "", false, 1},
            {"Ctrl+Shift+P without a palette passes", "plain", Qt::Key_P, ctrl | Qt::ShiftModifier, false, 0, 1,
             "OpenSettingsIntent(commandPalette)", "", false, 1},
            {"Ctrl+Comma asks for the settings", "plain", Qt::Key_Comma, ctrl, false, 0, 1, "OpenSettingsIntent(settings)", "",
             false, 1},
            {"Num Lock and the keypad change nothing", "plain", Qt::Key_Escape, Qt::KeypadModifier, false, kNumLockNative, 1,
             "GoBackIntent", "GoBackAction", true, 0},
            {"a held key repeats", "plain", Qt::Key_Escape, none, true, 0, 1, "GoBackIntent", "GoBackAction", true, 0},
            {"a dialog in the overlay does not reach the global map", "dialog", Qt::Key_Escape, none, false, 0, 1, "", "", false, 1},
            {"Ctrl+Shift+P in a dialog (the open palette) opens nothing", "dialog", Qt::Key_P, ctrl | Qt::ShiftModifier, false, 0, 1,
             "", "", false, 1},
            {"Delete in the grid", "gridItem", Qt::Key_Delete, none, false, 0, 0, "DeleteSelectionIntent", "gridDelete", true, 0},
            {"Ctrl+V on the grid", "gridItem", Qt::Key_V, ctrl, false, 0, 0, "PasteTextIntent", "gridPaste", true, 0},
            {"arrows in the grid pass", "gridItem", Qt::Key_Up, none, false, 0, 0, "GridNavigateUpIntent", "", false, 0},
            {"Escape in the grid goes back through the global map", "gridItem", Qt::Key_Escape, none, false, 0, 1, "GoBackIntent",
             "GoBackAction", true, 0},
            {"Ctrl+V in a field in the grid pastes text", "gridField", Qt::Key_V, ctrl, false, 0, 0, "", "", false, 0, "abcxyz", 6},
            {"Up in a field in the grid stays with the field", "gridField", Qt::Key_Up, none, false, 0, 0, "", "", false, 0, "abc", 3},
            {"Return in a field in the grid submits the field", "gridField", Qt::Key_Return, none, false, 0, 0, "", "", false, 0, "abc", 3},
            {"Backspace in a field edits", "detailField", Qt::Key_Backspace, none, false, 0, 1, "", "", false, 1, "ab", 2},
            {"Space in a field types", "detailField", Qt::Key_Space, none, false, 0, 0, "", "", false, 0, "abc ", 4, " "},
            {"Left in a field moves the cursor", "detailField", Qt::Key_Left, none, false, 0, 0, "", "", false, 0, "abc", 2},
            {"Backspace in the detail view goes back", "detailItem", Qt::Key_Backspace, none, false, 0, 1, "GoBackIntent",
             "GoBackAction", true, 0},
            {"Space in the detail view", "detailItem", Qt::Key_Space, none, false, 0, 0, "PlayPauseIntent", "detailPlayPause", true, 0,
             {}, -1, " "},
            {"Shift+Left in the detail view has no action yet", "detailItem", Qt::Key_Left, Qt::ShiftModifier, false, 0, 0,
             "SeekBackwardIntent", "", false, 0},
        };
        // Lets a paste into a field be recognised: "abc" with the cursor at 3 becomes "abcxyz"
        // with the cursor at 6.
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        for (const Row &row : rows) {
            const QString name = QLatin1String(row.name);
            // Each case starts from its own history, so an Escape in one does not move the
            // starting point of the next.
            historyAt(row.historyBefore);
            QQuickItem *focus = item(row.place);
            // The type is matched by its class name and set through properties. Text and cursor
            // are reset each time, because earlier cases may have edited the same field.
            if (auto *field = qobject_cast<QQuickItem *>(focus); field && field->inherits("QQuickTextInput")) {
                field->setProperty("text", QStringLiteral("abc"));
                field->setProperty("cursorPosition", 3);
            }
            focus->forceActiveFocus();
            QVERIFY2(m_window->activeFocusItem() == focus, qPrintable(name));

            const QKeyEvent probe(QEvent::KeyPress, row.key, row.modifiers, 0, 0, row.native, row.text, row.repeat);
            // Resolving must not carry the action out. If it did, Escape from index 2 would step
            // back here and again in press(), ending at 0 instead of the expected 1.
            const KeyLayerFilter::Resolution resolved = KeyLayerFilter::resolve(m_window.get(), probe);
            const QString intent = resolved.intent ? intentName(*resolved.intent) : QString();
            // The test's own actions have an object name; the real ones are recognised by their
            // class name, such as GoBackAction.
            const QString handler = !resolved.action ? QString()
                                    : resolved.action->objectName().isEmpty() ? QLatin1String(resolved.action->metaObject()->className())
                                                                              : resolved.action->objectName();
            QVERIFY2(intent == row.intent, qPrintable(name + QStringLiteral(": intent ") + intent));
            QVERIFY2(handler == row.handler, qPrintable(name + QStringLiteral(": handler ") + handler));

            const int pressesBefore = m_counters[row.place]->presses;
            // The counts grow from case to case, so just the difference made by this press is
            // meaningful.
            QHash<QString, int> callsBefore;
            for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
                callsBefore.insert(it.key(), it.value()->calls);
            press(row.key, row.modifiers, row.repeat, row.native, row.text);
            // The counter sits on the focused item, so an unchanged count means the key was taken
            // before it got there. Delete in the grid leaves it as it was, while Up in the grid
            // adds one.
            const bool consumed = m_counters[row.place]->presses == pressesBefore;
            QVERIFY2(consumed == row.consumed, qPrintable(name + QStringLiteral(": consumed %1").arg(consumed)));
            QVERIFY2(historyIndex() == row.historyAfter, qPrintable(name + QStringLiteral(": history at %1").arg(historyIndex())));
            // Besides the expected handler's single call, this checks that no other recording
            // action ran. GoBackAction is not among them; its effect shows in the history index
            // above.
            for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
                QVERIFY2(it.value()->calls == callsBefore[it.key()] + (it.key() == row.handler ? 1 : 0),
                         qPrintable(name + QStringLiteral(": calls of ") + it.key()));
            if (row.fieldCursor >= 0) {
                QCOMPARE(focus->property("text").toString(), row.fieldText);
                QCOMPARE(focus->property("cursorPosition").toInt(), row.fieldCursor);
            }
        }
    }

    // Through the platform's own path (QTest's key clicks), the same decisions hold.
    void platformKeyPath()
    {
        historyAt(2);
        item("plain")->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(historyIndex(), 1);
        const int presses = m_counters["plain"]->presses;
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Just one more press, since the counter skips the separate presses of Control and Shift.
        QCOMPARE(m_counters["plain"]->presses, presses + 1);
        item("gridField")->setProperty("text", QStringLiteral("abc"));
        item("gridField")->forceActiveFocus();
        item("gridField")->setProperty("cursorPosition", 3);
        // Backspace goes back in the detail view, but here the field has the focus, so it must
        // delete the "c" instead.
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(item("gridField")->property("text").toString(), QStringLiteral("ab"));
    }

    void failingActionIsReported()
    {
        historyAt(0);
        RecordingAction *failing = m_actions["gridDelete"];
        failing->failure = QStringLiteral("the disk is gone");
        QSignalSpy shown(m_snackBar, &QuontaSnackBar::shown);
        item("gridItem")->forceActiveFocus();
        const int presses = m_counters["gridItem"]->presses;
        // Must be announced before the key is pressed. It also makes the warning mandatory: QTest
        // fails the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "[Commands] DeleteSelectionIntent failed: the disk is gone");
        press(Qt::Key_Delete, Qt::NoModifier, false, 0, QString());
        // Cleared before the checks, because a failed check returns at once and would leave the
        // shared action throwing.
        failing->failure.clear();
        QCOMPARE(failing->calls > 0, true);
        QCOMPARE(m_counters["gridItem"]->presses, presses); // consumed all the same
        QCOMPARE(shown.count(), 1);
        // The first argument of the first signal is the text shown to the user, with the
        // exception's message at its end.
        QCOMPARE(shown.first().first().toString(), QStringLiteral("The shortcut failed: the disk is gone"));
        // The window goes on: the next key works.
        press(Qt::Key_Delete, Qt::NoModifier, false, 0, QString());
        // Still one message in all: the second press ran without an error and added none.
        QCOMPARE(shown.count(), 1);
    }
};

// The window and the clipboard need a GUI application, so the variant without one would not do
// here.
QTEST_MAIN(KeyLayerTest)
#include "key_layer_test.moc"
