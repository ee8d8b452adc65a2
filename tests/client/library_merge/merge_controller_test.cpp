// The merge controller against the real engine: a source library and fresh destinations on disk.
#include "merge_libraries.h"

#include "api/assets/read.h"
#include "core/grid/grid_scope.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "library_merge_controller.h"
#include "support/grid_services.h"
#include "widgets/library_picker_service.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QTest>

namespace {

// Drives LibraryMergeController through listing, selecting, merging, importing and resetting, then
// checks its state, the report and what the destination library really holds. Tests that touch the
// engine first open a new destination, because the merge writes into the library the engine has
// open. Choosing a source starts an asynchronous listing, so they wait with listed() before they
// select or merge. The refresh callback is a counter in most tests and a real library refresh in
// the grid test. The last tests need no library: they check size formatting and the folder
// picker's answers.
const AppLocalizations &texts()
{
    // Made outside any window: the controller speaks English.
    return Localization::textsFor(nullptr);
}

// Waits for the listing that selectSourceLibrary started.
bool listed(const LibraryMergeController &c)
{
    // Becomes true when the listing ends, whether it succeeded or failed, so callers still look at
    // errorMessage. The wait keeps the event loop running and gives up after 60 seconds.
    return QTest::qWaitFor([&] { return !c.state().isQueryingAssets; }, 60000);
}

QStringList namesOf(const QList<Asset> &assets)
{
    QStringList names;
    for (const Asset &a : assets)
        names.append(a.filename);
    // Sorted so that comparisons do not depend on the order the engine returns.
    names.sort();
    return names;
}

} // namespace

class MergeControllerTest : public QObject {
    Q_OBJECT
    MergeLibraries m_libs;
    int m_refreshes = 0;

    // Counts calls in the test object, which outlives the controllers made inside the tests, so
    // the captured this stays valid.
    LibraryMergeController::LibraryRefresh refresh()
    {
        return [this]() -> QCoro::Task<void> {
            ++m_refreshes;
            co_return;
        };
    }

private slots:
    void initTestCase() { m_libs.setUp(); }

    void init()
    {
        // Runs before each test function, so a count of 1 or 0 belongs to that test alone.
        m_refreshes = 0;
    }

