// The bundled fonts and the theme selector as a user sees it, rendered offscreen.
#include "fake_theme_settings.h"
#include "theme/theme.h"
#include "theme/theme_fonts.h"
#include "theme/theme_repository.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Checks that the Inter font resolves at five weights, then runs the theme selector in a live
// window. Data flows from a fake settings store through a ThemeNotifier into a Theme, which is
// handed to a QML engine before the scene that binds to it is created. A simulated click sends a
// choice back the other way, and the test follows it into the store, the theme, the swatch
// properties and the grabbed pixels. Fonts are registered in initTestCase, so the later slots can
// rely on them.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)

namespace {

// Saves what the window shows when QUONTA_SHOT_DIR names a folder, for a person to look at.
void keepShot(QQuickWindow *window, const QString &name)
{
    // QVERIFY returns from this helper alone: a null grab marks the test as failed, but the caller
    // carries on with its next line.
    const QImage image = window->grabWindow();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QLatin1Char('/') + name));
}

// Repeater items hang in the item tree, not always in the object tree.
void collectSwatches(QQuickItem *root, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : root->childItems()) {
        // QML-defined types usually get a generated suffix in their class name, such as
        // ThemeSwatch_QMLTYPE_7, so a prefix is compared and not the whole name.
        if (QByteArray(child->metaObject()->className()).startsWith("ThemeSwatch"))
            found.append(child);
        collectSwatches(child, found);
    }
}

QList<QQuickItem *> swatches(QQuickWindow *window)
{
    QList<QQuickItem *> found;
    collectSwatches(window->contentItem(), found);
    return found;
}

// Whether the ring at the top of `swatch` shows in the selection blue.
bool ringIsBlue(QQuickWindow *window, QQuickItem *swatch)
{
    // A fresh frame is grabbed on every call, which is what lets QTRY_VERIFY poll this function
    // until the ring has changed.
    const QImage image = window->grabWindow();
    // The probe sits 1.5 logical pixels below the middle of the top edge. The grabbed image is in
    // device pixels, so at a ratio of 2 the scene point (60, 41.5) is read at (120, 83).
    const QPointF top = swatch->mapToScene({swatch->width() / 2, 1.5}) * window->devicePixelRatio();
    const QColor c = image.pixelColor(top.toPoint());
    // The target is 66, 165, 245 with less than 40 off per channel, so red may run from 27 to 105.
    // White fails on red alone.
    return std::abs(c.red() - 0x42) < 40 && std::abs(c.green() - 0xA5) < 40 && std::abs(c.blue() - 0xF5) < 40;
}

// Gives null when no swatch has the id. ringIsBlue dereferences its argument, so pass the result
// on only for ids known to be shown.
QQuickItem *swatchOf(const QList<QQuickItem *> &all, const QString &id)
{
    for (QQuickItem *s : all)
        if (s->property("preset").value<AppThemeData>().id() == id)
            return s;
    return nullptr;
}

} // namespace

class ThemeViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the test slots if it fails, so a missing font is
    // reported here and not as odd weights later.
    void initTestCase() { QCOMPARE(registerThemeFonts(), 5); }

    void everyWeightResolves_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("style");
        QTest::newRow("400") << 400 << "Regular";
        QTest::newRow("500") << 500 << "Medium";
        QTest::newRow("600") << 600 << "Semi Bold";
        QTest::newRow("700") << 700 << "Bold";
        QTest::newRow("800") << 800 << "Extra Bold";
    }

    void everyWeightResolves()
    {
        QFETCH(int, weight);
        QFETCH(QString, style);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(13);
        font.setWeight(QFont::Weight(weight));
        // QFontInfo describes the font that was really matched, not the one asked for, so a
        // substitute family or a nearby weight shows up in the comparisons below.
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Inter"));
        QCOMPARE(info.weight(), weight);
        QVERIFY2(QFontDatabase::styles(QStringLiteral("Inter")).contains(style), qPrintable(style));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Inter"));
    }

    void selectorShowsAndPicksPresets()
    {
        auto store = std::make_shared<FakeThemeSettings>();
        // The saved choice has to be in the store before the library path is set below, because
        // the load that follows is expected to end on deep_blue.
        store->values.insert(QStringLiteral("current_theme_id"), QStringLiteral("deep_blue"));
        ThemeNotifier notifier(store);
        // The window's theme, as start-up makes it and hands it to QML.
        Theme windowTheme(&notifier);
        Theme *theme = &windowTheme;
        // The spy is connected before the path is set, so a load that finishes at once is still
        // counted.
        QSignalSpy loaded(&notifier, &ThemeNotifier::loadFinished);
        notifier.setLibraryPath(QStringLiteral("/libraries/a.quonta"));
        QTRY_COMPARE(loaded.count(), 1);
        QTRY_VERIFY(theme->tokens() == ThemeRepository::getTheme(QStringLiteral("deep_blue")).themeExtension());

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        quonta::provideToQml(engine, theme);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quonta.Theme
            Window {
                width: 520; height: 440; visible: true
                Rectangle {
                    anchors.fill: parent
                    rotation: 0
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.tokens.backgroundGradient.start }
                        GradientStop { position: 1; color: Theme.tokens.backgroundGradient.end }
                    }
                }
                Rectangle {
                    x: 16; y: 16; width: parent.width - 32; height: parent.height - 32
                    radius: 12
                    color: Theme.tokens.glassSurface
                    border.color: Theme.tokens.glassBorderColor
                    ThemeSelector { x: 28; y: 28; width: parent.width - 56 }
                }
            })", QUrl(QStringLiteral("qrc:/test/SelectorHost.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QList<QQuickItem *> all = swatches(window);
        QCOMPARE(all.size(), 6);
        // Reads the live properties of the items collected above, so the same lambda serves before
        // and after the click.
        const auto selected = [&] {
            QStringList ids;
            for (QQuickItem *s : all)
                if (s->property("selected").toBool())
                    ids << s->property("preset").value<AppThemeData>().id();
            return ids;
        };
        QCOMPARE(selected(), QStringList{QStringLiteral("deep_blue")});
        QTRY_VERIFY(ringIsBlue(window, swatchOf(all, QStringLiteral("deep_blue"))));
        QVERIFY(!ringIsBlue(window, swatchOf(all, QStringLiteral("quonta_dark"))));
        keepShot(window, QStringLiteral("theme_selector_dark.png"));

        // Tap Clean Light: it is applied, stored, and the window blends into it.
        QQuickItem *light = swatchOf(all, QStringLiteral("clean_light"));
        QVERIFY(light);
        // With a dark theme showing, unselected light swatches get the light ring.
        QCOMPARE(light->property("currentIsDark").toBool(), true);
        // Mouse events take logical window coordinates, so the scene point is used without the
        // device pixel ratio that ringIsBlue needs.
        QTest::mouseClick(window, Qt::LeftButton, {}, light->mapToScene({32, 32}).toPoint());
        // The current theme must have changed by the time the click returns. The store, the
        // swatches and the blended colours may follow later, so those are polled.
        QCOMPARE(theme->current().id(), QStringLiteral("clean_light"));
        QTRY_COMPARE(store->values.value(QStringLiteral("current_theme_id")), QStringLiteral("clean_light"));
        QTRY_COMPARE(selected(), QStringList{QStringLiteral("clean_light")});
        QTRY_VERIFY(theme->tokens() == ThemeRepository::getTheme(QStringLiteral("clean_light")).themeExtension());
        QTRY_VERIFY(theme->colorScheme() == ThemeRepository::getTheme(QStringLiteral("clean_light")).colorScheme());
        QTRY_VERIFY(ringIsBlue(window, light));
        QVERIFY(!ringIsBlue(window, swatchOf(all, QStringLiteral("deep_blue"))));
        keepShot(window, QStringLiteral("theme_selector_light.png"));

        // Detaches the theme while everything is still alive. The locals then go in reverse order:
        // the window, the engine, the theme and last the notifier.
        theme->setNotifier(nullptr);
    }
};

// Supplies main() with a GUI application object, which fonts and windows need. The moc include
// follows because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(ThemeViewTest)
#include "theme_view_test.moc"
