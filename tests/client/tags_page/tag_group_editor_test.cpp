// The Super Tag editor: its rules as tables (the stored colour, the display order, the schema
// and the field dialog's save, the tabs' names at 519 and 520 px), its saves over scripted calls
// (a creation then an update of the new group; a refused creation or update keeps the dialog
// open and a retry never creates twice), and the dialog in an offscreen window over a temporary
// library, its four tabs pictured narrow and wide in English and French under $QUONTA_SHOT_DIR.
#include "api/tags/read.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "logic/tag_group_editor_logic.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "tag_editor.h"
#include "tag_group_editor.h"
#include "api/tags/write.h"
#include "core/tags/tag_picker.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The Quonta modules are linked as static QML plugins. Each needs this reference, or the linker
// may drop it and an import such as Quonta.Widgets in kHost would not resolve.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagsPagePlugin)

namespace {

// Milliseconds. The QTRY macros return as soon as their condition holds, so a long limit costs
// time in a failing run and not in a passing one.
constexpr int kWait = 10000;

// The alias lets C++ fetch the inner item with window->property("overlay"). That item comes after
// the backdrop, so the dialogs placed in it are drawn above it.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Widgets
Window {
    width: 900; height: 760; visible: true
    property alias overlay: overlay
    QuontaAppBackdrop { anchors.fill: parent }
    Item { id: overlay; anchors.fill: parent }
}
)";

// Scripted notifier calls: each answers from its list in turn and records what it was asked.
struct ScriptedGroups {
    // One line per call, creations and updates mixed in the order they came. Its length also
    // numbers the ids of new groups, so the expected ids depend on how many calls came before.
    QStringList asked;
    // Answers are used up from the front. An empty list answers like false, so a call the test did
    // not plan for is refused but still logged.
    QList<bool> creates; // true: answers a group
    QList<bool> updates;
    QString lastName;
    // The lambdas keep a pointer to this object, so it must outlive the editor that holds them.
    // The tests declare the script before the editor, which destroys them in the right order.
    TagGroupEditor::Calls calls()
    {
        TagGroupEditor::Calls c;
        // An absent colour or cover is logged as "-" and an empty text as nothing. "create Travel
        // -" therefore means an empty colour, hence the two spaces, and no cover at all.
        c.createGroup = [this](QString name, std::optional<QString> color, std::optional<QString> cover) -> QCoro::Task<std::optional<TagGroup>> {
            asked << QStringLiteral("create %1 %2 %3").arg(name, color.value_or("-"), cover.value_or("-"));
            // The emptiness test must come first, because takeFirst() may not be called on an
            // empty list.
            if (creates.isEmpty() || !creates.takeFirst())
                co_return std::nullopt;
            TagGroup g;
            // The call is already logged here, so the first call gives "new1". If a refused
            // creation came before, the group is "new2".
            g.id = QStringLiteral("new%1").arg(asked.size());
            g.name = name;
            co_return g;
        };
        // An order of -99 in the log means that the edit carried none, which keeps it apart from a
        // real 0. Colour and cover are not part of this line.
        c.updateGroup = [this](QString id, TagGroupEdit edit) -> QCoro::Task<bool> {
            asked << QStringLiteral("update %1 %2 order=%3 schema=%4").arg(id, edit.name.value_or("-")).arg(edit.displayOrder.value_or(-99))
                         .arg(edit.customFieldsSchema.value_or("-"));
            co_return !updates.isEmpty() && updates.takeFirst();
        };
        // The text the editor puts after "Error saving: " in its toast when a call is refused.
        c.lastError = [] { return QStringLiteral("name taken"); };
        // A fixed clock in milliseconds, so that a value derived from the time is the same in
        // every run.
        c.now = [] { return qint64(1700000000123); };
        return c;
    }
};

} // namespace

class TagGroupEditorTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Shared by all the tests of the class: its snack bar collects the toasts of each of them, and
    // a language applied by one test stays for the next.
    WindowUi m_ui{WindowUi::Dependencies{}};
    IconResolver m_icons{nullptr};
    std::unique_ptr<AppScope> m_scope;
    // Declared last and so destroyed first, while the m_ui and m_icons it was given in
    // initTestCase() are still alive.
    QQmlEngine m_engine;

    // With no calls given, the editor works on the temporary library, as the window test needs.
    // With no dialog host, an editor can be built and saved without a window.
    TagGroupEditor::Dependencies deps(TagGroupEditor::Calls calls = {}, DialogHost *dialogs = nullptr)
    {
        return {.scope = m_scope.get(), .dialogs = dialogs, .toasts = m_ui.snackBar(), .localization = m_ui.localization(),
                .theme = m_ui.theme(), .calls = std::move(calls)};
    }

