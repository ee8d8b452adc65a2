// The tag editor: its rules (a custom field's value by type, the date bounds, the parent and
// alias changes a save makes), its saves over scripted calls (one call when only the basic
// information changed, the diffs in order, a failure that keeps every edit and a second Save
// that repeats the whole sequence, the colour's storage text), and a save against the real engine.
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_picker.h"
#include "logic/tag_editor_logic.h"
#include "support/temporary_libraries.h"
#include "tag_editor.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

Tag tag(const QString &id, const QString &name)
{
    Tag t;
    t.id = id;
    t.name = name;
    return t;
}

// Stands in for the engine's write calls: each one is noted as a line of text in `asked`, in the
// order it was made, and nothing reaches a library. The functions handed out keep a pointer to
// this object, so it has to outlive the editor that uses them and must not be moved or copied in
// between.
struct ScriptedEditor {
    QStringList asked;
    // Counts from 1 over the entries in `asked`: 3 makes the third call throw. 0 never fails,
    // since an entry is appended before the comparison and the size is then at least 1. Clearing
    // `asked` restarts the count.
    int failAt = 0;
    TagEditor::Calls calls()
    {
        auto step = [this](QString what) -> QCoro::Task<void> {
            asked << what;
            // The failing call is already noted at this point, so it appears in `asked` like one
            // that succeeded.
            if (asked.size() == failAt)
                throw std::runtime_error("locked");
            // Makes the lambda a coroutine, so the exception above is kept in the task and comes
            // out where the editor awaits it, not at the call itself.
            co_return;
        };
        TagEditor::Calls c;
        // A dash marks a value that was not set, which keeps it apart from one set to an empty
        // string: "cover=-" against "cover=". The arguments go through a single arg() call, so a
        // "%1" inside a value is not replaced again.
        c.updateBasicInfo = [this, step](QString id, TagBasicInfo info) {
            return step(QStringLiteral("basic %1 name=%2 color=%3 description=%4 cover=%5 data=%6")
                            .arg(id, info.newName.value_or("-"), info.newColor.value_or("-"), info.newDescription.value_or("-"),
                                 info.newCoverAssetId.value_or("-"), info.customData.value_or("-")));
        };
        // The relationship calls note the other tag or the alias but not `id`, so these entries
        // cannot show which tag was changed.
        c.addParent = [step](QString id, QString p) { return step(QStringLiteral("+parent %1").arg(p)); };
        c.removeParent = [step](QString id, QString p) { return step(QStringLiteral("-parent %1").arg(p)); };
        c.addAlias = [step](QString id, QString a) { return step(QStringLiteral("+alias %1").arg(a)); };
        c.removeAlias = [step](QString id, QString a) { return step(QStringLiteral("-alias %1").arg(a)); };
        c.refreshTags = [step]() { return step(QStringLiteral("refresh")); };
        return c;
    }
};

} // namespace

class TagEditorTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Declared last, so it is destroyed before the user interface and the temporary folders above
    // it. It stays null until initTestCase().
    std::unique_ptr<AppScope> m_scope;

    // Without `calls` the editor saves through the real engine, as aSaveReachesTheLibrary() relies
    // on. The other members are borrowed pointers into this fixture.
    TagEditor::Dependencies deps(TagEditor::Calls calls = {})
    {
        return {.scope = m_scope.get(), .dialogs = nullptr, .toasts = m_ui.snackBar(), .localization = m_ui.localization(),
                .theme = m_ui.theme(), .calls = std::move(calls)};
    }