    void choosingASourceListsAndSelectsEveryAsset()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.source);
        // The flag must be up as soon as the call returns; otherwise listed() could succeed before
        // the listing had begun.
        QVERIFY(c.state().isQueryingAssets);
        QVERIFY(listed(c));

        const LibraryMergeState &s = c.state();
        QCOMPARE(s.sourceLibraryPath, std::optional<QString>(m_libs.source));
        QVERIFY(!s.errorMessage);
        // The locked folder's photo is not offered.
        QCOMPARE(namesOf(s.sourceAssets), (QStringList{"photo-0.jpg", "photo-1.jpg", "photo-2.jpg"}));
        QStringList inOrder;
        for (const Asset &a : s.sourceAssets)
            inOrder.append(a.id);
        // Everything starts out selected, in the order of the listing.
        QCOMPARE(s.selectedAssetIds, inOrder);
        QCOMPARE(c.sourceDisplayName(), QStringLiteral("Source"));
        QCOMPARE(c.assets()->rowCount(), 3);

        c.deselectAllAssets();
        QVERIFY(c.state().selectedAssetIds.isEmpty());
        QVERIFY(!c.assets()->index(0).data(LibraryMergeAssetModel::SelectedRole).toBool());
        // Toggling keeps the order of choosing and removes a second time.
        c.toggleAssetSelection(inOrder[2]);
        c.toggleAssetSelection(inOrder[0]);
        // The order is that of choosing, not of the listing: the third asset, then the first.
        // Toggling the third again leaves only the first.
        QCOMPARE(c.state().selectedAssetIds, (QStringList{inOrder[2], inOrder[0]}));
        c.toggleAssetSelection(inOrder[2]);
        QCOMPARE(c.state().selectedAssetIds, QStringList{inOrder[0]});
        QVERIFY(c.assets()->index(0).data(LibraryMergeAssetModel::SelectedRole).toBool());
        c.selectAllAssets();
        // Selecting all goes back to listing order and forgets the order of choosing.
        QCOMPARE(c.state().selectedAssetIds, inOrder);
    }

    void mergeGivesTheReportAndRefreshesTheLibrary()
    {
        // With true the destination already holds photo-0.jpg, so one of the source's three photos
        // is a duplicate.
        m_libs.openNewDestination(true);
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.source);
        QVERIFY(listed(c));

        quonta::waitFor(c.executeMerge());

        QVERIFY(!c.state().isLoading);
        QVERIFY(!c.state().errorMessage);
        QVERIFY(c.state().report);
        const CrossImportReport report = *c.state().report;
        // Three photos offered: photo-1 and photo-2 are imported, photo-0 is skipped, and the
        // destination ends with three, not four.
        QCOMPARE(report.importedCount, 2u);
        QCOMPARE(report.skippedCount, 1u);
        // An entry in the report does not make the merge a failure: errorMessage stays empty and
        // the refresh still runs.
        QCOMPARE(report.errors.size(), 1); // the locked folder, left behind
        QVERIFY2(report.errors[0].contains(QStringLiteral("Private")), qPrintable(report.errors[0]));
        QCOMPARE(m_refreshes, 1);
        QCOMPARE(namesOf(quonta::waitFor(api::getAllAssets())), (QStringList{"photo-0.jpg", "photo-1.jpg", "photo-2.jpg"}));

        c.reset();
        QCOMPARE(c.state(), LibraryMergeState());
    }

    // The window's refresh after a merge (the library's own, as the settings window installs
    // it) brings the merged assets into the grid it shows.
    void mergedAssetsShowInTheGrid()
    {
        m_libs.openNewDestination(true);
        AssetGridDataNotifier *grid = nullptr;
        AppScope scope({}, testsupport::gridServices(grid, AssetGridDataNotifier::Dependencies{}));
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
        const auto shown = [&] {
            const AssetGridState &s = grid->state();
            // Gives an empty list while a load is under way, so the polling comparisons match only
            // a settled grid.
            return s.assets && !s.isLoading && !grid->inFlightLoadKey() ? namesOf(*s.assets) : QStringList();
        };
        // Seeing the single photo first proves that the grid had loaded before the merge, so the
        // later change comes from the refresh.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringList{"photo-0.jpg"}, 20000);
        LibraryController libraries(scope);
        // The callback holds libraries by reference, so libraries is declared before the
        // controller and destroyed after it.
        LibraryMergeController c({.refresh = [&libraries] { return libraries.refreshLibraryState(); }});
        c.selectSourceLibrary(m_libs.source);
        QVERIFY(listed(c));

        quonta::waitFor(c.executeMerge());

        QVERIFY(c.state().report);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), (QStringList{"photo-0.jpg", "photo-1.jpg", "photo-2.jpg"}), 20000);
        QCOMPARE(grid->state().totalCount, 3);
    }

    void importSelectedCopiesOnlyTheChosenAssets()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.source);
        QVERIFY(listed(c));
        // A copy, so the asset's id and filename stay at hand whatever later happens to the
        // controller's state.
        const Asset chosen = c.state().sourceAssets.at(1);
        c.deselectAllAssets();
        c.toggleAssetSelection(chosen.id);

        quonta::waitFor(c.executeImportSelected());

        QVERIFY(c.state().report);
        // One imported, none skipped and no errors: unlike the full merge, this one reports
        // nothing about the locked folder.
        QCOMPARE(*c.state().report, (CrossImportReport{1, 0, {}}));
        QCOMPARE(m_refreshes, 1);
        QCOMPARE(namesOf(quonta::waitFor(api::getAllAssets())), QStringList{chosen.filename});
    }

    void aFailedListingIsAnErrorNotAnEmptyList()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.notALibrary);
        QVERIFY(listed(c));

        QVERIFY(c.state().sourceAssets.isEmpty());
        QVERIFY(c.state().errorMessage);
        const QString error = *c.state().errorMessage;
        // The message is the translated prefix followed by the engine's own reason; both parts are
        // checked.
        QVERIFY2(error.startsWith(texts().libraryMergeLoadFailed()), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("Not a Quonta library")), qPrintable(error));
        QVERIFY(c.hasError());
    }

    void aFailedMergeKeepsItsErrorAndRefreshesNothing()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.notALibrary);
        QVERIFY(listed(c));

        // The source stays chosen although its listing failed, so the merge still runs and fails
        // by itself.
        quonta::waitFor(c.executeMerge());

        QVERIFY(!c.state().isLoading);
        QVERIFY(!c.state().report);
        QVERIFY(c.state().errorMessage);
        QVERIFY2(c.state().errorMessage->contains(QStringLiteral("Not a Quonta library")), qPrintable(*c.state().errorMessage));
        // The reason is the same as for the listing, but the missing prefix shows that the merge's
        // error has replaced the earlier one.
        QVERIFY(!c.state().errorMessage->startsWith(texts().libraryMergeLoadFailed()));
        QCOMPARE(m_refreshes, 0);
    }

    void nothingRunsWithoutASourceOrASelection()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        quonta::waitFor(c.executeMerge());
        quonta::waitFor(c.executeImportSelected());
        quonta::waitFor(c.loadSourceAssets());
        // Without a source the three calls leave the state untouched, with not even an error
        // message.
        QCOMPARE(c.state(), LibraryMergeState());

        c.selectSourceLibrary(m_libs.source);
        QVERIFY(listed(c));
        c.deselectAllAssets();
        quonta::waitFor(c.executeImportSelected());
        // With a source but an empty selection the user is told why nothing happened, and neither
        // a report nor a refresh follows.
        QCOMPARE(c.state().errorMessage, std::optional<QString>(texts().libraryMergeNothingSelected()));
        QVERIFY(!c.state().report);
        QVERIFY(!c.state().isLoading);
        QCOMPARE(m_refreshes, 0);
        QVERIFY(quonta::waitFor(api::getAllAssets()).isEmpty());
    }

    void aListingOvertakenByAResetIsDropped()
    {
        m_libs.openNewDestination();
        LibraryMergeController c({.refresh = refresh()});
        c.selectSourceLibrary(m_libs.source);
        // Asks for a listing on top of the one the selection started, and keeps the task so that
        // its end can be awaited after the reset.
        QCoro::Task<void> listing = c.loadSourceAssets();
        c.reset();
        // Comparing straight after reset() would prove nothing; a late result could only spoil the
        // state once the listing has finished.
        quonta::waitFor(std::move(listing));
        QCOMPARE(c.state(), LibraryMergeState());
    }

    void sizesAreShownUpToMegabytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("just under a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("a kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("a kilobyte and a half") << qint64(1536) << "1.5 KB";
        QTest::newRow("a megabyte") << qint64(1048576) << "1.0 MB";
        // Megabytes are the largest unit: 5 * 1024 = 5120. The first factor is qint64 so that the
        // product, beyond 32 bits, does not overflow.
        QTest::newRow("five gigabytes") << qint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
    }

    void sizesAreShownUpToMegabytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(LibraryMerge::formatSize(bytes), shown);
    }

    void pickingALibraryGivesItsFolder_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // empty: nothing
        QTest::newRow("folder") << QVariant(QStringLiteral("/data/Photos.quonta")) << "Pick" << "/data/Photos.quonta";
        // Picking the database file inside a library gives the folder that contains it.
        QTest::newRow("database file") << QVariant(QStringLiteral("/data/Photos.quonta/quonta_library.db")) << "Pick"
                                       << "/data/Photos.quonta";
        QTest::newRow("any other folder, unchecked") << QVariant(QStringLiteral("/data/misc")) << "" << "/data/misc";
        QTest::newRow("cancelled") << QVariant() << "" << "";
    }

    void pickingALibraryGivesItsFolder()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QString askedTitle;
        // The optional says whether the responder handles this dialog, the QVariant inside it what
        // was answered. An invalid QVariant is thus still an answer: cancelled.
        DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type != QStringLiteral("FolderPickerDialog"))
                return std::nullopt;
            askedTitle = properties.value(QStringLiteral("title")).toString();
            return answer;
        }});
        const std::optional<QString> picked = quonta::waitFor(QuontaLibraryPickerService::pickExistingLibraryPath(
            dialogs, title.isEmpty() ? std::nullopt : std::optional<QString>(title)));
        QCOMPARE(picked.value_or(QString()), expected);
        // value_or turns "nothing" into an empty string, so this check makes sure that cancelling
        // gives no value rather than an empty path.
        QCOMPARE(picked.has_value(), !expected.isEmpty());
        // An empty title in the table is passed as std::nullopt, and the picker must then ask with
        // its default title.
        QCOMPARE(askedTitle, title.isEmpty() ? texts().libraryPickExistingTitle() : title);
    }
};

QTEST_MAIN(MergeControllerTest)
#include "merge_controller_test.moc"
