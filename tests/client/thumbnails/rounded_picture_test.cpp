// The rounded picture: how it fills its box (cropped or stretched) with its corners cut and no
// layer under it, in the kit's thumbnail as on its own; a picture made again while it shows, source
// changes faster than decodes, and a window whose scene graph is released and made again on
// hide and show. Run under the renderer to check (the OpenGL entry runs under Xvfb); with the
// software renderer the corners stay square.
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/rounded_picture.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/window_ui.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

const QColor kBackground(0x20, 0x21, 0x24);

// Three upright stripes, red, green and blue: a crop of a wide picture into the box shows only the
// middle one, a stretch all three.
QImage stripes(QSize size, const QColor &middle = Qt::green)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int third = size.width() / 3;
    p.fillRect(0, 0, third, size.height(), Qt::red);
    p.fillRect(third, 0, size.width() - 2 * third, size.height(), middle);
    p.fillRect(size.width() - third, 0, third, size.height(), Qt::blue);
    return image;
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

// Every item from `root` down draws without a layer of its own.
bool layered(QQuickItem *root)
{
    auto *layer = root->property("layer").value<QObject *>();
    if (layer && layer->property("enabled").toBool())
        return true;
    const auto children = root->childItems();
    return std::any_of(children.begin(), children.end(), layered);
}

} // namespace

class RoundedPictureTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    std::unique_ptr<DecodedImageCache> m_cache;
    std::unique_ptr<WindowUi> m_ui;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_picture = nullptr;
    QQuickItem *m_thumbnail = nullptr;

    QString file(const QString &name) const { return m_files.filePath(name); }
    bool shaders() const { return m_window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software; }
    QUrl address(const QString &path, const QString &version) const
    {
        return ThumbnailImageProvider::sourceUrl(path, version, m_cache->generation());
    }
    // The window drawn now, after every picture asked for is decoded and shown.
    QImage shot() { return m_window->grabWindow(); }
    // The colour at (x, y) of the 200 x 150 box whose top left corner is at `box`.
    static QColor at(const QImage &shot, QPoint box, int x, int y) { return shot.pixelColor(box + QPoint(x, y)); }

