// The palette drawn on an offscreen window with a list of the test's own: a row that cannot run
// shows its reason and Enter on it does nothing. Pictures go to $QUONTA_SHOT_DIR when set.
#include "features/command_palette/command_palette_state.h"
#include "support/screenshots.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/host_window.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Opens the real CommandPalette in a window, once per language, and checks a disabled row by what
// is drawn and by what a key press does. kHost loads the palette from the plugin imported here;
// the test then reaches its state through a property and replaces the commands before calling
// show. It walks the item tree to find the icons and sends Enter to the window, so the key takes
// the same path as a user's. The counter shared by the commands tells whether one of them ran.
Q_IMPORT_QML_PLUGIN(Quonta_CommandPalettePlugin)

namespace {

// The alias is what lets the test fetch the palette with property("palette") on the window; an id
// alone cannot be reached from C++.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.CommandPalette
Window {
    width: 1000; height: 700; visible: true; color: '#202226'
    property alias palette: palette
    CommandPalette { id: palette }
})";

// The action keeps the pointer ran and not a copy of the count, so the integer must outlive the
// descriptors.
QuontaCommandDescriptor command(const QString &id, const QString &title, const QString &category, std::optional<QString> shortcut,
                                bool runs, int *ran)
{
    QuontaCommandDescriptor d;
    d.id = {id};
    d.title = title;
    d.category = category;
    d.icon = QStringLiteral("material:search_rounded");
    d.shortcut = std::move(shortcut);
    if (runs)
        d.action = [ran]() -> QCoro::Task<void> {
            ++*ran;
            co_return;
        };
    else {
        d.enabled = false;
        d.disabledReason = QStringLiteral("Select a compatible media asset first.");
    }
    return d;
}

} // namespace

class CommandPaletteViewTest : public QObject {
    Q_OBJECT

private slots:
    void disabledRow_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void disabledRow()
    {
        QFETCH(QString, lang);
        quonta_test::HostWindow host;
        host.prepare();
        // Applied before the window opens, so the palette's texts are in this language from the
        // start.
        host.ui.localization()->apply(lang);
        QVERIFY2(host.open(kHost, nullptr), qPrintable(host.error));
        const std::unique_ptr<QQuickWindow> &window = host.window;
        QObject *palette = window->property("palette").value<QObject *>();
        auto *state = palette->property("state").value<CommandPaletteState *>();
        // The cast gives null if the property holds another type; stop here before it is used.
        QVERIFY(state);
        int ran = 0;
        // The disabled command comes first because the palette opens with its first row selected,
        // and Enter goes to that row.
        const QList<QuontaCommandDescriptor> list{
            command(QStringLiteral("media.tools.upscale"), QStringLiteral("Upscale Image"), QStringLiteral("Media Tools"), std::nullopt, false, &ran),
            command(QStringLiteral("navigation.search"), QStringLiteral("Search Library"), QStringLiteral("Navigation"), QStringLiteral("Ctrl+F"), true, &ran),
            command(QStringLiteral("navigation.library"), QStringLiteral("Open Library"), QStringLiteral("Navigation"), std::nullopt, true, &ran),
        };
        state->setCommands([list] { return list; });
        QMetaObject::invokeMethod(palette, "show");
        QTRY_VERIFY_WITH_TIMEOUT(palette->property("opened").toBool(), 5000);
        QCOMPARE(state->count(), 3);
        QVERIFY(!state->results().first().canExecute());
        // Every row draws its Material icon by name in its style, not the unknown-icon fallback.
        QList<QQuickItem *> rowIcons;
        // Held in a std::function captured by reference so that it can call itself. It follows
        // childItems, the visual tree, which is where the rows made by a view are found.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("commandMaterialIcon"))
                rowIcons.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(window->contentItem());
        QCOMPARE(rowIcons.size(), 3);
        for (QQuickItem *icon : rowIcons) {
            QVERIFY(icon->isVisible());
            // The name material:search_rounded is split: "search" is the text drawn, and the style
            // shows up separately as outlined being false.
            QCOMPARE(icon->property("text").toString(), QStringLiteral("search"));
            QVERIFY(!icon->property("outlined").toBool());
        }
        QSignalSpy closed(state, &CommandPaletteState::closeRequested);
        QTest::keyClick(window.get(), Qt::Key_Return); // the first row cannot run
        // Lets anything the key press queued run first, so that the zero counts below mean
        // something.
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
        QCOMPARE(closed.size(), 0);
        QVERIFY(palette->property("opened").toBool());
        // The language is part of the name, so the two runs do not overwrite each other's picture.
        QVERIFY(testsupport::saveShot(window.get(), QStringLiteral("palette-disabled-row-%1.png").arg(lang)));
    }
};

QTEST_MAIN(CommandPaletteViewTest)
#include "command_palette_view_test.moc"
