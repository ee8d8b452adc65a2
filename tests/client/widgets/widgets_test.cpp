// The shared kit in a real offscreen window (no platform theme, so no native dialogs): every
// file dialog is the window's own chooser and starts in the home or last used folder; driven with
// clicks and keys, a folder chooser takes the folder it shows (an empty one too) or the one picked,
// a file chooser lists only what its filters name, a save replaces a file only once asked (English
// and French); the window's drag areas hand
// a drag to the window manager once and let go, the glass samples what is behind it wherever
// its card moves, shadows fade smoothly and the input dialog draws its icon and error.
#include "core/utils/preferences_store.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "theme/theme_fonts.h"
#include "widgets/backdrop_region.h"
#include "widgets/file_chooser_state.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_drag_area.h"
#include "widgets/window_ui.h"

#include "support/settled.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

using Answer = quonta_test::Settled<std::optional<QString>>;

// The chooser's modes, as FileChooserDialog numbers them.
enum Mode { Open = 0, OpenMany = 1, Folder = 2, Save = 3 };

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
    // The window's theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_overlay = nullptr;
    // The window's dialogs, made in its overlay; the last folder chosen kept in the test's
    // preferences.
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay; },
                          .preferences = std::make_shared<PreferencesStore>(m_config.filePath(QStringLiteral("preferences.json")))}};

    std::unique_ptr<QObject> make(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Item.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        if (auto *item = qobject_cast<QQuickItem *>(object.get()))
            item->setParentItem(m_window->contentItem());
        return object;
    }

    // The dialog object inside the overlay, once one is shown.
    QObject *chooser(const QString &name) const { return m_overlay->findChild<QObject *>(name); }

    QQuickItem *shown(const QString &name) const { return quonta_test::shownItem(m_window->contentItem(), name); }
    QStringList rowNames() const
    {
        QList<QQuickItem *> rows;
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *it = pending.takeFirst();
            if (it->objectName() == QLatin1String("fileChooserRow") && it->isVisible())
                rows << it;
            pending << it->childItems();
        }
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList names;
        for (QQuickItem *r : rows)
            names << r->property("name").toString();
        return names;
    }
    QQuickItem *row(const QString &name) const
    {
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *it = pending.takeFirst();
            if (it->objectName() == QLatin1String("fileChooserRow") && it->isVisible() && it->property("name").toString() == name)
                return it;
            pending << it->childItems();
        }
        return nullptr;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    // Ctrl+L and a typed path with Enter, as a keyboard user goes somewhere.
    void typePath(const QString &path)
    {
        QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
        type(path);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
    }
    // The chooser shown in `mode` from `folder`; its answer once it gave one.
    std::shared_ptr<quonta_test::Settled<QVariant>> open(int mode, QVariantMap properties, const QString &folder)
    {
        auto answer = std::make_shared<quonta_test::Settled<QVariant>>();
        properties.insert(QStringLiteral("mode"), mode);
        properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(folder));
        quonta_test::settle(m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("FileChooserDialog"), properties), answer);
        return answer;
    }
    void apply(const QString &language) { m_ui.localization()->apply(language); }
    QString text(const QString &key) const { return Localization::textsFor(m_window.get()).select(QStringLiteral("fileChooserLabel"), key); }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        host.setData(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            ApplicationWindow {
                width: 900; height: 640; visible: true
                Item { objectName: "overlay"; anchors.fill: parent; z: 100 }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_overlay = m_window->findChild<QQuickItem *>(QStringLiteral("overlay"));
    }

    // Without a platform dialog (no platform theme) the folder chooser still appears, inside
    // the window, starting in the home folder; the folder picked is where the next one starts.
    void folderChooserAppearsAndRemembersItsFolder()
    {
        QTemporaryDir picked;
        for (int round = 0; round < 2; ++round) {
            auto answer = std::make_shared<Answer>();
            quonta_test::settle(m_dialogs.pickFolder(QStringLiteral("Select Parent Folder")), answer);
            QObject *dialog = nullptr;
            QTRY_VERIFY((dialog = chooser(QStringLiteral("folderPickerChooser"))) != nullptr);
            QTRY_VERIFY2(dialog->property("visible").toBool(), "the folder chooser never appeared");
            QCOMPARE(dialog->property("parent").value<QQuickItem *>()->window(), m_window.get());
            auto *state = dialog->property("chooser").value<QObject *>();
            QVERIFY(state);
            QCOMPARE(state->property("folder").toString(), round == 0 ? QDir::homePath() : picked.path());
            QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("folder-dialog-%1.png").arg(round)));
            if (round == 0) {
                QVERIFY(QMetaObject::invokeMethod(state, "openFolder", Q_ARG(QString, picked.path())));
                QMetaObject::invokeMethod(dialog, "accept");
                QTRY_VERIFY(answer->done);
                QCOMPARE(answer->value, std::optional<QString>(picked.path()));
            } else {
                QMetaObject::invokeMethod(dialog, "close");
                QTRY_VERIFY(answer->done);
                QCOMPARE(answer->value, std::nullopt);
            }
            QTRY_VERIFY(!chooser(QStringLiteral("folderPickerChooser")));
        }
        // A remembered folder that is gone: the home folder again.
        const DialogFolders folders = m_dialogs.folders();
        folders.remember(QStringLiteral("/nonexistent/quonta-gone"), true);
        QCOMPARE(folders.startFolder(), QDir::homePath());
        folders.remember(picked.filePath(QStringLiteral("manifest.qimport")), false);
        QCOMPARE(folders.startFolder(), picked.path());
        // A dialog that went into a library does not take the next one there, at any depth.
        QVERIFY(QDir(picked.path()).mkpath(QStringLiteral("Mine.quonta/assets")));
        folders.remember(picked.filePath(QStringLiteral("Mine.quonta/assets")), true);
        QCOMPARE(folders.startFolder(), picked.path());
        folders.remember(picked.filePath(QStringLiteral("Mine.quonta/assets/a.png")), false);
        QCOMPARE(folders.startFolder(), picked.path());
        // A window without preferences starts at home and keeps nothing.
        const DialogFolders none(nullptr);
        none.remember(picked.path(), true);
        QCOMPARE(none.startFolder(), QDir::homePath());
    }

    // The folder shown is chosen, an empty one too; a folder picked in the list is chosen
    // instead; the folder chooser lists no file.
    void aFolderChooserTakesTheFolderShownOrThePickedOne_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("pickInList");
        QTest::newRow("en, the empty folder shown") << "en" << false;
        QTest::newRow("fr, the empty folder shown") << "fr" << false;
        QTest::newRow("en, a sub-folder picked") << "en" << true;
    }

    void aFolderChooserTakesTheFolderShownOrThePickedOne()
    {
        QFETCH(QString, language);
        QFETCH(bool, pickInList);
        apply(language);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Empty")));
        touch(root.filePath(QStringLiteral("picture.png")));
        auto answer = std::make_shared<quonta_test::Settled<std::optional<QString>>>();
        quonta_test::settle(m_dialogs.pickFolder(QStringLiteral("Select Parent Folder")), answer);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("fileChooserList")), 5000);
        QCOMPARE(shown(QStringLiteral("fileChooserTitle"))->property("text").toString(), QStringLiteral("Select Parent Folder"));
        typePath(root.path());
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(), QStringList{"Empty"}, 5000);
        if (pickInList) {
            click(row(QStringLiteral("Empty")));
        } else {
            typePath(root.filePath(QStringLiteral("Empty")));
            QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("fileChooserEmpty")), 5000);
            QCOMPARE(shown(QStringLiteral("fileChooserEmpty"))->property("text").toString(), text(QStringLiteral("emptyFolder")));
            QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("file-chooser-folder-empty-%1.png").arg(language)));
        }
        QQuickItem *accept = shown(QStringLiteral("fileChooserAccept"));
        QVERIFY(accept && accept->isEnabled());
        QCOMPARE(accept->property("label").toString(), text(QStringLiteral("chooseFolder")));
        click(accept);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value, std::optional<QString>(root.filePath(QStringLiteral("Empty"))));
        // The next folder chooser starts where this one chose.
        QCOMPARE(m_dialogs.folders().startFolder(), root.filePath(QStringLiteral("Empty")));
    }

    // Only the files the filters name are listed, in any letter case; a typed file that they do
    // not name is refused in place, one they name is chosen.
    void aFileChooserListsWhatItsFiltersName()
    {
        apply(QStringLiteral("en"));
        QTemporaryDir root;
        for (const char *name : {"a.QUONTAPACK", "b.quontapack", "notes.txt", ".hidden.quontapack"})
            touch(root.filePath(QString::fromLatin1(name)));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Sub")));
        auto answer = open(Open, {{QStringLiteral("nameFilters"), QStringList{QStringLiteral("Quonta Pack (*.quontapack)")}}}, root.path());
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"Sub", "a.QUONTAPACK", "b.quontapack"}), 5000);
        QQuickItem *accept = shown(QStringLiteral("fileChooserAccept"));
        QVERIFY(!accept->isEnabled());
        QCOMPARE(accept->property("label").toString(), text(QStringLiteral("open")));
        typePath(root.filePath(QStringLiteral("notes.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("fileChooserPath"))->property("failed").toBool(), 5000);
        QVERIFY(!answer->done);
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("file-chooser-open-en.png")));
        typePath(root.filePath(QStringLiteral("b.quontapack")));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value.toString(), root.filePath(QStringLiteral("b.quontapack")));
    }

    // A click picks one file; Ctrl adds nothing where one file is asked for; Enter takes it.
    void aFileChooserForOneFileTakesOne()
    {
        QTemporaryDir root;
        for (const char *name : {"1.png", "2.png"})
            touch(root.filePath(QString::fromLatin1(name)));
        auto answer = open(Open, {}, root.path());
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"1.png", "2.png"}), 5000);
        click(row(QStringLiteral("1.png")));
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QQuickItem *second = row(QStringLiteral("2.png"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::ControlModifier,
                          second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value.toString(), root.filePath(QStringLiteral("2.png")));
    }

    // The proposed name is filled in with its stem selected, so typing keeps the extension; a
    // file of that name is replaced only after the question's Replace, and the question's
    // Cancel keeps the dialog.
    void aSaveAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("replace");
        QTest::newRow("en, replaced") << "en" << true;
        QTest::newRow("fr, another name") << "fr" << false;
    }

    void aSaveAsksBeforeReplacing()
    {
        QFETCH(QString, language);
        QFETCH(bool, replace);
        apply(language);
        QTemporaryDir root;
        touch(root.filePath(QStringLiteral("library.quontapack")));
        auto answer = open(Save, {{QStringLiteral("fileName"), QStringLiteral("library.quontapack")}}, root.path());
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("fileChooserName")), 5000);
        QQuickItem *name = shown(QStringLiteral("fileChooserName"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("library.quontapack"));
        QCOMPARE(name->property("selectedText").toString(), QStringLiteral("library"));
        QCOMPARE(shown(QStringLiteral("fileChooserAccept"))->property("label").toString(), text(QStringLiteral("save")));
        click(shown(QStringLiteral("fileChooserAccept")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("fileChooserReplaceQuestion")), 5000);
        QVERIFY(shown(QStringLiteral("fileChooserReplaceQuestion"))->property("text").toString().contains(QStringLiteral("library.quontapack")));
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("file-chooser-replace-%1.png").arg(language)));
        QVERIFY(!answer->done);
        if (replace) {
            click(shown(QStringLiteral("fileChooserReplace")));
            QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
            QCOMPARE(answer->value.toString(), root.filePath(QStringLiteral("library.quontapack")));
            return;
        }
        click(shown(QStringLiteral("fileChooserCancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("fileChooserReplaceQuestion")), 5000);
        QVERIFY(shown(QStringLiteral("fileChooserList")));
        QVERIFY(!answer->done);
        click(name);
        QTest::keyClick(m_window.get(), Qt::Key_Home);
        type(QStringLiteral("new-"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value.toString(), root.filePath(QStringLiteral("new-library.quontapack")));
    }

    // The name filters as the openers write them: "Label (globs)" entries or bare globs, any case.
    void filtersReadLabelledAndBareGlobs_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("labelled") << QStringList{"Manifests (*.qimport)"} << QStringList{"trip.qimport", "TRIP.QIMPORT"};
        QTest::newRow("bare globs") << QStringList{"*.png *.svg"} << QStringList{"a.png", "b.SVG"};
        QTest::newRow("every file") << QStringList{"*"} << QStringList{"a.png", "b.SVG", "trip.qimport", "TRIP.QIMPORT", "x"};
        QTest::newRow("none") << QStringList{} << QStringList{"a.png", "b.SVG", "trip.qimport", "TRIP.QIMPORT", "x"};
    }

    void filtersReadLabelledAndBareGlobs()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, offered);
        FileChooserState state;
        state.setNameFilters(filters);
        QStringList got;
        for (const char *name : {"a.png", "b.SVG", "trip.qimport", "TRIP.QIMPORT", "x"})
            if (state.offers(QString::fromLatin1(name)))
                got << QString::fromLatin1(name);
        QCOMPARE(got, offered);
    }

    // A press that does not travel is a click; one that does hands the move to the window
    // manager once and lets go, so later clicks never move the window.
    void dragAreaStartsOneSystemGesturePerDrag_data()
    {
        QTest::addColumn<int>("edges");
        QTest::newRow("move") << 0;
        QTest::newRow("resize right") << int(Qt::RightEdge);
        QTest::newRow("resize corner") << int(Qt::LeftEdge | Qt::BottomEdge);
    }

    void dragAreaStartsOneSystemGesturePerDrag()
    {
        QFETCH(int, edges);
        WindowDragArea area(m_window->contentItem());
        area.setEdges(Qt::Edges(edges));
        area.setPosition(QPointF(100, 100));
        area.setSize(QSizeF(300, 200));
        QSignalSpy started(&area, &WindowDragArea::systemGestureStarted);

        const QPoint from(150, 150);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        QVERIFY(area.isPressed());
        QTest::mouseMove(m_window.get(), from + QPoint(1, 0));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(1, 0));
        QCOMPARE(started.count(), 0);
        QVERIFY(!area.isPressed());

        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(m_window.get(), from + QPoint(40, 10));
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.constFirst().constFirst().value<Qt::Edges>(), Qt::Edges(edges));
        QVERIFY(!area.isPressed());
        // The window manager took the release; the pointer travels on without a press.
        QTest::mouseMove(m_window.get(), from + QPoint(80, 20));
        QTest::mouseMove(m_window.get(), from + QPoint(120, 30));
        QCOMPARE(started.count(), 1);

        // Later clicks are clicks.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, from + QPoint(10 * i, 0));
            QTest::mouseMove(m_window.get(), from + QPoint(10 * i + 40, 0));
        }
        QCOMPARE(started.count(), 1);
        QVERIFY(!area.isPressed());
        area.setParentItem(nullptr);
    }

    // The glass samples the rectangle behind it, following every move, resize and reparent of
    // the card and of its ancestors.
    void backdropRegionFollowsTheCard()
    {
        auto scene = make(R"(
            import QtQuick
            Item {
                width: 900; height: 640
                Rectangle { objectName: "background"; anchors.fill: parent; color: "navy" }
                Item {
                    objectName: "holder"; x: 100; y: 50; width: 500; height: 400
                    Item { objectName: "card"; x: 20; y: 30; width: 200; height: 100 }
                }
                Item { objectName: "other"; x: 300; y: 300; width: 10; height: 10 }
            })");
        QVERIFY(scene);
        auto *background = scene->findChild<QQuickItem *>(QStringLiteral("background"));
        auto *holder = scene->findChild<QQuickItem *>(QStringLiteral("holder"));
        auto *card = scene->findChild<QQuickItem *>(QStringLiteral("card"));
        auto *other = scene->findChild<QQuickItem *>(QStringLiteral("other"));
        BackdropRegion region;
        region.setSource(background);
        region.setItem(card);
        QCOMPARE(region.rect(), QRectF(120, 80, 200, 100));
        holder->setX(160); // an ancestor moves (an entrance animation, a layout)
        QCOMPARE(region.rect(), QRectF(180, 80, 200, 100));
        holder->setY(0);
        card->setWidth(260);
        QCOMPARE(region.rect(), QRectF(180, 30, 260, 100));
        holder->setScale(0.5); // a popup's scale-in
        QCOMPARE(region.rect(), holder->mapRectToItem(background, QRectF(20, 30, 260, 100)));
        holder->setScale(1);
        card->setParentItem(other); // reparented: the new chain is followed
        QCOMPARE(region.rect(), QRectF(320, 330, 260, 100));
        other->setX(400);
        QCOMPARE(region.rect(), QRectF(420, 330, 260, 100));
    }

    // A real blur: the shadow fades over many levels outward from the box, never in a few steps.
    void shadowFadesSmoothly()
    {
        auto scene = make(R"(
            import QtQuick
            import Quonta.Widgets
            Rectangle {
                width: 400; height: 300; color: "white"
                Item {
                    x: 100; y: 80; width: 200; height: 120
                    BoxShadow { color: Qt.rgba(0, 0, 0, 0.6); blur: 24; radius: 12 }
                }
            })");
        QVERIFY(scene);
        const QImage image = testsupport::settledPicture(m_window.get());
        QVERIFY(!image.isNull());
        testsupport::keepShot(image, QStringLiteral("box-shadow.png"));
        // From inside the box (y = 140) out to the right, across the blur.
        QList<int> levels;
        for (int x = 290; x <= 330; ++x)
            levels.append(qGray(image.pixel(x, 140)));
        QVERIFY2(levels.first() < 200, "no shadow under the box edge");
        QCOMPARE(levels.last(), 255);
        int distinct = 1;
        for (int i = 1; i < levels.size(); ++i) {
            QVERIFY2(levels[i] >= levels[i - 1], "the shadow does not fade outward");
            if (levels[i] != levels[i - 1])
                ++distinct;
        }
        QVERIFY2(distinct >= 12, qPrintable(QStringLiteral("only %1 levels: stepped").arg(distinct)));
        scene.reset();
    }

    // A popup's drawn shapes (the glass frame's glows, a menu row's check and arrow) survive the
    // popup closing and opening again many times: each time its items leave the window and come
    // back, and the software renderer used to reuse a freed node and crash on the next frame.
    void shapesSurviveAPopupOpeningAgain()
    {
        auto scene = make(R"(
            import QtQuick
            import QtQuick.Controls
            import Quonta.Widgets
            Item {
                property alias popup: popup
                Popup {
                    id: popup
                    parent: Overlay.overlay
                    width: 320; height: 200
                    background: Item {}
                    contentItem: GlassModalContainer {
                        PointerMenuRow { label: "Kept"; checked: true; submenu: true; forgetId: "gone" }
                    }
                }
            })");
        QVERIFY(scene);
        auto *popup = scene->property("popup").value<QObject *>();
        QVERIFY(popup);
        for (int round = 0; round < 60; ++round) {
            QMetaObject::invokeMethod(popup, "open");
            QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), 3000);
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            m_window->grabWindow();
            QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), 3000);
            m_window->grabWindow();
        }
        scene.reset();
    }

    // The input dialog's title icon is the Material pencil from the installed icon font, and
    // a refused answer shows its reason under the field.
    void inputDialogIconAndError()
    {
        QVariantMap properties{{QStringLiteral("title"), QStringLiteral("Name")},
                               {QStringLiteral("initialValue"), QStringLiteral("a/b")},
                               {QStringLiteral("errorText"), QStringLiteral("Not that name.")}};
        bool done = false;
        [](DialogHost *dialogs, QVariantMap p, bool *d) -> QCoro::Task<void> {
            co_await dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassInputDialog"), p);
            *d = true;
        }(&m_dialogs, properties, &done);
        QQuickItem *icon = nullptr;
        QTRY_VERIFY((icon = m_overlay->findChild<QQuickItem *>(QStringLiteral("titleIcon"))) != nullptr);
        const QFont font = icon->property("font").value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Material Icons"));
        const QString glyph = icon->property("text").toString();
        QCOMPARE(glyph, QString(QChar(0xe3c9)));
        QVERIFY(QFontMetrics(font).inFont(glyph.at(0)));
        QQuickItem *error = m_overlay->findChild<QQuickItem *>(QStringLiteral("errorText"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->property("text").toString(), QStringLiteral("Not that name."));
        QQuickItem *field = m_overlay->findChild<QQuickItem *>(QStringLiteral("inputField"));
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("a/b"));
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("input-dialog.png")));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