private slots:
    void initTestCase()
    {
        QVERIFY(stripes({600, 150}).save(file(QStringLiteral("wide.png"))));
        QVERIFY(stripes({600, 150}, Qt::yellow).save(file(QStringLiteral("yellow.png"))));
        m_cache = std::make_unique<DecodedImageCache>(DecodedImageCache::Dependencies{});
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_ui = std::make_unique<WindowUi>(WindowUi::Dependencies{});
        m_ui->provideTo(*m_engine);
        ThumbnailImageProvider::installInto(*m_engine, *m_cache);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Quonta.Widgets\n"
                          "Window { width: 460; height: 190; visible: true; color: '#202124'\n"
                          " RoundedPicture { objectName: 'picture'; x: 20; y: 20; width: 200; height: 150; radius: 11 }\n"
                          " AssetThumbnail { objectName: 'thumbnail'; x: 240; y: 20; width: 200; height: 150; borderRadius: 11 }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/test/Rounded.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_picture = m_window->findChild<QQuickItem *>(QStringLiteral("picture"));
        m_thumbnail = m_window->findChild<QQuickItem *>(QStringLiteral("thumbnail"));
        QVERIFY(m_picture && m_thumbnail);
        // The thumbnail shows a file of its own choosing, as a cover or a board card does.
        auto *sources = m_thumbnail->property("sources").value<AssetThumbnailSources *>();
        QVERIFY(sources);
        sources->setCache(m_cache.get());
        sources->setSourceOverride(file(QStringLiteral("wide.png")));
        Asset asset;
        asset.id = QStringLiteral("wide");
        asset.filename = QStringLiteral("wide.png");
        sources->setAsset(asset);
    }

    // Cropped, the box shows the middle of the wide picture; stretched, all of it. Either way the
    // corners are cut (where shaders run) and the straight edges reach the box's edges.
    void fillsTheBox_data()
    {
        QTest::addColumn<int>("fillMode");
        QTest::addColumn<QList<QColor>>("across"); // at a quarter, the middle and three quarters
        QTest::newRow("crop") << 2 << QList<QColor>{Qt::green, Qt::green, Qt::green};
        QTest::newRow("stretch") << 0 << QList<QColor>{Qt::red, Qt::green, Qt::blue};
    }
    void fillsTheBox()
    {
        QFETCH(int, fillMode);
        QFETCH(QList<QColor>, across);
        m_picture->setProperty("fillMode", fillMode);
        m_picture->setProperty("source", address(file(QStringLiteral("wide.png")), QStringLiteral("1")));
        m_thumbnail->setProperty("fillMode", fillMode);
        QTRY_COMPARE(m_picture->property("status").toInt(), int(RoundedPicture::Ready));
        auto *inThumbnail = m_thumbnail->findChild<QQuickItem *>(QStringLiteral("assetThumbnailPicture"));
        QVERIFY(inThumbnail);
        if (shaders())
            QTRY_COMPARE(inThumbnail->property("status").toInt(), int(RoundedPicture::Ready));
        QTRY_VERIFY(m_thumbnail->property("sources").value<AssetThumbnailSources *>()->mode() == AssetThumbnailSources::Mode::Picture);
        QVERIFY(!layered(m_thumbnail));

        for (const QPoint box : {QPoint(20, 20), QPoint(240, 20)}) {
            QImage image;
            // The thumbnail's own Image (software) decodes in the background too.
            QTRY_VERIFY((image = shot(), near(at(image, box, 100, 75), Qt::green)));
            for (int i = 0; i < 3; ++i)
                QVERIFY2(near(at(image, box, 50 * (i + 1), 75), across[i]), qPrintable(at(image, box, 50 * (i + 1), 75).name()));
            // The corner pixel lies outside the rounded edge; the middle of each edge inside.
            QCOMPARE(near(at(image, box, 0, 0), kBackground), shaders());
            QCOMPARE(near(at(image, box, 199, 149), kBackground), shaders());
            QVERIFY(!near(at(image, box, 100, 0), kBackground));
            QVERIFY(!near(at(image, box, 0, 75), kBackground));
            QVERIFY(!near(at(image, box, 199, 75), kBackground));
            QVERIFY(near(at(image, box, 100, -1), kBackground));
        }
    }

    // The picture made again while it shows (an edit empties the cache and every thumbnail reads
    // its file again), and sources changed faster than they decode: each ends on its last picture.
    void aPictureMadeAgainWhileItShows()
    {
        m_picture->setProperty("fillMode", 2);
        m_thumbnail->setProperty("fillMode", 2);
        QTRY_VERIFY(near(shot().pixelColor(240 + 100, 20 + 75), Qt::green));
        QVERIFY(stripes({600, 150}, Qt::yellow).save(file(QStringLiteral("wide.png"))));
        m_cache->clear();
        m_picture->setProperty("source", address(file(QStringLiteral("wide.png")), QStringLiteral("2")));
        QTRY_VERIFY(near(shot().pixelColor(240 + 100, 20 + 75), Qt::yellow));
        QTRY_VERIFY(near(shot().pixelColor(20 + 100, 20 + 75), Qt::yellow));

        for (int i = 0; i < 12; ++i) {
            m_picture->setProperty("source", address(file(i % 2 ? QStringLiteral("yellow.png") : QStringLiteral("wide.png")),
                                                     QString::number(10 + i)));
            if (i % 3 == 0)
                m_cache->clear();
            // A frame between some of them, so a change lands while a picture shows.
            if (i % 4 == 0)
                shot();
        }
        QVERIFY(stripes({600, 150}, Qt::cyan).save(file(QStringLiteral("wide.png"))));
        m_picture->setProperty("source", address(file(QStringLiteral("wide.png")), QStringLiteral("30")));
        m_cache->clear();
        QTRY_VERIFY(near(shot().pixelColor(20 + 100, 20 + 75), Qt::cyan));
        QTRY_VERIFY(near(shot().pixelColor(240 + 100, 20 + 75), Qt::cyan));
        QCOMPARE(m_picture->property("status").toInt(), int(RoundedPicture::Ready));
    }

    // Hidden with its scene graph released, the window frees every node and texture; shown
    // again, the pictures are drawn from the pictures the items kept.
    void survivesItsSceneGraphReleased()
    {
        const QColor thumbnail = shot().pixelColor(240 + 100, 20 + 75);
        QSignalSpy released(m_window.get(), &QQuickWindow::sceneGraphInvalidated);
        m_window->setPersistentSceneGraph(false);
        m_window->setPersistentGraphics(false);
        m_window->hide();
        // Only the threaded render loop releases a hidden window's scene graph.
        if (qEnvironmentVariable("QSG_RENDER_LOOP") == QLatin1String("threaded"))
            QTRY_VERIFY(released.count() > 0);
        // Made again while hidden: the new picture waits for the next node.
        QVERIFY(stripes({600, 150}, Qt::magenta).save(file(QStringLiteral("wide.png"))));
        m_picture->setProperty("source", address(file(QStringLiteral("wide.png")), QStringLiteral("40")));
        QTRY_COMPARE(m_picture->property("status").toInt(), int(RoundedPicture::Ready));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(near(shot().pixelColor(20 + 100, 20 + 75), Qt::magenta));
        const QImage image = shot();
        QVERIFY(near(image.pixelColor(240 + 100, 20 + 75), thumbnail));
        QCOMPARE(near(image.pixelColor(20, 20), kBackground), shaders());
    }
};

QTEST_MAIN(RoundedPictureTest)
#include "rounded_picture_test.moc"
