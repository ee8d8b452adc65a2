// The 3D gallery as the grid shows it, against the real engine on a temporary library: the
// gallery the 3D flag brings, a card flying to the front when it is selected, a click on a card
// scrolling it to the focal plane, the controls panel under its button, and the image and video backdrops (a relative source read from
// the library's folder). Pictures in English and French under QUONTA_SHOT_DIR.
#include "../asset_grid_frame/grid_window.h"
#include "../playback/clips.h"

#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/grid/grid_selection.h"
#include "features/asset_grid/scatter3d/scatter3d_grid_item.h"
#include "features/asset_grid/scatter3d/scatter3d_positioned_card.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include "gallery_cards.h"

#include <clocale>

class Scatter3DGalleryViewTest : public QObject {
    Q_OBJECT

    quonta_test::TemporaryLibraries m_libraries;
    // Before the window: its image thread may still ask the cache while the engine goes.
    DecodedImageCache m_images{{.limits = {300ll * 1024 * 1024, 1000}}};
    GridWindow m_window;
    OffscreenStage &m_stage = m_window.stage;
    QStringList m_ids;
    QTemporaryDir m_media;

    SliverPrecomputedScatter3DGrid *sliver() const
    {
        return m_window.grid->findChild<SliverPrecomputedScatter3DGrid *>(QStringLiteral("scatter3DGrid"));
    }
    Gallery3DSettingsController *settings() const
    {
        return SettingsScope::of(*m_window.scope).gallery3DSettingsControllerProvider();
    }
    void setBackground(Gallery3DBackgroundType type, const QString &colour, const QString &source)
    {
        QTRY_VERIFY_WITH_TIMEOUT(settings()->state().hasValue(), 5000);
        settings()->updateSettings([&](const Gallery3DSettings &s) {
            Gallery3DSettings out = s;
            out.background.type = type;
            out.background.colorHex = colour;
            out.background.source = source;
            return out;
        });
    }
    void shootBoth(const QString &name)
    {
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            m_stage.shoot(QStringLiteral("gallery3d-%1-%2%3").arg(name, QString::fromLatin1(language), qEnvironmentVariable("QUONTA_SHOT_SUFFIX")));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C"); // for the video backdrop's libmpv
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Gallery"));
        QList<std::pair<QString, QImage>> pictures;
        const QColor colours[] = {QColor("#2a9d8f"), QColor("#e76f51"), QColor("#f4a261"), QColor("#264653"),
                                  QColor("#8ab17d"), QColor("#e9c46a"), QColor("#6d597a"), QColor("#b56576")};
        for (int i = 0; i < 40; ++i) {
            QImage image(i % 3 ? 480 : 320, i % 2 ? 320 : 420, QImage::Format_RGB32);
            image.fill(colours[i % 8]);
            for (int y = 0; y < image.height(); y += 40) // a stripe, so tilt and blur show
                for (int x = 0; x < image.width(); ++x)
                    image.setPixelColor(x, y, Qt::white);
            pictures.append({QStringLiteral("g/p%1.png").arg(i, 2, 10, QLatin1Char('0')), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 40);
        QVERIFY(m_window.open(QSize(1280, 800), &m_images));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.shownCount() == 40, 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        QTRY_VERIFY_WITH_TIMEOUT(control->set3dGalleryEnabled(true), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sliver() && sliver()->cardCount() > 0, 10000);
    }

    void cleanupTestCase() { m_window.close(); }

    void theGalleryRestsAndASelectionFliesToTheFront()
    {
        QVERIFY(!m_window.named("assetGridLayout")->isVisible());
        QVERIFY(sliver()->cardCount() <= 30);
        shootBoth(QStringLiteral("rest"));

        // Where there are shaders a card at rest is drawn through its layer exactly when its blur
        // shows, at a texture no larger than the card on screen; without shaders none is. The body
        // stays centred in its box whatever its turn and scale.
        auto *window = qobject_cast<QQuickWindow *>(m_stage.window());
        QVERIFY(window);
        const bool shaders = window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
        for (const auto &e : sliver()->scene()) {
            auto *card = qobject_cast<Scatter3DPositionedCard *>(cardShowing(sliver(), e.assetId));
            QVERIFY(card && card->body());
            const QPointF centre = card->body()->mapToItem(card, QPointF(card->body()->width() / 2, card->body()->height() / 2));
            QVERIFY(std::abs(centre.x() - card->width() / 2) < 0.01 && std::abs(centre.y() - card->height() / 2) < 0.01);
            if (card->lift() != 0)
                continue;
            QCOMPARE(card->layerEnabled(), shaders && e.blurSigma >= 0.5);
            if (card->layerEnabled())
                QVERIFY(card->layerTextureSize().width() <= std::ceil(e.width * window->effectiveDevicePixelRatio()) + 1);
        }

        const QStringList shown = m_window.model()->orderedIds();
        GridSelectionNotifier *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
        selection->select(shown.at(1));
        // In front of every other card once its fly-in has ended.
        QTRY_VERIFY_WITH_TIMEOUT(sliver()->scene().last().assetId == shown.at(1) && sliver()->selectionProgress() == 1.0, 10000);
        const auto &front = sliver()->scene().last();
        QVERIFY(front.width > 300);
        shootBoth(QStringLiteral("focus"));
        selection->deselectAll();
    }

    void aClickScrollsTheCardToTheFocalPlane()
    {
        QQuickItem *flick = m_window.named("assetGridFlickable");
        flick->setProperty("contentY", 900.0);
        QTest::qWait(300);
        // The nearest card that takes clicks (nearer ones that passed the viewer let them through).
        Scatter3DSceneEntry front;
        for (const auto &e : sliver()->scene())
            if (e.isInteractive)
                front = e;
        QQuickItem *card = cardShowing(sliver(), front.assetId);
        QVERIFY(card);
        QVERIFY(card->property("interactive").toBool());
        const QPointF middle = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        // The card the click reached is selected and flies to the focal plane: its index × 180 − 20.
        GridSelectionNotifier *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
        QTRY_COMPARE_WITH_TIMEOUT(selection->selectedIds().size(), 1, 3000);
        const int clicked = int(m_window.model()->orderedIds().indexOf(selection->selectedIds().first()));
        QVERIFY(clicked > 0);
        QTRY_COMPARE_WITH_TIMEOUT(flick->property("contentY").toDouble(), clicked * 180.0 - 20, 3000);
        flick->setProperty("contentY", 0.0);
        GridScope::of(*m_window.scope).gridSelectionProvider()->deselectAll();
    }

    void theControlsPanelTunesTheScene()
    {
        QQuickItem *button = m_window.named("scatter3DControlsButton");
        QVERIFY(button && button->isVisible());
        const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(button->property("panelOpen").toBool(), 3000);
        shootBoth(QStringLiteral("controls"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("panelOpen").toBool(), 3000);
    }

    void theBackdropsShow()
    {
        QImage backdrop(640, 400, QImage::Format_RGB32);
        backdrop.fill(QColor("#1d3557"));
        for (int x = 0; x < 640; x += 64)
            for (int y = 0; y < 400; ++y)
                backdrop.setPixelColor(x, y, QColor("#a8dadc"));
        const QString image = m_media.filePath(QStringLiteral("backdrop.png"));
        QVERIFY(backdrop.save(image));
        setBackground(Gallery3DBackgroundType::image, QStringLiteral("#FF101820"), image);
        QQuickItem *picture = m_window.named("scatter3DBackgroundImage");
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(picture->isVisible(), 5000);
        // At the top the "Assets (n)" header stays above the backdrop, which still reaches the
        // viewport's bottom; scrolled down, the backdrop fills the viewport from its top.
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QQuickItem *header = m_window.named("gridAssetsHeader");
        QQuickItem *shownBackdrop = m_window.named("scatter3DBackground");
        const auto sceneTop = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
        QCOMPARE(flick->property("contentY").toDouble(), 0.0);
        QVERIFY(header->height() > 0);
        QVERIFY(sceneTop(shownBackdrop) >= sceneTop(header) + header->height());
        QCOMPARE(sceneTop(shownBackdrop) + shownBackdrop->height(), sceneTop(flick) + flick->height());
        shootBoth(QStringLiteral("image"));
        flick->setProperty("contentY", 600.0);
        QTRY_COMPARE_WITH_TIMEOUT(sceneTop(shownBackdrop), sceneTop(flick), 3000);
        QCOMPARE(shownBackdrop->height(), flick->height());
        flick->setProperty("contentY", 0.0);

        // A file that cannot be read: the flat colour instead.
        setBackground(Gallery3DBackgroundType::image, QStringLiteral("#FF402030"), m_media.filePath(QStringLiteral("missing.png")));
        QQuickItem *backgroundItem = m_window.named("scatter3DBackground");
        QTRY_VERIFY_WITH_TIMEOUT(backgroundItem->property("imageFailed").toBool(), 5000);
        QVERIFY(backgroundItem->isVisible());

        // A video beside the library, named relative to its folder.
        const QString library = m_window.scope->libraryPath();
        QVERIFY(!library.isEmpty());
        QDir(library).mkpath(QStringLiteral("backdrops"));
        QVERIFY(!quonta_test::makeClip(QDir(library).filePath(QStringLiteral("backdrops/loop.mp4")), 2, QStringLiteral("purple"),
                                       QStringLiteral("navy"), 320, 200).isEmpty());
        setBackground(Gallery3DBackgroundType::video, QStringLiteral("#FF000000"), QStringLiteral("backdrops/loop.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(backgroundItem->property("videoShown").toBool(), 15000);
        shootBoth(QStringLiteral("video"));

        // Back to the default: nothing is drawn.
        setBackground(Gallery3DBackgroundType::color, QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!backgroundItem->isVisible(), 5000);
        QVERIFY(!backgroundItem->property("videoShown").toBool());
    }
};

QTEST_MAIN(Scatter3DGalleryViewTest)
#include "scatter3d_gallery_view_test.moc"