private slots:
    // Runs once before the test cases, which then share one library, one scope and one snack bar;
    // a tag written by one case is still there for the next.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Editor"));
        m_scope = std::make_unique<AppScope>();
    }

    void fieldValuesByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the JSON of the value
        QTest::newRow("number with a letter") << "number" << "3a" << "null";
        QTest::newRow("decimal") << "number" << "3.5" << "3.5";
        // Two rules in one row: the type name matches whatever its case, and spaces around a
        // number are dropped. The text row below keeps its spaces.
        QTest::newRow("integer") << "Number" << " 42 " << "42";
        QTest::newRow("text") << "text" << " as typed " << "\" as typed \"";
        QTest::newRow("unknown type is text") << "colour" << "red" << "\"red\"";
    }
    void fieldValuesByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Wrapped in an array because a JSON document holds an array or object at its top, not a
        // bare value: " 42 " becomes 42 and is compared as "[42]".
        const QJsonArray wrapped{tagedit::typedValue(type, typed)};
        QCOMPARE(QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact)), "[" + stored + "]");
    }

    void datesAndDiffs()
    {
        QCOMPARE(tagedit::dateText(QDate(2001, 3, 5)), QStringLiteral("2001-03-05"));
        // Position does not count: "a" and "c" are in both lists and give no change though they
        // moved. What is added keeps the order of the second list, "d" before "e".
        const tagedit::Diff d = tagedit::diff({"a", "b", "c"}, {"c", "d", "a", "e"});
        QCOMPARE(d.added, (QStringList{"d", "e"}));
        QCOMPARE(d.removed, QStringList{"b"});
        QVERIFY(tagedit::diff({"a"}, {"a"}).isEmpty());
        QCOMPARE(tagedit::withAlias({"Sky"}, QStringLiteral("  sea ")), (QStringList{"Sky", "sea"}));
        QCOMPARE(tagedit::withAlias({"Sky"}, QStringLiteral("Sky")), QStringList{"Sky"});
        // Duplicates are compared with case, so "sky" joins "Sky", while the exact repeat above
        // adds nothing.
        QCOMPARE(tagedit::withAlias({"Sky"}, QStringLiteral("sky")), (QStringList{"Sky", "sky"}));
        QCOMPARE(tagedit::withAlias({}, QStringLiteral("   ")), QStringList{});
        // Valid JSON that is not an object yields no values.
        QVERIFY(tagedit::decodeCustomData(QStringLiteral("[1]")).isEmpty());
    }

    // Nothing but the basic information changed: one call, no refresh.
    void aPlainSaveMakesOneCall()
    {
        ScriptedEditor script;
        TagEditor editor(deps(script.calls()), QStringLiteral("t"), std::nullopt);
        Tag t = tag("t", "Sky");
        t.color = QStringLiteral("@theme:primary");
        t.description = QStringLiteral("blue");
        editor.loadFrom(t, {t});
        QCOMPARE(editor.colorLabel(), QStringLiteral("Theme PRIMARY"));
        editor.setProperty("name", QStringLiteral(" Sky "));
        editor.setProperty("description", QStringLiteral("  "));
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // The name arrives trimmed and the blank description as not set, while the cover is set
        // but empty.
        QCOMPARE(script.asked, QStringList{"basic t name=Sky color=@theme:primary description=- cover= data=-"});
        // A custom colour replaces the theme reference; no colour stores "".
        script.asked.clear();
        editor.setColor(QColor(0xAB, 0xCD, 0xEF), std::nullopt);
        QCOMPARE(editor.colorLabel(), QStringLiteral("Custom Color"));
        QVERIFY(quonta::waitFor(editor.saveNow()));
        QVERIFY(script.asked.first().contains("color=#abcdef"));
        script.asked.clear();
        editor.setColor(std::nullopt, std::nullopt);
        QCOMPARE(editor.colorLabel(), QStringLiteral("No color selected"));
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // The trailing space proves the colour is empty: an unset one would read "color=- ".
        QVERIFY(script.asked.first().contains("color= "));
    }

    // Parents and aliases are added then removed; a failure keeps the edits, and the second Save
    // runs the whole sequence again against what was loaded.
    void aFailedSaveIsRepeatedWhole()
    {
        QSignalSpy toasts(m_ui.snackBar(), &QuontaSnackBar::shown);
        ScriptedEditor script;
        // The third call is "-parent p1", after the basic information and "+parent p2" went
        // through. The second Save must therefore send those two again.
        script.failAt = 3;
        TagGroup group;
        group.id = "g";
        group.customFieldsSchema = R"([{"id":"born","name":"Born","type":"date"},{"id":"height","name":"Height","type":"number"}])";
        TagEditor editor(deps(script.calls()), QStringLiteral("t"), group);
        Tag t = tag("t", "Alice");
        t.parentIds = {"p1", "gone"};
        t.aliases = {"Al"};
        // "kept" has no field in the group's schema; it has to survive the save beside the edited
        // values.
        t.customData = R"({"height":1.6,"kept":"x"})";
        const Tag p1 = tag("p1", "People"), p2 = tag("p2", "Friends");
        editor.loadFrom(t, {p1, p2, t});
        QCOMPARE(editor.parents()->count(), 1); // a parent that is no tag is neither shown nor removed
        editor.toggleParent(QStringLiteral("t")); // never its own parent
        editor.toggleParent(QStringLiteral("p2"));
        editor.removeParent(QStringLiteral("p1"));
        editor.addAlias(QStringLiteral(" Ally "));
        editor.removeAlias(QStringLiteral("Al"));
        editor.setFieldText(QStringLiteral("height"), QStringLiteral("1.7"));
        QVERIFY(!editor.setFieldDate(QStringLiteral("born"), QStringLiteral("1850-01-01")));
        QVERIFY(editor.setFieldDate(QStringLiteral("born"), QStringLiteral("2001-03-05")));
        QVERIFY(!quonta::waitFor(editor.saveNow()));
        // The part after the colon is the text of the exception thrown by the script.
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("Error saving: locked"));
        QVERIFY(!editor.saving());
        QCOMPARE(editor.aliases(), QStringList{"Ally"});
        script.failAt = 0;
        script.asked.clear();
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // The JSON keys come out sorted, as QJsonObject keeps them, and height is a number, not
        // text. The refresh ends the sequence because parents and aliases changed.
        QCOMPARE(script.asked, (QStringList{R"(basic t name=Alice color= description=- cover= data={"born":"2001-03-05","height":1.7,"kept":"x"})",
                                            "+parent p2", "-parent p1", "+alias Ally", "-alias Al", "refresh"}));
    }

    // The parents' add button opens the window's tag picker to the left of it: the parents show
    // as picked, the tag itself cannot be picked, and each pick toggles a parent. Without a
    // picker in the program the button is not offered.
    void theParentPickerTogglesTheParents()
    {
        DialogHost dialogs(DialogHost::Dependencies{});
        TagEditor::Dependencies withDialogs = deps();
        withDialogs.dialogs = &dialogs;
        TagEditor editor(withDialogs, QStringLiteral("t"), std::nullopt);
        Tag t = tag("t", "Alice");
        t.parentIds = {"p1"};
        const Tag p1 = tag("p1", "People"), p2 = tag("p2", "Friends");
        editor.loadFrom(t, {p1, p2, t});
        QVERIFY(!editor.canPickParents());
        std::optional<TagPickRequest> asked;
        // The opener belongs to the whole program, not to this editor: setting it is what turns
        // canPickParents() from false to true. This one keeps the request so the test can play the
        // picker.
        TagPicker::setOpener([&asked](QObject *, AppScope &, TagPickRequest request) { asked = std::move(request); });
        QVERIFY(editor.canPickParents());
        QObject view;
        editor.pickParents(&view, QPointF(300, 40), QSizeF(800, 600));
        // Cleared before the request is checked, because a failing QVERIFY returns at once and
        // would leave an opener that refers to the local `asked`.
        TagPicker::setOpener({});
        QVERIFY(asked);
        QVERIFY(asked->alignRight);
        QCOMPARE(asked->anchor, QPointF(300, 40));
        QCOMPARE(asked->view, &view);
        QVERIFY(asked->isTagSelected(p1));
        QVERIFY(!asked->isTagSelected(p2));
        QVERIFY(asked->isTagDisabled(t));
        QVERIFY(!asked->isTagDisabled(p2));
        asked->onTagSelected(p2);
        // The same callback adds and removes: "p2" was no parent and becomes one, "p1" was one and
        // goes.
        asked->onTagSelected(p1);
        QCOMPARE(editor.parents()->items(), (QList<TagParentRow>{{QStringLiteral("p2"), QStringLiteral("Friends")}}));
        // False before the pick and true now: the request asks the editor's current parents, not a
        // copy from when the picker opened.
        QVERIFY(asked->isTagSelected(p2));
    }

    // Against the engine: the saved tag reads back with its parent, alias and values.
    void aSaveReachesTheLibrary()
    {
        Tag parent;
        parent.name = QStringLiteral("Places");
        const QString parentId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = parent}));
        Tag child;
        child.name = QStringLiteral("Harbour");
        const QString childId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = child}));
        TagEditor editor(deps(), childId, std::nullopt);
        // Reads the tag from the engine by its id, where the scripted cases hand theirs to
        // loadFrom().
        QVERIFY(quonta::waitFor(editor.load()));
        editor.toggleParent(parentId);
        editor.addAlias(QStringLiteral("Port"));
        editor.setProperty("description", QStringLiteral("Boats"));
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // Read again from the engine, so the checks see what was stored and not the editor's own
        // state.
        const Tag saved = *quonta::waitFor(api::getTagDetails(childId));
        QCOMPARE(saved.parentIds, QStringList{parentId});
        QCOMPARE(saved.aliases, QStringList{"Port"});
        QCOMPARE(saved.description, std::optional<QString>(QStringLiteral("Boats")));
        // An id without a tag makes load() answer false instead of throwing.
        TagEditor missing(deps(), QStringLiteral("no-such-tag"), std::nullopt);
        QVERIFY(!quonta::waitFor(missing.load()));
    }
};

QTEST_MAIN(TagEditorTest)
#include "tag_editor_test.moc"
