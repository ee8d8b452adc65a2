// The import strip's spinner in a real window, offscreen and under Xvfb with OpenGL (where the
// scene graph draws on its own thread): once an operation leaves the strip, or the strip only
// shows its end, the window draws no frame after its first quiet second. A turning sign left
// running on the render thread behind a hidden strip kept a whole window drawing without end.
#include "features/asset_import/import_pack_service.h"
#include "features/asset_import/import_progress_strip.h"
#include "localization/localization.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

class ImportStripIdleTest : public QObject {
    Q_OBJECT
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<ImportProgressStrip> m_strip;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_bar = nullptr;
    // Counted on the thread that swaps them: the render thread where there is one.
    std::atomic<int> m_frames{0};

    // Whether a frame is presented within `ms`: waits on the frame, bounded.
    bool drawsWithin(int ms)
    {
        const int before = m_frames;
        return QTest::qWaitFor([&] { return m_frames != before; }, ms);
    }

    // Waits for the window's first quiet second after a change, for at most `seconds`: whether it came.
    bool settlesWithin(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            if (!drawsWithin(1000))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        Localization *language = m_ui.localization();
        m_strip = std::make_unique<ImportProgressStrip>([language]() -> const AppLocalizations & { return language->current(); });
        QQmlComponent host(&m_engine);
        host.setData(R"(
            import QtQuick
            import Quonta.AssetImport
            Window {
                property alias strip: bar.strip
                width: 640; height: 360; visible: true
                color: "white"
                ImportProgressBar { id: bar; objectName: "bar"; strip: null; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
            })", QUrl(QStringLiteral("qrc:/test/IdleHost.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        m_window->setProperty("strip", QVariant::fromValue(m_strip.get()));
        for (QQuickItem *child : m_window->contentItem()->childItems())
            if (child->objectName() == QLatin1String("bar"))
                m_bar = child;
        QVERIFY(m_bar);
        connect(m_window.get(), &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY2(settlesWithin(5), "the empty window never stopped drawing");
    }

    void idleAfterTheOperation_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("turns");
        // The operation leaves the strip, after the sign turned for a while or in the frame it showed.
        QTest::newRow("hidden after turning") << false << 10;
        QTest::newRow("hidden at once") << false << 0;
        // The strip stays with its end shown: the sign gives way to a still mark.
        QTest::newRow("done after turning") << true << 10;
        QTest::newRow("done at once") << true << 0;
    }

    void idleAfterTheOperation()
    {
        QFETCH(bool, done);
        QFETCH(int, turns);
        PackImportProgressNotifier progress;
        PackImportStripSource source(&progress, {}, nullptr, PackImportStripSource::Source::manifest);
        m_strip->setSource(ImportProgressStrip::Slot::qimportImport, &source);
        progress.update({.isVisible = true, .progress = 0.3, .state = QStringLiteral("importing"), .message = QStringLiteral("a.png")});
        QTRY_VERIFY(m_bar->isVisible());
        // The sign turns: the window draws while the operation runs.
        for (int i = 0; i < turns; ++i)
            QVERIFY2(drawsWithin(2000), "the running strip drew no frame");
        if (done)
            progress.update({.isVisible = true, .progress = 1, .state = QStringLiteral("done"), .message = QStringLiteral("1 imported"), .isDone = true});
        else
            m_strip->setSource(ImportProgressStrip::Slot::qimportImport, nullptr);
        QTRY_VERIFY(m_bar->isVisible() == done);
        QVERIFY2(settlesWithin(3), "the window kept drawing after the operation ended");
        QVERIFY2(!drawsWithin(2000), "the idle window drew a frame after its first quiet second");
        m_strip->setSource(ImportProgressStrip::Slot::qimportImport, nullptr);
        QTRY_VERIFY(!m_bar->isVisible());
        QVERIFY(settlesWithin(3));
    }
};

QTEST_MAIN(ImportStripIdleTest)
#include "import_strip_idle_test.moc"
