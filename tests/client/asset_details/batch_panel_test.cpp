// The panel of several selected assets over a real engine and a temporary library, in an
// offscreen window: its header, badge, card and sections; the heart, stars and reactions acting
// on every selected asset; a regeneration; the bulk actions with their toasts and question;
// photographed in both languages.
#include "details_panel_fixture.h"

#include "api/assets/write.h"
#include "batch_thumbnail_regeneration.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "features/asset_details/batch_panel_state.h"

#include <QSignalSpy>

namespace {

// Equal size and colour give equal pixels: the restore test relies on this to import a second
// picture with the content of four.png, while the five starting pictures each have their own
// colour.
QImage picture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage built from a size starts with undefined pixels, so the fill is what makes the
    // content repeatable.
    image.fill(color);
    return image;
}

// True only when the item and each ancestor up to the root are visible; a null item skips the loop
// and gives false.
bool shown(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return item != nullptr;
}

} // namespace

// The tests share one library and run in the order declared, so each leaves the assets as the next
// expects them. The last one permanently deletes two pictures, so a test added after it finds only
// three ids in m_ids.
class BatchPanelTest : public DetailsPanelFixture {
    Q_OBJECT

    QStringList m_asked;

    // Looked up afresh on each call and null while the panel has no such child, which is why waits
    // that may run early test batch() before using it.
    BatchPanelState *batch() const { return m_panel->findChild<BatchPanelState *>(); }
    // Sends a real click through the window instead of calling the state, so the item's own
    // handler is exercised; an unknown name ends the run in item().
    void tap(const char *name) { QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(item(name))); }
    // Puts the library back in the grid, selects the first three ids and returns once the panel
    // has caught up, so a test can tap at once.
    void selectThree()
    {
        QVERIFY(m_feed->settle());
        showLibrary();
        selection()->selectMultiple(m_ids.mid(0, 3));
        QTRY_VERIFY_WITH_TIMEOUT(batch() && batch()->count() == 3 && batch()->loadedCount() == 3, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(batch()->socialReady(), 3000);
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("BatchPanel"));
        // The order matters: tests take m_ids[0] as the wide picture, m_ids[1] as the tall one and
        // m_ids[3] as four.png. The import comes before openPanel(), which fills the grid from
        // m_ids.
        m_ids = m_libraries.importPictures({{QStringLiteral("wide.png"), picture({192, 108}, QColor("#1d5c8a"))},
                                            {QStringLiteral("tall.png"), picture({108, 192}, QColor("#3a7a3a"))},
                                            {QStringLiteral("square.png"), picture({120, 120}, QColor("#803060"))},
                                            {QStringLiteral("four.png"), picture({64, 64}, QColor("#c08020"))},
                                            {QStringLiteral("five.png"), picture({64, 64}, QColor("#207080"))}});
        QCOMPARE(m_ids.size(), 5);
        QVERIFY(openPanel(QSize(780, 1400), "AssetDetailsPanel { x: 410; width: 360; height: 1380 }",
                          [this](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
                              // Noted before the answer is looked up, so a dialog counts as asked
                              // whether it is answered here or really opens.
                              m_asked << type;
                              // Tests for the key, not the value: an invalid QVariant is a real
                              // answer, a dismissal, whereas nullopt lets the dialog open.
                              if (m_answers.contains(type))
                                  return m_answers.value(type);
                              return std::nullopt;
                          }));
    }
    void init()
    {
        m_answers.clear();
        m_asked.clear();
        french(false);
    }
    void cleanupTestCase()
    {
        // The stage goes first because the panel on it holds plain pointers to the scope; the feed
        // follows, as it listens to the scope released last.
        m_stage.clear();
        m_panel = nullptr;
        m_feed.reset();
        m_scope.reset();
    }

    // The header, the badge, the card and the sections of three pictures.
    void panelShowsTheSelection()
    {
        selectThree();
        QCOMPARE(item("batchHeaderTitle")->property("text").toString(), QStringLiteral("3 selected items"));
        QVERIFY(item("batchHeaderSubline")->property("text").toString().endsWith(QStringLiteral("  •  3 assets  •  Images")));
        QCOMPARE(item("batchStorageText")->property("text").toString(), QStringLiteral("MANAGED"));
        QCOMPARE(batch()->infoRows()->items().first().value, QStringLiteral("3"));
        QCOMPARE(batch()->sections(), (QStringList{"batch_properties", "batch_tags", "batch_folders", "batch_selection_info", "batch_actions"}));
        // The longer side becomes 220 and the other keeps the ratio: for 192 by 108, 220 * 108 /
        // 192 = 123.75; the tall picture gives the same numbers swapped.
        QCOMPARE(batch()->cardSize(m_ids[0]), QSizeF(220, 123.75));
        QCOMPARE(batch()->cardSize(m_ids[1]), QSizeF(123.75, 220));
        QCOMPARE(batch()->stackIds(), m_ids.mid(0, 3));
        QVERIFY(shown(item("batchSection_batch_actions")));
        QVERIFY(shown(item("batchRegenerate")) && !shown(item("batchRestoreAll")));
        m_stage.shoot(QStringLiteral("batch-panel-en"));
        // No switch back is needed at the end, since init() sets English before each test.
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(item("batchHeaderTitle")->property("text").toString(), QStringLiteral("3 éléments sélectionnés"), 2000);
        m_stage.shoot(QStringLiteral("batch-panel-fr"));
    }

    // The heart, the stars and the reactions act on every selected asset in the engine.
    void socialRowActsOnAll()
    {
        selectThree();
        tap("batchFavorite");
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(api::getAssetSocialMetadata(m_ids[i])).isFavorite, 3000);
        // The engine having stored the change is not enough: the next tap should clear the hearts,
        // so the panel itself must first know that all three are favourites.
        QTRY_VERIFY_WITH_TIMEOUT(batch()->allFavorite(), 3000);
        tap("batchFavorite");
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetSocialMetadata(m_ids[i])).isFavorite, 3000);

        tap("batchStar3");
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[i]).rating, std::optional<quint8>(3), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(batch()->commonRating(), 3, 3000);
        // The shared rating clears; a mixed selection takes the star tapped.
        tap("batchStar3");
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[i]).rating, std::nullopt, 3000);
        // Written straight to the engine, not through the panel: one asset has 2 and two have no
        // rating, which already counts as mixed.
        quonta::waitFor(api::setRatingForAssets({.assetIds = {m_ids[0]}, .rating = quint8(2)}));
        QTRY_VERIFY_WITH_TIMEOUT(batch()->mixedRatings(), 3000);
        m_stage.shoot(QStringLiteral("batch-mixed-en"));
        tap("batchStar3");
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[i]).rating, std::optional<quint8>(3), 3000);

        // 😀 on all, 🔥 on one: 🔥 is partial and a tap gives it to the others.
        for (int i = 0; i < 3; ++i)
            quonta::waitFor(api::addAssetReaction({.assetId = m_ids[i], .emoji = QStringLiteral("😀")}));
        quonta::waitFor(api::addAssetReaction({.assetId = m_ids[1], .emoji = QStringLiteral("🔥")}));
        // The three are already selected, so passing through two makes selectThree() a change of
        // selection and not a repeat.
        selection()->selectMultiple(m_ids.mid(0, 2));
        selectThree();
        QTRY_COMPARE_WITH_TIMEOUT(batch()->reactions(), (QStringList{"😀", "🔥"}), 3000);
        QCOMPARE(batch()->partialReactions(), QStringList{"🔥"});
        m_stage.shoot(QStringLiteral("batch-reactions-en"));
        batch()->tapReaction(QStringLiteral("🔥"));
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(api::getAssetSocialMetadata(m_ids[i])).reactions.contains(QStringLiteral("🔥")), 3000);
        // The picker marks what all carry; its pick goes to all.
        QTRY_VERIFY_WITH_TIMEOUT(batch()->partialReactions().isEmpty(), 3000);
        // The answer must be in place before the tap, because the responder looks it up when the
        // picker is requested.
        m_answers.insert(QStringLiteral("CardReactionPicker"), QStringLiteral("👍"));
        tap("batchReactionAdd");
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(api::getAssetSocialMetadata(m_ids[i])).reactions.contains(QStringLiteral("👍")), 3000);
        // Waits until the panel lists 😀, 🔥 and 👍 before clearing, so the clear starts from the
        // full set.
        QTRY_VERIFY_WITH_TIMEOUT(batch()->reactions().size() == 3, 3000);
        tap("batchReactionClear");
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(quonta::waitFor(api::getAssetSocialMetadata(m_ids[i])).reactions.isEmpty(), 3000);
    }

    // The bulk button makes every loaded selected asset's thumbnail again.
    void regenerationFromThePanel()
    {
        selectThree();
        auto &controller = BatchThumbnailRegenerationController::of(*m_scope);
        tap("batchRegenerate");
        // Not being active also holds before the run starts, so the completed count is needed to
        // tell a finished run from one not yet begun.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.state().isActive && controller.state().completed == 3, 5000);
        QCOMPARE(controller.state().failed, 0);
    }

    // Restore All with a trashed picture whose content an active one holds: the question is
    // dismissed, that one stays in the Trash, and the toast counts the one that came back.
    void restoreCountsWhatCameBack()
    {
        quonta::waitFor(api::moveAssetsToTrash({m_ids[3], m_ids[4]}));
        // Same size and colour as four.png, which is in the Trash by now, so this import becomes
        // the active holder of that content.
        const QStringList copy = m_libraries.importPictures({{QStringLiteral("copy/four.png"), picture({64, 64}, QColor("#c08020"))}});
        QCOMPARE(copy.size(), 1);
        NavigationScope::of(*m_scope).filterProvider()->showTrash();
        QVERIFY(m_feed->settle());
        showInGrid({stored(m_ids[3]), stored(m_ids[4])});
        selection()->selectMultiple(QStringList{m_ids[3], m_ids[4]});
        QTRY_VERIFY_WITH_TIMEOUT(batch() && batch()->count() == 2 && shown(item("batchRestoreAll")), 3000);
        m_answers.insert(QStringLiteral("DuplicateAlertDialog"), QVariant()); // dismissed
        // The spy is made before the tap, or a toast shown early would be missed.
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        tap("batchRestoreAll");
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty(), 5000);
        QVERIFY(m_asked.contains(QStringLiteral("DuplicateAlertDialog")));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("1 assets restored from trash"));
        QVERIFY(stored(m_ids[3]).deletedAt.has_value());
        QVERIFY(!stored(m_ids[4]).deletedAt.has_value());
        // The copy goes first, so four.png no longer has an active twin when it is restored; the
        // next test then finds the five original pictures active.
        quonta::waitFor(api::permanentlyDeleteAssets(copy));
        quonta::waitFor(api::restoreAssetsFromTrash({m_ids[3]}));
        NavigationScope::of(*m_scope).filterProvider()->showAll();
    }

    // The move to the Trash tells how many went and offers them back; in the Trash, Restore All
    // tells how many came back; Delete Forever asks (430 wide) and deletes only on a yes.
    void bulkTrashRestoreAndDelete()
    {
        selectThree();
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        tap("batchMoveToTrash");
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty(), 3000);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("3 assets moved to trash"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(stored(m_ids[i]).deletedAt.has_value());
        // Runs the toast's action directly, without a click on the snack bar; the assets must then
        // lose their deletion date.
        toasts()->lastAction()();
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!stored(m_ids[i]).deletedAt.has_value(), 3000);

        quonta::waitFor(api::moveAssetsToTrash(m_ids.mid(0, 3)));
        NavigationScope::of(*m_scope).filterProvider()->showTrash();
        QVERIFY(m_feed->settle());
        // The records are read again after the move, so the grid gets them with their deletion
        // dates.
        QList<Asset> trashed;
        for (int i = 0; i < 3; ++i)
            trashed << stored(m_ids[i]);
        showInGrid(trashed);
        selection()->selectMultiple(m_ids.mid(0, 3));
        QTRY_VERIFY_WITH_TIMEOUT(batch() && batch()->inTrash() && shown(item("batchRestoreAll")), 3000);
        QVERIFY(!shown(item("batchMoveToTrash")));
        m_stage.shoot(QStringLiteral("batch-trash-en"));
        french(true);
        m_stage.shoot(QStringLiteral("batch-trash-fr"));
        french(false);
        // Drops the toast of the earlier move; otherwise the wait below would pass on it at once.
        toasted.clear();
        tap("batchRestoreAll");
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty(), 3000);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("3 assets restored from trash"));

        quonta::waitFor(api::moveAssetsToTrash(m_ids.mid(0, 2)));
        QVERIFY(m_feed->settle());
        showInGrid({stored(m_ids[0]), stored(m_ids[1])});
        selection()->selectMultiple(m_ids.mid(0, 2));
        QTRY_VERIFY_WITH_TIMEOUT(batch()->count() == 2 && shown(item("batchDeleteForever")), 3000);
        // The question as it shows, then dismissed with Escape.
        tap("batchDeleteForever");
        // No answer is set for this type yet, so the real dialog opens and can be photographed and
        // closed by key.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("GlassConfirmationDialog")), 1, 3000);
        m_stage.shoot(QStringLiteral("batch-confirm-en"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QVERIFY(quonta::waitFor(api::getAssetById(m_ids[0])).has_value());
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), QVariant()); // dismissed
        tap("batchDeleteForever");
        // The count runs on from the first question. Waiting for 2 shows that the tap was handled;
        // without it, the check that the asset still exists could pass before anything happened.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("GlassConfirmationDialog")), 2, 3000);
        QVERIFY(quonta::waitFor(api::getAssetById(m_ids[0])).has_value());
        // Replaces the dismissal stored under the same key, so the third tap gets a yes.
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        tap("batchDeleteForever");
        // Asks the engine directly because stored() takes the value of the result, which a deleted
        // asset no longer has.
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetById(m_ids[0])).has_value()
                                     && !quonta::waitFor(api::getAssetById(m_ids[1])).has_value(), 3000);
        // showLibrary() reads every id in m_ids through stored(), so deleted ids must not stay in
        // the list.
        m_ids.remove(0, 2);
        NavigationScope::of(*m_scope).filterProvider()->showAll();
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(BatchPanelTest)
#include "batch_panel_test.moc"
