// The image hover overlay in a real offscreen window, through a card as the grid draws it: the
// pointer rests on the card, then on its magnifier; the window dims and the box shows the
// picture beside the pointer; the wheel zooms it; the pointer going away closes it and gives the
// window's overlay lock back. Photographed in both sizing modes and zoomed under QUONTA_SHOT_DIR.
#include "hover_image_overlay_state.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/grid_cell_actions.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/preferences_store.h"
#include "hover_views_support.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>


namespace {

// A landscape picture with something to recognise when zoomed.
QString writePicture(const QString &path)
{
    QImage image(1500, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1500, 1000);
    g.setColorAt(0, QColor("#1d3557"));
    g.setColorAt(1, QColor("#e63946"));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor("#f1faee"));
    p.drawEllipse(QPointF(750, 500), 220, 220);
    p.setPen(QPen(QColor("#a8dadc"), 12));
    for (int x = 0; x < 1500; x += 150)
        p.drawLine(x, 0, x, 1000);
    p.end();
    image.save(path);
    return path;
}

// The sizes an Image is loaded at, from its first load on: each change of its requested size
// once it loads is another decode.
class LoadSizes : public QObject {
    Q_OBJECT
public:
    explicit LoadSizes(QQuickItem *image) : QObject(image), m_image(image)
    {
        connect(image, SIGNAL(statusChanged(QQuickImageBase::Status)), this, SLOT(seen()));
        connect(image, SIGNAL(sourceSizeChanged()), this, SLOT(seen()));
    }
    QList<QSize> sizes;

private slots:
    void seen()
    {
        const QSize size = m_image->property("sourceSize").toSize();
        if (m_image->property("status").toInt() != 0 && (sizes.isEmpty() || sizes.last() != size)) // not Image.Null
            sizes.append(size);
    }

private:
    QQuickItem *m_image;
};

// Calls `added` with each object given `parent` as its parent, as it is given it.
class ChildWatch : public QObject {
public:
    ChildWatch(QObject *parent, std::function<void(QObject *)> added) : m_parent(parent), m_added(std::move(added))
    {
        parent->installEventFilter(this);
    }
    ~ChildWatch() override
    {
        if (m_parent)
            m_parent->removeEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_parent && event->type() == QEvent::ChildAdded)
            m_added(static_cast<QChildEvent *>(event)->child());
        return false;
    }

private:
    QPointer<QObject> m_parent;
    std::function<void(QObject *)> m_added;
};

} // namespace

class HoverOverlayViewsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    QString m_picture;
    std::optional<PreviewSettingsState> m_settings;

    AssetIdState *lock() { return AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider(); }

    // The card at (300, 200), 250 square, as the grid hands it its hover layer.
    QQuickItem *placeCard()
    {
        QQuickItem *card = m_stage.place(
            "import Quonta.AssetGrid\nimport Quonta.AssetHover\n"
            "HoverableAssetCard { x: 300; y: 200; width: 250; height: 250; assetId: \"a\"\n"
            "  hoverLayer: Component { AssetCardHoverOverlay {} }\n"
            "  actions: GridCellActions {}\n"
            "  Rectangle { anchors.fill: parent; radius: 12; color: \"#3b6ea5\" } }");
        if (!card)
            return nullptr;
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        card->property("actions").value<GridCellActions *>()->setScope(m_scope.get());
        Asset asset;
        asset.id = QStringLiteral("a");
        asset.filename = QStringLiteral("harbour.png");
        asset.filePath = m_picture;
        asset.width = 1500;
        asset.height = 1000;
        card->setProperty("hoverAsset", QVariant::fromValue(CardAsset(asset)));
        auto *hover = card->findChild<HoverableCardState *>();
        HoverableCardState::Dependencies deps;
        deps.previewSettings = [] {
            PreviewSettingsState s;
            s.hoverDebutDelayMs = 0;
            return std::optional<PreviewSettingsState>(s);
        };
        hover->setDependencies(std::move(deps));
        return card;
    }

    QQuickItem *box() { return visibleNamed(m_stage.window()->contentItem(), QStringLiteral("hoverImageOverlayBox")); }
    bool pictureShown()
    {
        QQuickItem *picture = childNamed(m_stage.window()->contentItem(), QStringLiteral("hoverImageOverlayPicture"));
        return picture && picture->property("status").toInt() == 1; // Image.Ready
    }


    // Rests on the card, then on its magnifier; the overlay's state once it is open.
    HoverImageOverlayState *openOverlay(QQuickItem *card)
    {
        QTest::mouseMove(m_stage.window(), QPoint(400, 300));
        QTest::mouseMove(m_stage.window(), QPoint(410, 310));
        QQuickItem *trigger = nullptr;
        if (!QTest::qWaitFor([&] { return (trigger = visibleNamed(card, QStringLiteral("magnifierTrigger"))) != nullptr; }, 5000))
            return nullptr;
        // The picture's own state, not the video's that derives from it.
        HoverImageOverlayState *overlay = nullptr;
        for (HoverImageOverlayState *state : card->findChildren<HoverImageOverlayState *>())
            if (state->metaObject() == &HoverImageOverlayState::staticMetaObject)
                overlay = state;
        if (!overlay)
            return nullptr;
        HoverImageOverlayState::Dependencies deps;
        deps.previewSettings = [this] { return m_settings; };
        deps.markOpened = [](const QString &) {};
        overlay->setDependencies(std::move(deps));
        const QPoint at = centreOf(trigger);
        QTest::mouseMove(m_stage.window(), at);
        if (!QTest::qWaitFor([&] { return overlay->isOpen(); }, 5000))
            return nullptr;
        // The box now covers the trigger, whose exit starts the dismiss delay; the pointer at
        // rest near it holds the box open.
        if (!QTest::qWaitFor([&] { return !overlay->closing() && box() && pictureShown(); }, 5000))
            return nullptr;
        return overlay;
    }