private slots:
    // Qt Test runs this once before the first test. The library, the scope and the engine made
    // here then serve all of them, so what one test writes to the library is still there for the
    // next.
    void initTestCase()
    {
        registerThemeFonts();
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Groups"));
        m_scope = std::make_unique<AppScope>();
        // Adds the resource root to the places where the engine looks for modules, since the
        // Quonta ones are compiled into the binary.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_icons);
    }

    void storedValuesAreReadAndWritten()
    {
        using namespace taggroupedit;
        // The stored form is read in either case and written back in lower case. A colour name
        // such as "blue" counts as no colour, although QColor itself would know it.
        QCOMPARE(parseGroupColor(QStringLiteral("#A1B2C3")), std::optional<QColor>(QColor(0xa1, 0xb2, 0xc3)));
        QCOMPARE(groupColorText(parseGroupColor(QStringLiteral("#A1B2C3"))), QStringLiteral("#a1b2c3"));
        QCOMPARE(parseGroupColor(QStringLiteral("blue")), std::nullopt);
        QCOMPARE(parseGroupColor(std::nullopt), std::nullopt);
        // No colour is written as an empty text, which is why the scripted creations below log an
        // empty colour and not "-".
        QCOMPARE(groupColorText(std::nullopt), QString());
        // A text that is no number falls back to 0 and is not an error. Negative orders are valid,
        // and spaces around the number are ignored.
        QCOMPARE(parseDisplayOrder(QStringLiteral("abc")), 0);
        QCOMPARE(parseDisplayOrder(QStringLiteral("-4")), -4);
        QCOMPARE(parseDisplayOrder(QStringLiteral(" 12 ")), 12);
        QString error;
        // Valid JSON that is not an array gives no fields and fills the error text, so a broken
        // schema can be told from an empty one.
        QVERIFY(decodeSchema(QStringLiteral("{\"id\":1}"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        // The number 5 is dropped because a field must be an object. The first entry stays
        // although it holds a key "x" that is no field setting.
        QCOMPARE(decodeSchema(QStringLiteral("[{\"id\":\"1\",\"x\":2}, 5]")).size(), 1);
        // The limit belongs to the wide side: names are hidden at 519 px and shown from 520 px on.
        QVERIFY(!tabsShowNames(519));
        QVERIFY(tabsShowNames(520));
    }

    void theFieldDialogSavesTrimmedNamesAndKeepsIds()
    {
        QJsonArray fields;
        // A new field takes its id from the clock value it is given, written as decimal text.
        const QJsonObject fresh = taggroupedit::newField(1700000000123);
        QCOMPARE(fresh.value("id").toString(), QStringLiteral("1700000000123"));
        // Index -1 means append. The name is trimmed before it is checked, so three spaces are
        // refused and the array stays as it was.
        QVERIFY(!taggroupedit::saveField(fields, -1, fresh, QStringLiteral("   "), QStringLiteral("text")));
        QVERIFY(fields.isEmpty());
        QVERIFY(taggroupedit::saveField(fields, -1, fresh, QStringLiteral("  Born  "), QStringLiteral("text")));
        QCOMPARE(fields.at(0).toObject().value("name").toString(), QStringLiteral("Born"));
        // The default passed to toBool is true, so a missing key would fail here: the false must
        // really have been stored.
        QCOMPARE(fields.at(0).toObject().value("show_on_card").toBool(true), false);
        // A type change keeps the id, and keys the editor does not know.
        QJsonObject stored = fields.at(0).toObject();
        stored.insert("extra", 7);
        // QJsonArray hands out copies, so the changed object has to be put back for the array to
        // hold the extra key.
        fields.replace(0, stored);
        // Index 0 replaces the entry in place. The size stays 1, and of the values checked just
        // the type differs afterwards.
        QVERIFY(taggroupedit::saveField(fields, 0, fields.at(0).toObject(), QStringLiteral("Born"), QStringLiteral("age")));
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.at(0).toObject().value("id").toString(), QStringLiteral("1700000000123"));
        QCOMPARE(fields.at(0).toObject().value("type").toString(), QStringLiteral("age"));
        QCOMPARE(fields.at(0).toObject().value("extra").toInt(), 7);
    }

    // A creation is followed by the update of the new group with every value.
    void creatingMakesTheGroupThenUpdatesIt()
    {
        ScriptedGroups script;
        script.creates = {true};
        script.updates = {true};
        // No group given means the editor starts in creation mode.
        TagGroupEditor editor(deps(script.calls()), std::nullopt);
        QSignalSpy saved(&editor, &TagGroupEditor::saved);
        editor.setProperty("name", QStringLiteral("  Travel "));
        // "x9" does not parse as a number, so the update below carries order 0.
        editor.setProperty("orderText", QStringLiteral("x9"));
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // The name arrives trimmed in both calls. The update uses the id returned by the creation,
        // "new1" as it was the first logged call, and an editor without fields sends "[]" as its
        // schema.
        QCOMPARE(script.asked, (QStringList{"create Travel  -", "update new1 Travel order=0 schema=[]"}));
        QCOMPARE(saved.count(), 1);
    }

    // A refused creation makes no second call and keeps the dialog open; a failed update after a
    // creation keeps it open too, and the retry updates that group instead of creating another.
    void aRefusedSaveStaysOpenAndARetryNeverCreatesTwice()
    {
        // The snack bar is shared, but a new spy starts empty, so the counts below cover this test
        // alone.
        QSignalSpy toasts(m_ui.snackBar(), &QuontaSnackBar::shown);
        ScriptedGroups script;
        // Three saves use these answers: the first has its creation refused, the second creates
        // but fails to update, and the third has just an update to make, which succeeds.
        script.creates = {false, true};
        script.updates = {false, true};
        TagGroupEditor editor(deps(script.calls()), std::nullopt);
        QSignalSpy saved(&editor, &TagGroupEditor::saved);
        editor.setProperty("name", QStringLiteral("People"));
        QVERIFY(!quonta::waitFor(editor.saveNow()));
        QCOMPARE(script.asked, QStringList{"create People  -"});
        // Taking the toast out of the spy leaves it empty, so the count of 1 after the second save
        // is that save's own toast.
        QCOMPARE(toasts.takeFirst().first().toString(), QStringLiteral("Error saving: name taken"));
        QVERIFY(editor.creating());
        // The busy flag has to fall after a failure too, so that the same editor can be saved
        // again.
        QVERIFY(!editor.saving());

        QVERIFY(!quonta::waitFor(editor.saveNow()));
        // mid(1) skips the first refused creation. The new id is "new2" because this creation is
        // the second line in the log.
        QCOMPARE(script.asked.mid(1), (QStringList{"create People  -", "update new2 People order=0 schema=[]"}));
        QVERIFY(!editor.creating()); // the group exists now
        QCOMPARE(toasts.count(), 1);

        QVERIFY(quonta::waitFor(editor.saveNow()));
        // The third save adds a single line, an update of the same "new2". A further "create" here
        // would mean a duplicate group.
        QCOMPARE(script.asked.mid(3), QStringList{"update new2 People order=0 schema=[]"});
        // The signal comes once over three attempts, so it marks a complete save and not a mere
        // creation.
        QCOMPARE(saved.count(), 1);

        // A blank name writes nothing.
        TagGroupEditor blank(deps(script.calls()), std::nullopt);
        // Spaces count as an empty name once trimmed. The check comes before any call, so the log
        // keeps its four lines: two creations and two updates.
        blank.setProperty("name", QStringLiteral("   "));
        QVERIFY(!quonta::waitFor(blank.saveNow()));
        QCOMPARE(script.asked.size(), 4);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Super Tag Name cannot be empty"));
    }

    // An edited group's values come back as they were, the schema re-encoded, Clear sending "".
    void editingSendsEveryValue()
    {
        ScriptedGroups script;
        // The list of creations stays empty, as saving an existing group should make no creation.
        // One made by mistake would appear in the log.
        script.updates = {true};
        TagGroup group;
        group.id = "g1";
        group.name = "Characters";
        group.color = "#FFAA00";
        group.displayOrder = -3;
        group.coverAssetId = "cover";
        // The spaces inside the brackets and the order of the keys are deliberate input: both
        // change when the schema is encoded again.
        group.customFieldsSchema = R"([ {"id":"1","name":"Born","type":"date","show_on_card":true} ])";
        TagGroupEditor editor(deps(script.calls()), group);
        QCOMPARE(editor.color(), QColor(0xff, 0xaa, 0x00));
        QCOMPARE(editor.title(), QStringLiteral("Edit Super Tag: Characters"));
        editor.clearCover();
        // A cleared cover is still a value, the empty text. Without that difference the update
        // could not tell "remove the cover" from "leave it alone".
        QVERIFY(editor.hasCoverValue());
        QCOMPARE(editor.coverAssetId(), QString());
        QVERIFY(quonta::waitFor(editor.saveNow()));
        // Qt writes the keys of a JSON object in sorted order, so show_on_card now stands before
        // type, and the compact form has no spaces. The content of the field is unchanged.
        QCOMPARE(script.asked,
                 QStringList{R"(update g1 Characters order=-3 schema=[{"id":"1","name":"Born","show_on_card":true,"type":"date"}])"});
    }

    void theDialogInAWindow_data()
    {
        // The two widths are meant to fall on both sides of the 520 px limit for tab names. Each
        // is paired with both languages, as the length of the labels differs.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("English wide") << "en" << 600;
        QTest::newRow("French wide") << "fr" << 600;
        QTest::newRow("English narrow") << "en" << 420;
        QTest::newRow("French narrow") << "fr" << 420;
    }
    void theDialogInAWindow()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // Qt Test runs the tests in the order they are declared, so the tests above compare their
        // English texts before this call can switch the shared language to French.
        m_ui.localization()->apply(language);
        QQmlComponent host(&m_engine);
        // The address is just a base for resolving relative names; the component is built from the
        // text in kHost.
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // create() hands ownership to the caller. On a QML error the pointer is null and the next
        // check prints the component's messages.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(window, qPrintable(host.errorString()));
        window->resize(width + 24, 760);
        QQuickItem *layer = window->property("overlay").value<QQuickItem *>();
        // The host asks for its layer through this lambda, which holds a plain pointer into the
        // window. Being declared after the window, the host is destroyed before it.
        DialogHost dialogs(DialogHost::Dependencies{.overlay = [layer] { return layer; }});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // The task is kept, not awaited: the test has to act on the open dialog first, and the
        // task becoming ready later tells that it closed.
        auto shown = TagGroupEditor::show(deps({}, &dialogs), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(layer->findChild<QQuickItem *>(QStringLiteral("tagGroupEditorWindow")), kWait);
        QQuickItem *root = nullptr;
        // The dialog's root is recognised by its "editor" property. It is also the item whose
        // "tab" property selects the page below.
        for (QQuickItem *child : layer->childItems())
            if (child->property("editor").isValid())
                root = child;
        QVERIFY(root);
        // Walks the tree of visual items, where delegates hang, and not the tree of QObject
        // parents. Being a std::function, it can call itself. Items that are not shown are
        // skipped, but their children are still visited.
        std::function<void(QQuickItem *, const char *, QList<QQuickItem *> &)> walk = [&](QQuickItem *item, const char *name, QList<QQuickItem *> &found) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String(name) && child->isVisible())
                    found << child;
                walk(child, name, found);
            }
        };
        auto named = [&](const char *name) {
            QList<QQuickItem *> found;
            walk(root, name, found);
            return found;
        };
        // The search is repeated on each try, as the tabs may appear some time after the window
        // item.
        QTRY_COMPARE_WITH_TIMEOUT(named("tagGroupEditorTab").size(), 4, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(root->opacity(), 1.0, kWait); // faded in
        // The tab bar's own width is measured, not derived from the row's width, so the
        // expectation follows the same 520 px limit as tabsShowNames().
        const bool wide = named("tagGroupEditorTabs").value(0)->width() >= 520;
        QCOMPARE(named("tagGroupEditorTabName").size(), wide ? 4 : 0);
        const QString size = width >= 600 ? QStringLiteral("wide") : QStringLiteral("narrow");
        for (int tab = 0; tab < 4; ++tab) {
            root->setProperty("tab", tab);
            QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("tag-group-editor-%1-%2-%3.png").arg(tab).arg(size, language)));
        }
        // Typing a name and saving creates the group in the library and closes the dialog.
        root->setProperty("tab", 0);
        QQuickItem *field = named("tagGroupNameField").value(0);
        QVERIFY(field);
        // All rows write to the same library, so language and width make the name unique and each
        // row proves its own creation. The text is plain ASCII because the keys are sent as single
        // Latin-1 characters.
        const QString name = QStringLiteral("Trips %1 %2").arg(language).arg(width);
        // The click gives the field the keyboard focus that the key events need. Mouse events take
        // window coordinates, hence mapToScene().
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
        for (const QChar c : name)
            QTest::keyClick(window.get(), c.toLatin1());
        QQuickItem *save = named("tagGroupEditorSave").value(0);
        QVERIFY(save);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(shown.isReady(), kWait);
        // Read back from the library and not from the editor, so the check covers the real write.
        const QList<TagGroup> groups = quonta::waitFor(api::getAllTagGroups());
        QVERIFY(std::any_of(groups.cbegin(), groups.cend(), [&](const TagGroup &g) { return g.name == name; }));
    }

    // The tag editor, both tabs, in English and French; Save writes and closes it.
    void theTagEditorInAWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void theTagEditorInAWindow()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        TagGroup group = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt,
                                                              .name = QStringLiteral("Characters ") + language}));
        // The schema is set on this local copy, which is handed to TagEditor::show(). It is not
        // written to the library.
        group.customFieldsSchema = R"([{"id":"born","name":"Born","type":"age"},{"id":"h","name":"Height","type":"number"},{"id":"main","name":"Main","type":"boolean"}])";
        Tag parent;
        parent.name = QStringLiteral("Heroes ") + language;
        // The parent is created first because the tag below refers to it by its id.
        const QString parentId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = parent}));
        Tag tag;
        tag.name = QStringLiteral("Alice ") + language;
        tag.color = QStringLiteral("#e91e63");
        tag.aliases = {QStringLiteral("Ally")};
        const QString tagId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {group.id}, .parentIds = {parentId}, .tag = tag}));
        quonta::waitFor(api::addAliasToTag({.alias = QStringLiteral("Ally"), .tagId = tagId}));
        // The keys are the field ids of the schema above, not the names shown: "born" holds a date
        // text, "h" a number and "main" a boolean.
        quonta::waitFor(api::updateTagCustomData({.customData = R"({"born":"2001-03-05","h":1.6,"main":true})", .tagId = tagId}));
        // The tags were written directly through the api, so the provider is told to drop the list
        // it may hold and read it again.
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();

        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(window, qPrintable(host.errorString()));
        QQuickItem *layer = window->property("overlay").value<QQuickItem *>();
        DialogHost dialogs(DialogHost::Dependencies{.overlay = [layer] { return layer; }});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TagEditor::Dependencies deps{.scope = m_scope.get(), .dialogs = &dialogs, .toasts = m_ui.snackBar(),
                                     .localization = m_ui.localization(), .theme = m_ui.theme()};
        // The parents' add button opens the window's tag picker at the button.
        std::optional<TagPickRequest> picked;
        // The opener is set for the whole class and writes into a local variable, so it has to be
        // removed before that variable goes away. It just records the request: no picker opens
        // that could cover the Save button.
        TagPicker::setOpener([&picked](QObject *, AppScope &, TagPickRequest request) { picked = std::move(request); });
        auto shown = TagEditor::show(deps, tagId, group);
        QObject *popup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((popup = layer->findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly)) != nullptr
                                     || !window->contentItem()->findChildren<QQuickItem *>(QStringLiteral("tagEditorSave")).isEmpty(), kWait);
        QQuickItem *save = nullptr;
        // The assignment inside the condition looks the button up again on each try, so save ends
        // up pointing at the item that was found visible.
        QTRY_VERIFY_WITH_TIMEOUT((save = window->findChild<QQuickItem *>(QStringLiteral("tagEditorSave"))) && save->isVisible(), kWait);
        QTest::qWait(300); // the popup's fade
        QObject *dialog = save;
        // Climbs from the Save button through its QObject parents to the first one with an
        // "editor" property, which also carries "tab". It ends null when none has it, hence the
        // checks before each use.
        while (dialog && !dialog->property("editor").isValid())
            dialog = dialog->parent();
        for (int tab = 0; tab < 2; ++tab) {
            if (dialog)
                dialog->setProperty("tab", tab);
            QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("tag-editor-%1-%2.png").arg(tab).arg(language)));
        }
        // The birth date: a box with the age, whose calendar opens on the stored day; a day
        // picked there is what Save stores.
        if (dialog)
            dialog->setProperty("tab", 1);
        // Delegates and popups are items of the scene, not object children of the window.
        const std::function<QList<QQuickItem *>(QQuickItem *)> items = [&items](QQuickItem *from) {
            // Returns the starting item followed by everything below it, each parent before its
            // children.
            QList<QQuickItem *> all{from};
            for (QQuickItem *child : from->childItems())
                all += items(child);
            return all;
        };
        // Gives the first visible item with that name, or null when there is none, which lets the
        // waits below use it as their condition.
        const auto shownNamed = [&](const char *name) -> QQuickItem * {
            for (QQuickItem *i : items(window->contentItem()))
                if (i->objectName() == QLatin1String(name) && i->isVisible())
                    return i;
            return nullptr;
        };
        QQuickItem *dateBox = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dateBox = shownNamed("tagEditorDateBox")) != nullptr, kWait);
        // The layout of a date may differ between languages, so the check asks for a digit that
        // the year 2001 has in any order of day and month.
        QVERIFY(shownNamed("tagEditorDateText")->property("text").toString().contains(QLatin1Char('2')));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, dateBox->mapToScene(QPointF(dateBox->width() / 2, dateBox->height() / 2)).toPoint());
        QQuickItem *month = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((month = shownNamed("datePickerGrid")) != nullptr, kWait);
        QTest::qWait(300); // the calendar's fade
        QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("tag-editor-date-picker-%1.png").arg(language)));
        QQuickItem *twentieth = nullptr;
        // A day cell is known by having both properties. "chosen" is tested for existence and not
        // for its value, since the day wanted is not the stored one. The number itself is in a
        // text item below the cell.
        for (QQuickItem *cell : items(month))
            if (cell->property("inMonth").toBool() && cell->property("chosen").isValid())
                for (QQuickItem *text : cell->childItems())
                    if (text->property("text").toString() == QStringLiteral("20"))
                        twentieth = cell;
        QVERIFY(twentieth);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, twentieth->mapToScene(QPointF(twentieth->width() / 2, twentieth->height() / 2)).toPoint());
        // Picking a day closes the calendar. Waiting for that keeps it from being in the way of
        // the next clicks.
        QTRY_VERIFY_WITH_TIMEOUT(!month->isVisible(), kWait);
        if (dialog)
            dialog->setProperty("tab", 0);
        // Gives the event loop time to show and lay out the first tab before the button's position
        // is read.
        QTest::qWait(50);
        QQuickItem *addParent = window->findChild<QQuickItem *>(QStringLiteral("tagEditorAddParent"));
        QVERIFY(addParent && addParent->isVisible());
        // Taken before the click: the request must carry the button's top left corner in scene
        // coordinates as its anchor.
        const QPointF corner = addParent->mapToScene(QPointF(0, 0));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, addParent->mapToScene(QPointF(addParent->width() / 2, addParent->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(picked.has_value(), kWait);
        TagPicker::setOpener({});
        QCOMPARE(picked->anchor, corner);
        QVERIFY(picked->alignRight);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(shown.isReady(), kWait);
        // Read from the library after the dialog closed, so it shows what Save stored and not what
        // the editor held.
        const QString data = quonta::waitFor(api::getTagDetails(tagId))->customData.value_or(QString());
        // Year and month come from the stored 2001-03-05 and the day from the click on 20. The
        // other values are not compared.
        QVERIFY2(data.contains(QStringLiteral("\"born\":\"2001-03-20\"")), qPrintable(data));
    }
};

// Creates an application object with GUI support, which the windows of these tests need.
QTEST_MAIN(TagGroupEditorTest)
#include "tag_group_editor_test.moc"
