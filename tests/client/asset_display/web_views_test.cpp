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
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_MediaWorkbenchPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_BoardsPlugin)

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
    // The 3D viewer's server for the triangle model that `engine` answers with, its page given
    // `messages`.
    std::unique_ptr<BrowserModelViewer> modelServer(StubSite &engine, QHash<QString, QString> messages)
    {
        engine.body = test_models::triangleGlb();
        engine.type = "model/gltf-binary";
        BrowserModelViewer::Setup setup;
        setup.modelUri = engine.url(QStringLiteral("/api/assets/m/file"));
        setup.accessUri = engine.url(QStringLiteral("/api/assets/m"));
        setup.isCurrent = [] { return true; };
        setup.messages = std::move(messages);
        QFile script(QStringLiteral(":/quonta/model_viewer/model-viewer.min.js"));
        if (!script.open(QIODevice::ReadOnly))
            return nullptr;
        setup.script = script.readAll();
        return BrowserModelViewer::start(setup);
    }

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
        auto server = modelServer(engine, {{QStringLiteral("accessEnded"), QStringLiteral("Gone")}});
        QVERIFY(server);
        QQuickItem *page = view({{QStringLiteral("url"), server->uri()}});
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageState(page), QStringLiteral("loaded"), kWait);
        // The token left the address bar.
        QVERIFY(!page->property("url").toUrl().hasFragment());
        // The component's WebAssembly decoders (compressed models) compile under the page's policy.
        run(page, QStringLiteral("window.wasmCheck = 'pending'; WebAssembly.instantiate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]))"
                                 ".then(() => { window.wasmCheck = 'compiled' }, e => { window.wasmCheck = String(e) })"));
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("window.wasmCheck")).toString(), QStringLiteral("compiled"), 5000);
        // The engine starts refusing the asset: the page stops itself at its next check.
        engine.status = 403;
        QTRY_COMPARE_WITH_TIMEOUT(pageState(page), QStringLiteral("error"), 8000);
        QCOMPARE(run(page, QStringLiteral("document.getElementById('status').textContent")).toString(), QStringLiteral("Gone"));
        delete page;
    }

    // Where the browser engine gives no WebGL (Mesa's software renderer, which it refuses), the
    // page stops before the model and says why; its state names the reason for the preview.
    void withoutWebGlThePageSaysWhy()
    {
        StubSite engine;
        auto server = modelServer(engine, {{QStringLiteral("noWebGl"), QStringLiteral("No WebGL here")}});
        QVERIFY(server);
        QQuickItem *page = view({{QStringLiteral("url"), server->uri()}});
        QVERIFY(page);
        const QString probe = QStringLiteral("(function () { const c = document.createElement('canvas');"
                                             " return !!(c.getContext('webgl2') || c.getContext('webgl')) })()");
        QTRY_VERIFY_WITH_TIMEOUT(run(page, probe).isValid(), kWait);
        if (run(page, probe).toBool()) {
            delete page;
            QSKIP("this browser engine draws WebGL (the test runs again without it)");
        }
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("window.quontaModelState + ' ' + window.quontaModelProblem")).toString(),
                                  QStringLiteral("error webgl"), kWait);
        QCOMPARE(run(page, QStringLiteral("document.getElementById('status').textContent")).toString(), QStringLiteral("No WebGL here"));
        QCOMPARE(engine.requests, 0); // neither the access check nor the model was asked for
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