private slots:
    void initTestCase()
    {
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        m_picture = writePicture(m_home.filePath(QStringLiteral("harbour.png")));
        QVERIFY(m_stage.open(QSize(1280, 800)));
    }
    void init() { m_settings = PreviewSettingsState{}; }
    void cleanup() { m_stage.clear(); }
    void cleanupTestCase() { m_scope.reset(); }

    void restingOnTheMagnifierOpensTheBoxAndLeavingClosesIt()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        // The card's layer, and the state with it, goes once the hover ends after a close.
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        QCOMPARE(lock()->assetId(), QStringLiteral("a"));
        QVERIFY(visibleNamed(m_stage.window()->contentItem(), QStringLiteral("hoverImageOverlayDimmer")));
        // Placed by the overlay layout, inside the window's margins.
        QQuickItem *b = box();
        QVERIFY(b);
        const QRectF expected = overlay->boxRect(QSizeF(1280, 800), overlay->anchor());
        QCOMPARE(QRectF(b->x(), b->y(), b->width(), b->height()), expected);
        QVERIFY(expected.left() >= 24 && expected.right() <= 1256 && expected.width() > 500);
        m_stage.shoot(QStringLiteral("hover-image-overlay-screen"));

        // Into the box, then away from it: the dismiss delay closes it.
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTest::mouseMove(m_stage.window(), centreOf(b) + QPoint(5, 5));
        QTRY_VERIFY(overlay->overOverlay());
        QTest::mouseMove(m_stage.window(), QPoint(40, 760));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || !overlay->isOpen(), 5000);
        QVERIFY(lock()->assetId().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
    }

    void theWheelZoomsThePicture()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        // The card's layer, and the state with it, goes once the hover ends after a close.
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        const QPoint at = centreOf(box());
        QTest::mouseMove(m_stage.window(), at);
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(at, m_stage.window()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_stage.window(), &wheel);
        }
        QTRY_VERIFY(overlay->zoomScale() > 2.4);
        QVERIFY(overlay->zoomX() <= 0 && overlay->zoomY() <= 0);
        m_stage.shoot(QStringLiteral("hover-image-overlay-zoomed"));
        overlay->close();
        QVERIFY(lock()->assetId().isEmpty());
    }

    void aDoubleClickInTheBoxOpensTheAsset()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        auto *actions = card->property("actions").value<GridCellActions *>();
        QSignalSpy opened(actions, &GridCellActions::openRequested);
        // The card's layer, and the state with it, goes once the hover ends after a close.
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        const QPoint at = centreOf(box());
        QTest::mouseMove(m_stage.window(), at);
        QTest::mouseDClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("a"));
        QVERIFY(GridScope::of(*m_scope).gridSelectionProvider()->isSelected(QStringLiteral("a")));
        QVERIFY(!overlay || !overlay->isOpen());
        QVERIFY(lock()->assetId().isEmpty());
    }

    void theFullScreenButtonOpensThePresentation()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        // The card's layer, and the state with it, goes once the hover ends after a close.
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        QQuickItem *b = box();
        QQuickItem *button = childNamed(b, QStringLiteral("hoverImageFullscreenButton"));
        QVERIFY(button);
        // Shown only while the pointer is in the box's lowest fifth.
        QTest::mouseMove(m_stage.window(), centreOf(b));
        QTest::mouseMove(m_stage.window(), centreOf(b) + QPoint(2, 2));
        QTRY_COMPARE(button->opacity(), 0.0);
        QTest::mouseMove(m_stage.window(), centreOf(button) - QPoint(2, 2));
        QTest::mouseMove(m_stage.window(), centreOf(button));
        QTRY_COMPARE(button->opacity(), 1.0);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(button));
        QObject *page = nullptr;
        QTRY_VERIFY((page = m_scope->findChild<QObject *>(QStringLiteral("presentationView"))) != nullptr
                    && page->property("opened").toBool());
        QVERIFY(!overlay || !overlay->isOpen());
        QVERIFY(lock()->assetId().isEmpty());
        m_stage.shoot(QStringLiteral("hover-image-presentation"));
        // Its end deletes the page and its controller.
        QPointer<QObject> controller = page->property("controller").value<QObject *>();
        QVERIFY(controller);
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(!controller);
        QVERIFY(!m_scope->findChild<QObject *>(QStringLiteral("presentationView")));
        m_stage.window()->setVisibility(QWindow::Windowed);
    }

    // The box's picture is asked for once, at the size the box shows it: a first load started
    // before the box had its size would decode the whole original, then decode it again.
    void theBoxDecodesItsPictureOnceAtTheSizeItShows()
    {
        QQuickItem *card = placeCard();
        QVERIFY(card);
        // The box's content is put in the window's content (the stage's parent) before it
        // completes, and its picture starts loading as it completes: watched from the moment it is
        // put there.
        QPointer<LoadSizes> loads;
        ChildWatch watch(m_stage.stage()->parentItem(), [&](QObject *child) {
            if (QQuickItem *picture = childNamed(child, QStringLiteral("hoverImageOverlayPicture")); picture && !loads)
                loads = new LoadSizes(picture);
        });
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        QVERIFY(loads);
        QQuickItem *picture = childNamed(m_stage.window()->contentItem(), QStringLiteral("hoverImageOverlayPicture"));
        const QSizeF shown = QSizeF(picture->width(), picture->height()) * m_stage.window()->effectiveDevicePixelRatio();
        QVERIFY(shown.width() > 500 && shown.width() < 1500);
        QCOMPARE(loads->sizes.size(), 1);
        const QSize asked = loads->sizes.first();
        QVERIFY2(std::abs(asked.width() - shown.width()) <= 1 && std::abs(asked.height() - shown.height()) <= 1,
                 qPrintable(QStringLiteral("asked %1x%2 for %3x%4").arg(asked.width()).arg(asked.height()).arg(shown.width()).arg(shown.height())));
        // What it holds is the picture at that size, not the original (1500 x 1000).
        QVERIFY(picture->implicitWidth() <= asked.width() + 2 && picture->implicitHeight() <= asked.height() + 2);
        overlay->close();
    }

    void theContentPanelModeKeepsToTheCentrePane()
    {
        m_settings->hoverPreviewSizingMode = HoverPreviewSizingMode::contentPanel;
        m_settings->hoverPreviewSize = 0.9;
        LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
        metrics->setContentAreaOffset(560);
        metrics->setContentAreaWidth(680);
        QQuickItem *card = placeCard();
        QVERIFY(card);
        // The card's layer, and the state with it, goes once the hover ends after a close.
        QPointer<HoverImageOverlayState> overlay = openOverlay(card);
        QVERIFY(overlay);
        QQuickItem *b = box();
        QVERIFY(b->x() >= 584 - 0.5);
        QVERIFY(b->x() + b->width() <= 1216 + 0.5);
        m_stage.shoot(QStringLiteral("hover-image-overlay-content-panel"));
        // The pointer rested on the trigger all along: the same box is still up.
        QVERIFY(overlay->isOpen() && !overlay->closing());
        QCOMPARE(box(), b);
        // Dropped with its box open (the card's layer goes): the lock goes back.
        delete card;
        QVERIFY(lock()->assetId().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!box(), 5000);
        metrics->setContentAreaWidth(0);
    }
};

QTEST_MAIN(HoverOverlayViewsTest)
#include "hover_overlay_views_test.moc"
