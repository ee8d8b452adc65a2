// The grid view as the window shows it, against the real engine on a temporary library: the
// assets header above the cells, a folder view with its sub-folder section, a one-tag view with
// its header, the rubber band drawn from empty space selecting the cards it crosses (the content
// stays put under the drag), a click beside the cards clearing the
// selection, the locked folder's Unlock Folder button through its password dialog, the wheel
// scrolling and, with Ctrl, zooming, the hover following a new layout, a search without hits,
// the 3D gallery flag turning the flat layout into the gallery with its controls, and the list
// layout's column header. Pictures in English and French.
#include "api/api_server.h"
#include "api/folders.h"
#include "api/settings.h"
#include "api/tags/write.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "grid_window.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "theme/theme_notifier.h"
#include "theme/theme_scope.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "support/temporary_libraries.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <functional>

class AssetGridViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    OffscreenStage &m_stage = m_window.stage;
    QStringList m_ids;
    QString m_folderId;
    QString m_tagId;
    QString m_vaultId;
    QQuickItem *m_grid = nullptr;

    void setFilter(const AssetFilter &filter) { m_window.setFilter(filter); }
    int shownCount() const { return m_window.shownCount(); }

    QList<QQuickItem *> shownCards() const
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *card : m_grid->findChildren<QQuickItem *>(QStringLiteral("assetGridItemCard")))
            if (card->isVisible() && card->parentItem() && card->parentItem()->isVisible())
                shown.append(card);
        return shown;
    }
    // A card whose middle the viewport shows (cells of the band above and below are made too),
    // and that middle in window coordinates; null when there is none.
    QQuickItem *cardOnScreen(QPoint *middle) const
    {
        QQuickItem *flick = m_window.named("assetGridFlickable");
        const QRectF viewport = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height())).adjusted(0, 20, -30, -20);
        for (QQuickItem *card : shownCards()) {
            const QPointF at = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
            if (viewport.contains(at)) {
                *middle = at.toPoint();
                return card;
            }
        }
        return nullptr;
    }
    // A card on screen whose place held still for a moment: cards settle after a load, and a
    // click at a place read too early lands on another card or none.
    QQuickItem *settledCardOnScreen(QPoint *middle) const
    {
        QQuickItem *card = nullptr;
        QPoint before(-1, -1);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QPoint now;
            QQuickItem *seen = cardOnScreen(&now);
            if (seen && seen == card && now == before) {
                *middle = now;
                return card;
            }
            card = seen;
            before = now;
            QTest::qWait(100);
        }
        return nullptr;
    }
    void sendWheel(QPoint at, int angleY, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent wheel(at, m_stage.window()->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &wheel);
    }
    // The window's hovered asset (whose card shows its hover buttons) is a card that is hovered,
    // and no other card counts itself hovered. Empty when they agree, else what disagrees.
    QString hoverDisagreement() const
    {
        const QString claimed = AssetHoverScope::of(*m_window.scope).assetHoverProvider()->assetId();
        bool claimHeld = claimed.isEmpty();
        for (QQuickItem *card : shownCards()) {
            const QString id = card->property("assetId").toString();
            const bool hovered = card->property("hoverState").value<QObject *>()->property("hovered").toBool();
            if (hovered != (!claimed.isEmpty() && id == claimed))
                return QStringLiteral("card %1 hovered=%2, claimed %3").arg(id).arg(hovered).arg(claimed);
            claimHeld = claimHeld || (hovered && id == claimed);
        }
        return claimHeld ? QString() : QStringLiteral("%1 claimed by no hovered card").arg(claimed);
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("View"));
        QList<std::pair<QString, QImage>> pictures;
        const QColor colours[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue, Qt::darkRed, Qt::darkGreen};
        for (int i = 0; i < 12; ++i) {
            QImage image(i % 3 ? 320 : 200, i % 2 ? 200 : 280, QImage::Format_RGB32);
            image.fill(colours[i % 6]);
            pictures.append({QStringLiteral("view/p%1.png").arg(i, 2, 10, QLatin1Char('0')), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 12);
        const Folder holidays = quonta::waitFor(api::createFolder({.name = QStringLiteral("Holidays"), .parentId = std::nullopt}));
        m_folderId = holidays.id;
        for (const char *child : {"Beach", "Mountains", "City"})
            quonta::waitFor(api::createFolder({.name = QString::fromLatin1(child), .parentId = holidays.id}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = m_ids.mid(0, 5), .folderId = holidays.id}));
        Tag sunset;
        sunset.name = QStringLiteral("Sunset");
        sunset.color = QStringLiteral("#e0457b");
        sunset.isStarred = true;
        m_tagId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = sunset}));
        quonta::waitFor(api::addTagToAssets({.assetIds = m_ids.mid(4, 4), .group = QStringLiteral("default"), .tagId = m_tagId}));

        // Making the cards' thumbnails warns of nothing (a loader left without a file once
        // warned about its empty URL for every card).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Invalid empty URL")));
        QVERIFY(m_window.open(QSize(1100, 760)));
        m_grid = m_window.grid;
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
    }

    void cleanupTestCase()
    {
        m_window.close();
    }

    void theAssetsHeaderCountsTheResult()
    {
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            QQuickItem *count = m_window.named("gridAssetsCount");
            QVERIFY(count && count->isVisible());
            QCOMPARE(count->property("text").toString(),
                     QString::fromLatin1(language) == QLatin1String("en") ? QStringLiteral("Assets (12)") : QStringLiteral("Ressources (12)"));
            m_stage.shoot(QStringLiteral("grid-view-all-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

    void aFolderViewShowsItsSubfoldersAboveItsAssets()
    {
        setFilter(AssetFilter::byFolderId(m_folderId));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 5, 20000);
        QQuickItem *section = m_window.named("gridSubfolders");
        QTRY_VERIFY_WITH_TIMEOUT(section->isVisible() && section->height() > 100, 10000);
        QQuickItem *header = m_window.named("gridAssetsHeader");
        QVERIFY(header->y() >= section->y() + section->height());
        QVERIFY(!m_window.named("gridTagHeader")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-folder-en"));
    }

    void theRubberBandSelectsFromEmptySpaceWithoutMovingTheContent()
    {
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QQuickItem *header = m_window.named("gridAssetsHeader");
        auto *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
        selection->deselectAll();
        // From the empty right half of the assets header down over the first row of cards.
        const QPointF start = header->mapToScene(QPointF(header->width() * 0.55, 6));
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, start.toPoint());
        const double contentBefore = flick->property("contentY").toDouble();
        QPointF at = start;
        for (int i = 0; i < 12; ++i) {
            at += QPointF(-18, 22);
            QTest::mouseMove(m_stage.window(), at.toPoint());
        }
        QQuickItem *marquee = m_window.named("assetGridMarquee");
        QTRY_VERIFY_WITH_TIMEOUT(marquee->property("active").toBool(), 3000);
        m_stage.shoot(QStringLiteral("grid-view-rubber-band-en"));
        QTRY_VERIFY_WITH_TIMEOUT(!selection->state().selectedIds().isEmpty(), 3000);
        QCOMPARE(flick->property("contentY").toDouble(), contentBefore);
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!marquee->property("active").toBool(), 3000);
        QVERIFY(!selection->state().selectedIds().isEmpty()); // the selection stays
    }

    // A click on empty space (beside the assets' header, below the last card) selects nothing and
    // empties the details panel; a click on a card selects it instead.
    void aClickBesideTheCardsClearsTheSelection()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12 && !shownCards().isEmpty(), 20000);
        auto *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
        QQuickItem *header = m_window.named("gridAssetsHeader");
        QTRY_VERIFY_WITH_TIMEOUT(header->isVisible() && header->width() > 0, 5000);
        const QPoint besideHeader = header->mapToScene(QPointF(header->width() * 0.5, 8)).toPoint();
        selection->selectMultiple(m_ids.mid(0, 3));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, besideHeader);
        QTRY_VERIFY_WITH_TIMEOUT(selection->state().selectedIds().isEmpty(), 3000);

        QPoint onCard;
        QQuickItem *card = settledCardOnScreen(&onCard);
        QVERIFY(card);
        const QString cardId = card->property("assetId").toString();
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, onCard, 300);
        QTRY_COMPARE_WITH_TIMEOUT(selection->state().selectedIds(), QStringList{cardId}, 3000);
        // A right click beside the cards is the background menu's, not a deselection.
        QTest::mouseClick(m_stage.window(), Qt::RightButton, {}, besideHeader, 300);
        QCOMPARE(selection->state().selectedIds(), QStringList{cardId});
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, besideHeader, 300);
        QTRY_VERIFY_WITH_TIMEOUT(selection->state().selectedIds().isEmpty(), 3000);
    }

    // Ctrl with the wheel turned away from the user makes the tiles larger, towards the user
    // smaller, one step per burst; the wheel alone leaves the zoom.
    void ctrlWheelZoomsTheWayTheWheelTurns()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        control->setZoomLevel(0.45);
        GridZoomInteraction *interaction = CenterPanelScope::of(*m_window.scope).gridZoomInteractionProvider();
        const QPoint middle(550, 400);
        struct Step {
            int angle;
            double zoom;
        };
        for (const Step step : {Step{120, 0.50}, Step{-120, 0.45}, Step{-120, 0.40}}) {
            sendWheel(middle, step.angle, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(control->zoomLevel(), step.zoom, 3000);
            QTRY_VERIFY_WITH_TIMEOUT(!interaction->state(), 3000);
        }
        control->setZoomLevel(0.45);
    }

    // A card hovered when the layout changes under the pointer (Ctrl + wheel, another layout)
    // does not keep its hover buttons: the window's hovered asset stays a card that is hovered.
    void theHoverFollowsANewLayout()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12 && !shownCards().isEmpty(), 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        GridZoomInteraction *interaction = CenterPanelScope::of(*m_window.scope).gridZoomInteractionProvider();
        AssetHover *hover = AssetHoverScope::of(*m_window.scope).assetHoverProvider();
        const LayoutMode before = control->layoutMode();
        struct Change {
            const char *name;
            std::function<void(QPoint)> apply;
        };
        const Change changes[] = {
            {"ctrl+wheel", [&](QPoint at) { sendWheel(at, 120, Qt::ControlModifier); }},
            {"list layout", [&](QPoint) { control->setLayoutMode(LayoutMode::list); }},
            {"grid layout", [&](QPoint) { control->setLayoutMode(LayoutMode::grid); }},
        };
        for (const Change &change : changes) {
            QPoint at;
            QQuickItem *card = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT(!interaction->state(), change.name, 5000);
            card = settledCardOnScreen(&at);
            QVERIFY2(card, change.name);
            QTest::mouseMove(m_stage.window(), at - QPoint(3, 3));
            QTest::mouseMove(m_stage.window(), at);
            QTRY_VERIFY2_WITH_TIMEOUT(hover->assetId() == card->property("assetId").toString(), change.name, 3000);
            change.apply(at);
            QTRY_VERIFY2_WITH_TIMEOUT(!interaction->state(), change.name, 3000);
            // The picture is taken after the new layout has been drawn.
            m_stage.shoot(QStringLiteral("grid-view-hover-%1").arg(QString::fromLatin1(change.name).replace('+', '-').replace(' ', '-')));
            const QString disagreement = hoverDisagreement();
            QVERIFY2(disagreement.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(change.name), disagreement)));
            QTest::mouseMove(m_stage.window(), QPoint(2, 2));
        }
        control->setLayoutMode(before);
        control->setZoomLevel(0.45);
    }

    // A search that leaves nothing says so, instead of inviting an import into a full library.
    void aSearchWithoutHitsSaysNothingMatches()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        SearchQuery *search = NavigationScope::of(*m_window.scope).searchQueryProvider();
        search->setState(QStringLiteral("zebra-that-is-not-there"));
        QQuickItem *state = m_window.named("gridEmptyState");
        QTRY_VERIFY_WITH_TIMEOUT(state->property("item").value<QObject *>() != nullptr, 20000);
        auto *body = state->property("item").value<QQuickItem *>();
        QQuickItem *placeholder = body->findChild<QQuickItem *>(QStringLiteral("emptyGridPlaceholder"));
        QVERIFY(placeholder && placeholder->isVisible());
        Theme *theme = m_stage.ui().theme();
        QSignalSpy themeLoaded(installThemeProvider(*m_window.scope, *theme), &ThemeNotifier::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!themeLoaded.isEmpty(), 10000);
        for (const char *themeId : {"quonta_dark", "clean_light"}) {
            theme->setTheme(QString::fromLatin1(themeId));
            QTRY_COMPARE_WITH_TIMEOUT(theme->current().id(), QString::fromLatin1(themeId), 5000);
            for (const char *language : {"en", "fr"}) {
                m_stage.ui().localization()->apply(QString::fromLatin1(language));
                QCOMPARE(placeholder->property("title").toString(),
                         QString::fromLatin1(language) == QLatin1String("en") ? QStringLiteral("No Matching Assets")
                                                                            : QStringLiteral("Aucun fichier correspondant"));
                m_stage.shoot(QStringLiteral("grid-view-no-results-%1-%2").arg(QString::fromLatin1(themeId), QString::fromLatin1(language)));
            }
        }
        theme->setTheme(QStringLiteral("quonta_dark"));
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        search->clear();
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12 && !state->property("item").value<QObject *>(), 20000);
    }

    void aOneTagViewShowsTheTagHeader()
    {
        setFilter(AssetFilter::byTagId(m_tagId));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 4, 20000);
        QQuickItem *tagHeader = m_window.named("gridTagHeader");
        QTRY_VERIFY_WITH_TIMEOUT(tagHeader->isVisible(), 10000);
        QCOMPARE(tagHeader->property("name").toString(), QStringLiteral("Sunset"));
        QCOMPARE(tagHeader->property("assetCount").toInt(), 4);
        QVERIFY(tagHeader->property("isStarred").toBool());
        QVERIFY(!m_window.named("gridSubfolders")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-tag-header-en"));
    }

    // A locked folder shows its locked state, and a view without assets (an empty folder, no
    // favourites) its empty state, over the whole view and without the assets' content.
    void theLockedAndEmptyStatesFillTheView()
    {
        const Folder vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt}));
        m_vaultId = vault.id;
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = vault.id, .securityLevel = QStringLiteral("ui_only")}));
        quonta::waitFor(api::lockFolderSession(vault.id));
        const Folder empty = quonta::waitFor(api::createFolder({.name = QStringLiteral("Empty"), .parentId = std::nullopt}));
        // The window's folder tree is told by the engine's events; this harness reads it again.
        FoldersScope::of(*m_window.scope).foldersWithCountsProvider()->invalidate();
        struct Row {
            const char *name;
            AssetFilter filter;
            const char *state; // the body made and shown
        };
        const Row rows[] = {
            {"locked", AssetFilter::byFolderId(vault.id), "gridLockedState"},
            {"empty-folder", AssetFilter::byFolderId(empty.id), "gridEmptyState"},
            {"empty-favourites", AssetFilter(AssetFilter_Favorites{}), "gridEmptyState"},
        };
        for (const Row &row : rows) {
            setFilter(row.filter);
            QQuickItem *state = m_window.named(row.state); // the body's loader
            QTRY_VERIFY2_WITH_TIMEOUT(state->property("item").value<QObject *>() != nullptr, row.name, 20000);
            QCOMPARE(state->height(), m_grid->height());
            QVERIFY2(!m_window.named("assetGridFlickable")->isVisible(), row.name);
            for (const char *language : {"en", "fr"}) {
                m_stage.ui().localization()->apply(QString::fromLatin1(language));
                m_stage.shoot(QStringLiteral("grid-view-%1-%2").arg(QString::fromLatin1(row.name), QString::fromLatin1(language)));
            }
            m_stage.ui().localization()->apply(QStringLiteral("en"));
        }
    }

    // The locked screen's Unlock Folder button asks for the master password in the window's
    // dialog. Cancelling leaves the folder shut; a wrong password is refused there (a toast, the
    // field emptied, the dialog stays); the right one unlocks the folder for the session and
    // opens it.
    void theUnlockButtonAsksForThePasswordAndOpensTheFolder()
    {
        QVERIFY(!m_vaultId.isEmpty());
        // Typing reaches the dialog's field only in the active window.
        m_stage.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_stage.window()));
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        DialogHost dialogs({.overlay = [this] { return m_stage.stage(); }});
        m_grid->setProperty("dialogs", QVariant::fromValue<QObject *>(&dialogs));
        FolderUnlockState *unlock = FoldersScope::of(*m_window.scope).folderUnlockStateProvider();
        QSignalSpy toasts(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        // The lock and folders of the case before land first: their recount reads the view again.
        QVERIFY(m_window.feed->settle());
        setFilter(AssetFilter::byFolderId(m_vaultId));
        QQuickItem *locked = m_window.named("gridLockedState");
        QTRY_VERIFY_WITH_TIMEOUT(locked->property("item").value<QObject *>() != nullptr, 20000);

        const auto pressUnlock = [&]() -> QQuickItem * {
            auto *body = locked->property("item").value<QQuickItem *>();
            QQuickItem *button = body ? body->findChild<QQuickItem *>(QStringLiteral("unlockFolderButton")) : nullptr;
            if (!button)
                return nullptr;
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
            QQuickItem *field = nullptr;
            const bool focused = QTest::qWaitFor(
                [&] {
                    field = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("passwordField"));
                    return field && field->hasActiveFocus();
                },
                5000);
            return focused ? field : nullptr;
        };
        const auto type = [&](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(m_stage.window(), c.toLatin1());
            QTest::keyClick(m_stage.window(), Qt::Key_Return);
        };

        QPointer<QQuickItem> field = pressUnlock();
        QVERIFY(field);
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(field.isNull(), 5000);
        QVERIFY(!unlock->isUnlocked(m_vaultId));
        QVERIFY(locked->property("item").value<QObject *>() != nullptr);

        field = pressUnlock();
        QVERIFY(field);
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            m_stage.shoot(QStringLiteral("grid-unlock-dialog-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        type(QStringLiteral("wrong horse"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, 10000);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Incorrect password"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!unlock->isUnlocked(m_vaultId));

        type(QStringLiteral("correct horse"));
        QTRY_VERIFY_WITH_TIMEOUT(unlock->isUnlocked(m_vaultId), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(field.isNull(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(locked->property("item").value<QObject *>() == nullptr, 10000);
        const AssetFilter shown = NavigationScope::of(*m_window.scope).filterProvider()->state();
        QVERIFY(shown.as<AssetFilter_ByFolderId>() && shown.as<AssetFilter_ByFolderId>()->folderId == m_vaultId);
        QCOMPARE(toasts.count(), 1);
        m_grid->setProperty("dialogs", QVariant());
    }

    void theWheelScrollsAndTheGalleryFlagShowsTheGallery()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        control->setZoomLevel(0.9);
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentHeight").toDouble() > flick->height() + 200, 10000);
        const QPoint middle(550, 400);
        QWheelEvent wheel(middle, m_stage.window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &wheel);
        QTRY_COMPARE_WITH_TIMEOUT(flick->property("contentY").toDouble(), 120.0, 3000);

        control->set3dGalleryEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(control->is3dGalleryEnabled(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.named("scatter3DGrid"), 5000);
        QVERIFY(!m_window.named("assetGridLayout")->isVisible());
        QVERIFY(m_window.named("scatter3DControlsCorner")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_window.named("scatter3DGrid")->property("cardCount").toInt() == 12, 5000);
        control->set3dGalleryEnabled(false);
        control->setZoomLevel(0.45);
    }

    // The list's column header: pinned over the rows while they scroll, its columns over the
    // rows' columns, a click on name, size or date added sorting by it (again: the other way),
    // the other columns doing nothing. Pictures in both languages, light and dark.
    void theListLayoutPinsItsColumnHeaderAndSortsFromIt()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        QVERIFY(control->setLayoutMode(LayoutMode::list));
        QVERIFY(control->setZoomLevel(0.45));
        QQuickItem *header = m_window.named("listLayoutHeader");
        QTRY_VERIFY_WITH_TIMEOUT(header->isVisible(), 5000);
        QCOMPARE(header->height(), 48.0);
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentHeight").toDouble() > flick->height() + 200, 10000);

        // The columns stand over every shown row's columns.
        const auto sceneX = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).x(); };
        const auto shownRows = [&](const char *name) {
            QList<QQuickItem *> shown;
            for (QQuickItem *cell : m_grid->findChildren<QQuickItem *>(QString::fromLatin1(name)))
                if (cell->isVisible())
                    shown << cell;
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownRows("listAssetCardSize").size(), 12, 5000);
        for (const auto &[headerCell, rowCell] : {std::pair{"listHeaderSize", "listAssetCardSize"},
                                                  std::pair{"listHeaderDateAdded", "listAssetCardDate"},
                                                  std::pair{"listHeaderDimensions", "listAssetCardDimensions"}})
            for (QQuickItem *cell : shownRows(rowCell))
                QCOMPARE(sceneX(cell), sceneX(m_window.named(headerCell)));
        for (QQuickItem *cell : shownRows("listAssetCardDimensions"))
            QVERIFY(!cell->property("text").toString().isEmpty());

        // Scrolled, it stays at the top of the view with the rows passing under it.
        flick->setProperty("contentY", 400.0);
        QTRY_COMPARE_WITH_TIMEOUT(header->mapToScene(QPointF(0, 0)).y(), flick->mapToScene(QPointF(0, 0)).y(), 3000);

        struct Click {
            const char *cell;
            StandardSortField field; // after the click
            bool ascending;
        };
        const QString dateKey = m_window.frame()->viewKey();
        QVERIFY(control->setStandardSortField(StandardSortField::name));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.frame()->viewKey() != dateKey && shownCount() == 12 && header->isVisible(), 10000);
        const Click clicks[] = {
            {"listHeaderSize", StandardSortField::fileSize, false},   // another column: descending
            {"listHeaderSize", StandardSortField::fileSize, true},    // the same again: reversed
            {"listHeaderName", StandardSortField::name, true},        // name starts ascending
            {"listHeaderDimensions", StandardSortField::name, true},  // no sort behind it
            {"listHeaderDateAdded", StandardSortField::dateAdded, false},
        };
        for (const Click &click : clicks) {
            const QString shownKey = m_window.frame()->viewKey();
            const bool resorts = !(control->current().sortField == SortField::standard(click.field))
                                 || control->current().sortAscending != click.ascending;
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(m_window.named(click.cell)));
            QTRY_COMPARE_WITH_TIMEOUT(control->current().sortField, SortField::standard(click.field), 3000);
            QTRY_COMPARE_WITH_TIMEOUT(control->current().sortAscending, click.ascending, 3000);
            // The next click goes to the re-sorted view once it shows.
            if (resorts)
                QTRY_VERIFY_WITH_TIMEOUT(m_window.frame()->viewKey() != shownKey && shownCount() == 12 && header->isVisible(), 10000);
        }

        ThemeNotifier *theme = installThemeProvider(*m_window.scope, *m_stage.ui().theme());
        for (const char *look : {"clean_light", "quonta_dark"}) {
            quonta::waitFor(theme->setTheme(QString::fromLatin1(look)));
            for (const char *language : {"en", "fr"}) {
                m_stage.ui().localization()->apply(QString::fromLatin1(language));
                const bool english = QLatin1String(language) == QLatin1String("en");
                for (const auto &[cell, en, fr] : {std::tuple{"listHeaderName", "Name", "Nom"},
                                                   std::tuple{"listHeaderDimensions", "Dimensions", "Dimensions"},
                                                   std::tuple{"listHeaderExtension", "Ext", "Ext"},
                                                   std::tuple{"listHeaderSize", "Size", "Taille"},
                                                   std::tuple{"listHeaderDateAdded", "Date Added", "Date d'ajout"}})
                    QCOMPARE(m_window.named(cell)->property("label").toString(), QString::fromUtf8(english ? en : fr));
                m_stage.shoot(QStringLiteral("grid-view-list-%1-%2").arg(QString::fromLatin1(look), QString::fromLatin1(language)));
            }
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
        m_stage.ui().theme()->setNotifier(nullptr);
        QVERIFY(control->setLayoutMode(LayoutMode::masonry));
    }
};

QTEST_MAIN(AssetGridViewTest)
#include "asset_grid_view_test.moc"
