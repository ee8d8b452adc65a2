// The kit's inspector field: its value rules and layout choice as tables, then in a window under
// a grid's key map: Delete and Ctrl+A act on the field's text and never reach the grid's
// actions, a single arrow press moves nothing outside, a read-only field copies but never edits,
// and only the user's edits go out.
#include "core/shortcuts/key_layer.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"
#include "widgets/inspector_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Checks the field at two levels: table-driven slots ask InspectorFieldRule directly, with no
// window, and one last slot drives a real InspectorField inside a focus scope that carries the
// grid's default key map. There press() sends the keystrokes, RecordingAction objects parented to
// the grid count the intents that get past the field, and properties of the harness window count
// edits and outside arrows. That slot is one running scenario: text, caret, selection, clipboard
// and counters carry over from step to step, so moving a step changes the values expected after
// it.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// Takes the place of a real grid action: it reports the intent type it was built with and counts
// calls instead of doing anything.
class RecordingAction : public ShortcutAction {
public:
    RecordingAction(IntentType type, QObject *parent) : ShortcutAction(parent), m_type(type) {}
    IntentType intentType() const override { return m_type; }
    void invoke(const Intent &) override { ++calls; }
    // Read directly by the test. A count that stays put after a key press means the key did not
    // get through to the grid.
    int calls = 0;

private:
    IntentType m_type;
};

// A grid with its key map, its delete, select-all and paste actions, and an item above the field
// that counts the arrow presses reaching it.
constexpr auto kHarness = R"(
import QtQuick
import Quonta.Shortcuts
import Quonta.Widgets
Window {
    width: 400; height: 300
    property int arrowsOutside: 0
    property int edits: 0
    property string lastEdit
    FocusScope {
        objectName: "grid"
        anchors.fill: parent
        focus: true
        KeyLayer.shortcuts: AppShortcuts.gridDefaults
        Item {
            anchors.fill: parent
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    arrowsOutside++
                    event.accepted = true
                }
            }
            InspectorField {
                objectName: "field"
                width: 300
                label: "Title"
                value: "Harbour"
                maxLines: 1
                inputName: "fieldInput"
                onEdited: (text) => { edits++; lastEdit = text }
            }
        }
    }
}
)";

// Depth-first search over visual children, the root included; the first match wins and null means
// no match. It follows childItems() because an item's visual parent can differ from its QObject
// parent. The root is dereferenced at once, so it must not be null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

// The rule slots touch neither member; the engine and the window UI serve the window slot alone.
class InspectorFieldTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    WindowUi m_ui{WindowUi::Dependencies{}};

    // Plays one keystroke as Qt does: an override that offers the key to the focus item ahead of
    // shortcuts, then press and release. The press follows whether or not the override was
    // accepted. sendEvent is synchronous, so results can be read right after the call. The events
    // carry no text, so this suits editing keys and shortcuts, not typing letters.
    void press(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, QString(), repeat);
        // Events start out accepted; clearing the flag lets an accepted override mean that a
        // receiver claimed the key.
        override.ignore();
        QCoreApplication::sendEvent(window, &override);
        QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window, &up);
    }

