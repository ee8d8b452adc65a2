// What the grid view's own actions do to the real engine's library, through a real window: Ctrl+A
// over a result of which only the first page is loaded selects the whole result; the inline
// rename renames the file once for Enter followed by the loss of focus, leaves the field only
// by committing (Escape sends nothing), and refuses a name that is not one before any engine
// call, with the old name back in the field and the toast; Clear History empties the recently
// viewed history and nothing else.
#include "api/assets/grid_page.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "features/asset_grid/cards/asset_card_model.h"
#include "core/grid/grid_selection.h"
#include "grid_window.h"
#include "support/temporary_libraries.h"
#include "widgets/quonta_snack_bar.h"

#include <QImage>
#include <QSignalSpy>

namespace {

QString fileNameOf(const QString &assetId)
{
    const std::optional<Asset> asset = quonta::waitFor(api::getAssetById(assetId));
    return asset ? asset->filename : QString();
}

} // namespace

class GridActionsEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    QStringList m_ids;

    // The card model of the asset shown first, once it is on screen.
    AssetCardModel *firstCard() const
    {
        const QString first = m_window.model() && m_window.model()->count() > 0 ? m_window.model()->orderedIds().first() : QString();
        for (AssetCardModel *card : m_window.grid->findChildren<AssetCardModel *>())
            if (card->asset().id() == first && card->parent())
                return card;
        return nullptr;
    }
    QQuickItem *fieldOf(AssetCardModel *card) const
    {
        return qobject_cast<QQuickItem *>(card->parent())->findChild<QQuickItem *>(QStringLiteral("assetCardRenameField"));
    }
    QQuickWindow *window() const { return m_window.stage.window(); }
    // The grid header's row is laid out after its buttons show: a button first stands past the
    // window's right edge, so the click waits until it is shown inside the window.
    void clickOnceInPlace(QQuickItem *button)
    {
        const auto centre = [button] { return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)); };
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible() && QRectF(QPointF(), window()->size()).contains(centre()), 5000);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre().toPoint());
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Actions"));
        // More assets than the first page takes (300 before the view has measured itself, fewer
        // after), so the result is only partly loaded.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 420; ++i)
            pictures.append({QStringLiteral("actions/p%1.png").arg(i, 3, 10, QLatin1Char('0')), image});
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 420);
        QVERIFY(m_window.open(QSize(900, 640)));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.shownCount() > 0, 20000);
    }

    void cleanupTestCase() { m_window.close(); }

    void ctrlAOverAPartlyLoadedResultSelectsTheWholeResult()
    {
        AssetGridModel *model = m_window.model();
        QTRY_COMPARE_WITH_TIMEOUT(m_window.frame()->totalCount(), 420, 20000);
        QVERIFY2(model->count() < 420, qPrintable(QString::number(model->count())));
        auto *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
        selection->deselectAll();
        m_window.grid->forceActiveFocus();
        QTRY_VERIFY_WITH_TIMEOUT(m_window.grid->hasActiveFocus(), 3000);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selection->state().selectedIds().size(), 420, 20000);
        const QStringList selected = selection->state().selectedIds();
        QCOMPARE(QSet<QString>(selected.cbegin(), selected.cend()), QSet<QString>(m_ids.cbegin(), m_ids.cend()));
        QVERIFY(model->count() < 420); // selecting loaded nothing more
        selection->deselectAll();
    }

    void inlineRenameCommitsOnceAndRefusesNamesThatAreNotOnes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escapeFirst"); // Escape before Enter
        QTest::addColumn<bool>("renamed");
        QTest::newRow("a new name, Enter then blur") << QStringLiteral("harbor.png") << false << true;
        QTest::newRow("Escape sends nothing; Enter commits") << QStringLiteral("river.png") << true << true;
        QTest::newRow("a path separator") << QStringLiteral("../outside.png") << false << false;
        QTest::newRow("a backslash") << QStringLiteral("a\\b.png") << false << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("spaces only") << QStringLiteral("   ") << false << false;
    }

    void inlineRenameCommitsOnceAndRefusesNamesThatAreNotOnes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, escapeFirst);
        QFETCH(bool, renamed);
        m_window.setFilter(AssetFilter::all());
        AssetCardModel *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = firstCard()) != nullptr, 10000);
        const QString assetId = card->asset().id();
        const QString before = fileNameOf(assetId);
        QQuickItem *field = fieldOf(card);
        QVERIFY(field);
        QSignalSpy failed(card, &AssetCardModel::renameFailed);
        QSignalSpy toasts(m_window.stage.ui().snackBar(), &QuontaSnackBar::shown);

        card->beginRename();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 3000);
        QCOMPARE(field->property("text").toString(), before);
        // The whole name is selected: typing replaces it; Backspace empties it first.
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const QChar c : typed)
            QTest::keyClick(window(), c.toLatin1());
        if (escapeFirst) {
            QTest::keyClick(window(), Qt::Key_Escape);
            QVERIFY(card->renaming()); // no cancel: the field stays until it is committed
            QCOMPARE(fileNameOf(assetId), before);
            QCOMPARE(failed.count(), 0);
        }
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!card->renaming(), 3000);
        m_window.grid->forceActiveFocus(); // the blur after Enter commits nothing more

        if (renamed) {
            QTRY_COMPARE_WITH_TIMEOUT(fileNameOf(assetId), typed, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(card->property("displayName").toString(), typed, 10000);
            QCOMPARE(failed.count(), 0);
            QVERIFY(toasts.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 3000);
            QCOMPARE(field->property("text").toString(), before);
            QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, 3000);
            QCOMPARE(toasts.first().first().toString(), QStringLiteral("Could not rename asset."));
            QCOMPARE(fileNameOf(assetId), before);
        }
    }

    void clearHistoryEmptiesTheViewedHistoryOnly()
    {
        for (const QString &id : m_ids.mid(0, 3))
            quonta::waitFor(api::markAssetOpened(id));
        quonta::waitFor(api::setAssetFavorite({.assetId = m_ids[1], .isFavorite = true}));
        // The renames above opened assets too: the view shows whatever the history holds.
        const auto viewedCount = [] {
            return quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::recentlyUsed(), .limit = 50, .offset = 0})).totalCount;
        };
        const qint64 viewed = viewedCount();
        QVERIFY(viewed >= 3);
        m_window.setFilter(AssetFilter::recentlyUsed());
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), int(viewed), 20000);
        QQuickItem *button = m_window.named("gridClearHistory");
        QVERIFY(button);
        QSignalSpy toasts(m_window.stage.ui().snackBar(), &QuontaSnackBar::shown);
        clickOnceInPlace(button);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, 10000);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Recently viewed history cleared"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!button->isVisible(), 5000);

        // The history is empty for the engine too; the assets and their marks are all still there.
        QCOMPARE(viewedCount(), 0);
        const AssetGridPage favourites = quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter(AssetFilter_Favorites{}), .limit = 50, .offset = 0}));
        QCOMPARE(quonta_test::idsOf(favourites.assets), QStringList{m_ids[1]});
        m_window.setFilter(AssetFilter::all());
        QTRY_COMPARE_WITH_TIMEOUT(m_window.frame()->totalCount(), 420, 20000);
    }

    void clearHistoryInTheRecentImportsViewShowsThemAgain()
    {
        quonta::waitFor(api::markAssetOpened(m_ids[5]));
        m_window.setFilter(AssetFilter(AssetFilter_Recent{}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.frame()->totalCount(), 420, 20000);
        QQuickItem *button = m_window.named("gridClearHistory");
        QVERIFY(button);
        QSignalSpy toasts(m_window.stage.ui().snackBar(), &QuontaSnackBar::shown);
        clickOnceInPlace(button);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, 10000);
        // The recent imports are still recent: the view shows them again, not an empty result.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.frame()->totalCount(), 420, 10000);
        QVERIFY(m_window.shownCount() > 0);
    }
};

QTEST_MAIN(GridActionsEngineTest)
#include "grid_actions_engine_test.moc"
