// The detail viewer's web views in a real browser engine: the 3D viewer's page loading a
// generated model through its server and stopping when access ends, a live page from a local
// stub, and a saved copy drawn from memory with no script, no network and no credentials in
// its address.
#include "model_viewer_server.h"
#include "web_view_manager.h"
#include "saved_page.h"
#include "glb.h"
#include "stub_site.h"

#include <QFile>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedPicturesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)

namespace {

constexpr int kWait = 30000;

} // namespace

class WebViewsTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // A WebView of the feature in a window, with `props` set before it loads.
    QQuickItem *view(const QVariantMap &props)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.AssetDisplay\nWebView { width: 640; height: 480 }", QUrl());
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(props));
        if (!item) {
            qWarning() << component.errors();
            return nullptr;
        }
        item->setParentItem(m_window->contentItem());
        return item;
    }
    // The page's answer to `script`, waited for at most 5 s.
    QVariant run(QQuickItem *view, const QString &script)
    {
        QJSValue holder = m_engine.newObject();
        QJSValue store = m_engine.evaluate(QStringLiteral("(function (h) { return function (x) { h.value = x; h.done = true } })"))
                             .call({holder});
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, store));
        QElapsedTimer clock;
        clock.start();
        while (!holder.property(QStringLiteral("done")).toBool() && clock.elapsed() < 5000)
            QTest::qWait(20);
        return holder.property(QStringLiteral("value")).toVariant();
    }
    QString pageState(QQuickItem *view) { return run(view, QStringLiteral("window.quontaModelState")).toString(); }

private slots:
    void initTestCase()
    {
        // The feature modules' QML files live at the resources' root.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(640, 480);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void theModelPageLoadsAModelAndStopsWhenAccessEnds()
    {
        StubSite engine;
        engine.body = test_models::triangleGlb();
        engine.type = "model/gltf-binary";
        BrowserModelViewer::Setup setup;
        setup.modelUri = engine.url(QStringLiteral("/api/assets/m/file"));
        setup.accessUri = engine.url(QStringLiteral("/api/assets/m"));
        setup.isCurrent = [] { return true; };
        setup.messages = {{QStringLiteral("accessEnded"), QStringLiteral("Gone")}};
        QFile script(QStringLiteral(":/quonta/model_viewer/model-viewer.min.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        setup.script = script.readAll();
        auto server = BrowserModelViewer::start(setup);
        QQuickItem *page = view({{QStringLiteral("url"), server->uri()}});
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageState(page), QStringLiteral("loaded"), kWait);
        // The token left the address bar.
        QVERIFY(!page->property("url").toUrl().hasFragment());
        // The engine starts refusing the asset: the page stops itself at its next check.
        engine.status = 403;
        QTRY_COMPARE_WITH_TIMEOUT(pageState(page), QStringLiteral("error"), 8000);
        QCOMPARE(run(page, QStringLiteral("document.getElementById('status').textContent")).toString(), QStringLiteral("Gone"));
        delete page;
    }

    void aLivePageLoadsFromItsAddress()
    {
        StubSite site;
        site.body = "<html><head><title>Stub page</title></head><body>live</body></html>";
        QQuickItem *page = view({{QStringLiteral("url"), site.url(QStringLiteral("/"))}});
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->property("title").toString(), QStringLiteral("Stub page"), kWait);
        delete page;
    }

    void aSavedCopyHasNoScriptNoNetworkAndNoCredentials()
    {
        StubSite site;
        site.body = "x";
        const QByteArray html = "<html><head><title>Saved</title></head><body><img src='" + site.url(QStringLiteral("/pixel.png")).toEncoded() +
            "'><script>document.title = 'scripted'</script></body></html>";
        const QUrl held = WebviewManager::instance()->holdCapture(html, "text/html");
        QCOMPARE(held.scheme(), QString::fromLatin1(WebviewManager::kCaptureScheme));
        QVERIFY(!held.toString().contains(u"session") && !held.hasQuery());
        QQuickItem *page = view({{QStringLiteral("capture"), true}, {QStringLiteral("url"), held}});
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->property("loading").toBool(), false, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->property("title").toString(), QStringLiteral("Saved"), kWait);
        QTest::qWait(300);
        QCOMPARE(site.requests, 0);
        WebviewManager::instance()->forget(held);
        delete page;
    }

    void aSavedMhtmlCopyDrawsItsPagesParts()
    {
        const QByteArray mhtml = "From: <Saved by Quonta>\r\n"
                                 "Subject: Archived\r\n"
                                 "MIME-Version: 1.0\r\n"
                                 "Content-Type: multipart/related; type=\"text/html\"; boundary=\"----part\"\r\n"
                                 "\r\n"
                                 "------part\r\n"
                                 "Content-Type: text/html\r\n"
                                 "Content-Location: https://example.test/page\r\n"
                                 "\r\n"
                                 "<html><head><title>Archived</title><link rel=stylesheet href='https://example.test/s.css'></head>"
                                 "<body><p id=p>kept</p></body></html>\r\n"
                                 "------part\r\n"
                                 "Content-Type: text/css\r\n"
                                 "Content-Location: https://example.test/s.css\r\n"
                                 "\r\n"
                                 "#p { width: 123px; }\r\n"
                                 "------part--\r\n";
        // The engine draws no archive from our scheme; the viewer hands it the page made whole.
        const std::optional<QByteArray> flat = flattenSavedPage(mhtml);
        QVERIFY(flat && flat->contains("data:text/css;base64,"));
        const QUrl held = WebviewManager::instance()->holdCapture(*flat, "text/html");
        QQuickItem *page = view({{QStringLiteral("capture"), true}, {QStringLiteral("url"), held}});
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->property("loading").toBool(), false, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->property("title").toString(), QStringLiteral("Archived"), kWait);
        WebviewManager::instance()->forget(held);
        delete page;
    }
};

int main(int argc, char **argv)
{
    prepareWebViews();
    QGuiApplication app(argc, argv);
    WebViewsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_views_test.moc"