private slots:
    void valueRules_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("shown");
        // The owner's value did not move, so half-typed text has to survive.
        QTest::newRow("unchanged value keeps what was typed") << "Harbour" << "Harbour" << "Harbou" << "Harbou";
        QTest::newRow("a new value replaces the text") << "Harbour" << "Bridge" << "Harbou" << "Bridge";
        QTest::newRow("a commit echoed back leaves the text") << "Harbour" << "Harbou" << "Harbou" << "Harbou";
    }
    void valueRules()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, buffer);
        QFETCH(QString, shown);
        // An empty result means "leave the text alone", which value_or turns into the text still
        // on screen. In the second row the value goes from "Harbour" to "Bridge", so "Bridge" wins
        // over the typed "Harbou".
        QCOMPARE(InspectorFieldRule::replacementText(previous, next, buffer).value_or(buffer), shown);
    }

    // An empty optional means no limit. The single-line layout needs exactly one line and no
    // height cap: 1 with a cap of 80 is already multiline.
    void layout_data()
    {
        // Test data is matched by exact type, so the rows stream whole optionals rather than a
        // bare 1 or 80.
        QTest::addColumn<std::optional<int>>("maxLines");
        QTest::addColumn<std::optional<double>>("maxHeight");
        QTest::addColumn<bool>("multiline");
        QTest::newRow("one line") << std::optional<int>(1) << std::optional<double>() << false;
        QTest::newRow("one line with a height cap") << std::optional<int>(1) << std::optional<double>(80) << true;
        QTest::newRow("no limit") << std::optional<int>() << std::optional<double>() << true;
        QTest::newRow("three lines") << std::optional<int>(3) << std::optional<double>() << true;
    }
    void layout()
    {
        QFETCH(std::optional<int>, maxLines);
        QFETCH(std::optional<double>, maxHeight);
        QFETCH(bool, multiline);
        QCOMPARE(InspectorFieldRule::usesMultilineLayout(maxLines, maxHeight), multiline);
    }

    // The modifiers have to match exactly: plain Delete is claimed but Ctrl+Delete is not, Ctrl+A
    // is but Ctrl+Shift+A is not.
    void claimedKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("claimed");
        // NoModifier alone is an enum value; the column holds the flags type, hence the wrapping
        // here and in the single-modifier rows.
        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << true;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Meta+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::MetaModifier) << true;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Meta+Shift+Z") << int(Qt::Key_Z) << (Qt::MetaModifier | Qt::ShiftModifier) << true;
        // Redo differs by modifier: Y goes with Ctrl, Shift+Z with Meta.
        QTest::newRow("Meta+Y is not redo") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false;
    }
    void claimedKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, claimed);
        QCOMPARE(InspectorFieldRule::claimsKey(key, modifiers), claimed);
    }

    // The text runs through "Harbour", "Harbou", "arbou", "Quay" and "Bridge"; each check relies
    // on the step before it.
    void keysActOnTheFieldNotTheGrid()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/inspector_field_harness.qml")));
        // Creating from a component that is still loading would give null.
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The caller owns what create() returns. The window dies at the end of the slot, before
        // the engine and UI members.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        // Items get active focus only in an active window, and the key checks depend on it.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QQuickItem *grid = findItem(window->contentItem(), QStringLiteral("grid"));
        QQuickItem *field = findItem(window->contentItem(), QStringLiteral("field"));
        QQuickItem *input = findItem(window->contentItem(), QStringLiteral("fieldInput"));
        QVERIFY(grid && field && input);
        auto *gridDelete = new RecordingAction(::intentType<DeleteSelectionIntent>(), grid);
        auto *gridSelectAll = new RecordingAction(::intentType<SelectAllIntent>(), grid);
        auto *gridPaste = new RecordingAction(::intentType<PasteTextIntent>(), grid);
        // Outside the field the grid's keys reach its actions.
        press(window.get(), Qt::Key_Delete);
        // Shows that the recorder is reachable, so a count still at 1 later means the field kept
        // the key.
        QCOMPARE(gridDelete->calls, 1);

        input->forceActiveFocus();
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), QStringLiteral("Harbour"));
        // The caret at the end: Delete removes nothing, Backspace one character.
        QMetaObject::invokeMethod(input, "deselect");
        // Seven is the length of "Harbour", so Backspace takes the final "r".
        input->setProperty("cursorPosition", 7);
        press(window.get(), Qt::Key_Backspace);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Harbou"));
        // At the start Delete has a character ahead of it and takes the "H".
        input->setProperty("cursorPosition", 0);
        press(window.get(), Qt::Key_Delete);
        QCOMPARE(input->property("text").toString(), QStringLiteral("arbou"));
        QCOMPARE(gridDelete->calls, 1);
        QCOMPARE(window->property("lastEdit").toString(), QStringLiteral("arbou"));

        press(window.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(input->property("selectedText").toString(), QStringLiteral("arbou"));
        // Dropped so that the Meta+A check cannot pass on the selection Ctrl+A left.
        QMetaObject::invokeMethod(input, "deselect");
        press(window.get(), Qt::Key_A, Qt::MetaModifier);
        QCOMPARE(input->property("selectedText").toString(), QStringLiteral("arbou"));
        QCOMPARE(gridSelectAll->calls, 0);
        // The text is still selected from Meta+A, so the paste replaces "arbou" instead of adding
        // to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("Quay"));
        press(window.get(), Qt::Key_V, Qt::MetaModifier);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Quay"));
        QCOMPARE(gridPaste->calls, 0);

        // A single arrow press at the text's edge stops at the field; a held one's repeats go on.
        input->setProperty("cursorPosition", 4);
        // Four is the end of "Quay", so Right has nowhere to go, nor has Up in a single line.
        press(window.get(), Qt::Key_Right);
        press(window.get(), Qt::Key_Up);
        QCOMPARE(window->property("arrowsOutside").toInt(), 0);
        press(window.get(), Qt::Key_Right, Qt::NoModifier, true);
        QCOMPARE(window->property("arrowsOutside").toInt(), 1);

        // A new value from the owner replaces the text without counting as an edit.
        const int edits = window->property("edits").toInt();
        field->setProperty("value", QStringLiteral("Bridge"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("Bridge"));
        QCOMPARE(window->property("edits").toInt(), edits);

        // Read-only: the text can be selected and copied, never changed, and no edit goes out.
        field->setProperty("readOnly", true);
        press(window.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(input->property("selectedText").toString(), QStringLiteral("Bridge"));
        QVERIFY(input->hasActiveFocus());
        // The clipboard still held "Quay", so finding "Bridge" there proves this copy.
        press(window.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Bridge"));
        press(window.get(), Qt::Key_Delete);
        press(window.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Bridge"));
        // The count matters beside the text: with "Bridge" selected and on the clipboard, a Delete
        // and a paste that both worked would end in the same text.
        QCOMPARE(window->property("edits").toInt(), edits);
        QCOMPARE(gridDelete->calls, 1);
        QCOMPARE(gridSelectAll->calls, 0);
        QCOMPARE(gridPaste->calls, 0);
        QCOMPARE(input->property("opacity").toDouble(), 0.62);
    }
};

// Supplies main with a GUI application, which windows and the clipboard need. The moc include has
// to follow because the Q_OBJECT class lives in a source file.
QTEST_MAIN(InspectorFieldTest)
#include "inspector_field_test.moc"
