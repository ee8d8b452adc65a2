// The type and shape pickers over a grid that pages through a library larger than one page, with
// the real engine: each count is the whole listing's, not the loaded page's, and the type chip
// then keeps as many assets as its cell said. Pictured in English and French.
#include "../asset_grid_frame/grid_window.h"
#include "core/navigation/center_filters_notifier.h"
#include "features/center_filter/picker_controllers.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/temporary_libraries.h"

#include <QImage>

// Checks picker counts where the grid holds only part of what it lists. A hundred small pictures
// are imported, the page size is lowered to 64, and the counts read from the picker controllers
// are compared with the known totals. Window, bar, chips and search are shared by the tests with
// no reset between them, so each closes its picker and puts back what the next one relies on.
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)

namespace {

// Together the two kinds make 100 assets. 70 is itself more than a page of 64, so neither the
// total nor the jpg count could come from the first page alone.
constexpr int kWide = 70;  // JPEG, landscape
constexpr int kTall = 30;  // PNG, portrait
constexpr int kPage = 64;

} // namespace

class PickerListingCountsTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    // Placed once during setup and used by all three tests; the window owns the item.
    QQuickItem *m_bar = nullptr;

    // The cast gives null if the scope's grid provider is of another class; paging can be asked
    // about only through this one.
    AssetGridDataNotifier *notifier() const
    {
        return qobject_cast<AssetGridDataNotifier *>(GridScope::of(*m_window.scope).assetGridProvider());
    }
    // The controller of the picker that shows; its content sits in the window's overlay.
    template<class T> T *openPicker() const { return quonta_test::sceneChildOfType<T>(m_window.stage.window()); }
    bool clickKind(const char *kind)
    {
        const QString name = QStringLiteral("kind_") + QLatin1String(kind);
        // Set inside the wait and used after it. A width above zero shows that the button has been
        // laid out, since one just made has no place to click yet.
        QQuickItem *button = nullptr;
        // The bar places its buttons on a polish after it made them.
        if (!QTest::qWaitFor([&] { return (button = childNamed(m_bar, name)) && button->width() > 0 && button->isVisible(); }, 5000))
            return false;
        QTest::mouseClick(m_window.stage.window(), Qt::LeftButton, {}, centreOf(button));
        return true;
    }
    void setLanguage(const char *name) { m_window.stage.ui().localization()->apply(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Listing"));
        QImage wide(24, 16, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        QImage tall(16, 24, QImage::Format_RGB32);
        tall.fill(Qt::darkYellow);
        // The pictures of a kind are identical apart from their names, so the import must keep
        // equal content as separate assets for the total to reach 100.
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < kWide; ++i)
            pictures.append({QStringLiteral("listing/wide-%1.jpg").arg(i), wide});
        for (int i = 0; i < kTall; ++i)
            pictures.append({QStringLiteral("listing/tall-%1.png").arg(i), tall});
        QCOMPARE(m_libraries.importPictures(pictures).size(), kWide + kTall);
        QVERIFY(m_window.open(QSize(1100, 720)));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.shownCount() > 0, 20000);
        // Set before the filter changes, so the listing awaited next is loaded in pages of 64.
        notifier()->applyPageCapacity({.pageSize = kPage, .windowSize = 3 * kPage});
        m_window.setFilter(AssetFilter::images());
        // The filter is part of the condition because the earlier listing may also be at rest;
        // without it the wait could end before the new one has begun.
        QTRY_VERIFY_WITH_TIMEOUT(notifier()->isPageBacked() && !notifier()->state().isLoading
                                     && notifier()->state().filter == AssetFilter::images(),
                                 20000);
        QVERIFY(notifier()->loadedCount() < kWide + kTall); // the fixture is one where the page falls short
        m_bar = m_window.stage.place("import Quonta.CenterFilter\nCenterFilterBar { width: 1100 }");
        QVERIFY(m_bar);
        // The bar gets its scope after creation and starts to fill from then on.
        m_bar->setProperty("scope", QVariant::fromValue(m_window.scope.get()));
    }

    void cleanupTestCase() { m_window.close(); }

    void typeCellsCountTheWholeListing()
    {
        // The numbers and extensions must be the same in both languages.
        for (const char *language : {"en", "fr"}) {
            setLanguage(language);
            QVERIFY(clickKind("Types"));
            TypePickerController *types = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((types = openPicker<TypePickerController>()), 5000);
            // The cells fill after the picker opens, so their number is awaited before any is read
            // by index.
            QTRY_COMPARE_WITH_TIMEOUT(types->cells()->count(), 2, 10000);
            QCOMPARE(types->cells()->items().at(0).extension, QStringLiteral("jpg"));
            QCOMPARE(types->cells()->items().at(0).count, kWide);
            QCOMPARE(types->cells()->items().at(1).extension, QStringLiteral("png"));
            QCOMPARE(types->cells()->items().at(1).count, kTall);
            m_window.stage.shoot(QStringLiteral("picker-listing-types-") + QLatin1String(language));
            QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
            // The second round must find its own picker, so the first has to be gone before the
            // language changes.
            QTRY_VERIFY_WITH_TIMEOUT(!openPicker<TypePickerController>(), 5000);
        }
        setLanguage("en");
    }

    void shapeRowsCountTheWholeListing()
    {
        for (const char *language : {"en", "fr"}) {
            setLanguage(language);
            QVERIFY(clickKind("Shape"));
            ShapePickerController *shapes = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((shapes = openPicker<ShapePickerController>()), 5000);
            // At 24 by 16 and 16 by 24 no picture is square, so only two of the shapes get a row:
            // 70 and 30, again the full 100.
            QTRY_COMPARE_WITH_TIMEOUT(shapes->rows()->count(), 2, 10000);
            QCOMPARE(shapes->rows()->items().at(0).key, QStringLiteral("Horizontal"));
            QCOMPARE(shapes->rows()->items().at(0).count, kWide);
            QCOMPARE(shapes->rows()->items().at(1).key, QStringLiteral("Vertical"));
            QCOMPARE(shapes->rows()->items().at(1).count, kTall);
            m_window.stage.shoot(QStringLiteral("picker-listing-shapes-") + QLatin1String(language));
            QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!openPicker<ShapePickerController>(), 5000);
        }
        setLanguage("en");
    }

    // A search narrows the counts as it narrows the pages; the chip keeps what its cell said.
    void theCountsFollowTheSearchAndMatchTheChip()
    {
        // Test functions run in the order they are declared, and this one leaves its jpg chip set.
        // A test added after it would start with a narrowed grid.
        NavigationScope::of(*m_window.scope).searchQueryProvider()->setState(QStringLiteral("tall-1"));
        QTRY_VERIFY_WITH_TIMEOUT(notifier()->state().searchQuery == QStringLiteral("tall-1") && !notifier()->state().isLoading,
                                 20000);
        QVERIFY(clickKind("Types"));
        TypePickerController *types = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((types = openPicker<TypePickerController>()), 5000);
        // Only portrait PNGs are named tall; the search keeps some of them.
        const qint64 found = notifier()->state().totalCount.value_or(0);
        // The expected number comes from the grid's own total, so the test does not depend on how
        // the search matches names. An unknown total becomes 0 and fails here.
        QVERIFY(found > 0 && found < kTall);
        QTRY_COMPARE_WITH_TIMEOUT(types->cells()->count(), 1, 10000);
        QCOMPARE(types->cells()->items().at(0).extension, QStringLiteral("png"));
        QCOMPARE(types->cells()->items().at(0).count, found);
        QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
        NavigationScope::of(*m_window.scope).searchQueryProvider()->setState(QString());
        // An unset search and an empty one both count as cleared, and the grid must be back to
        // loading by pages.
        QTRY_VERIFY_WITH_TIMEOUT(!notifier()->state().searchQuery.value_or(QString()).size() && !notifier()->state().isLoading
                                     && notifier()->isPageBacked(),
                                 20000);

        QVERIFY(clickKind("Types"));
        QTRY_VERIFY_WITH_TIMEOUT((types = openPicker<TypePickerController>()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(types->cells()->count(), 2, 10000);
        // Chosen through the controller; the cell said 70.
        types->toggle(QStringLiteral("jpg"), false);
        QTRY_COMPARE_WITH_TIMEOUT(NavigationScope::of(*m_window.scope).centerFiltersProvider()->state().size(), 1, 5000);
        // With the chip set the grid leaves paging and filters a full list. All 70 must then show,
        // which filtering a single page of 64 could not give.
        QTRY_VERIFY_WITH_TIMEOUT(!notifier()->isPageBacked() && !notifier()->state().isLoading, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), kWide, 20000);
        QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
    }
};

// The generated moc code is included below because the class is declared in this source file.
QTEST_MAIN(PickerListingCountsTest)
#include "picker_listing_counts_test.moc"
