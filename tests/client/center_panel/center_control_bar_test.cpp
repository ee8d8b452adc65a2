// The control bar's rules as tables: the size text at each unit's edges, the count label for
// nothing, one and many, selected or not, in both languages, and where the zoom buttons go.
#include "core/center_panel/center_control_bar.h"
#include "localization/app_localizations.h"

#include <QTest>
#include <limits>

// Checks plain functions that need neither a window nor an engine. Each slot ending in _data fills
// a table, and Qt Test runs the slot of the same name once per row, so a failure is reported with
// its row's name. The size text is tested first by itself and then as the part in brackets of the
// count label. The zoom tests cover where a step lands, when a button is enabled and how the level
// is written.
class CenterControlBarTest : public QObject {
    Q_OBJECT

private slots:
    void formatsBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // A negative size reads like zero, and both come without the decimal that other sizes
        // have.
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("one byte") << qint64(1) << "1.0 B";
        QTest::newRow("500") << qint64(500) << "500.0 B";
        QTest::newRow("just under a KB") << qint64(1023) << "1023.0 B";
        QTest::newRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // The unit is chosen before rounding: 1048575 / 1024 = 1023.999, which is still below the
        // next unit but prints as 1024.0.
        QTest::newRow("just under a MB rounds up in KB") << qint64(1024 * 1024 - 1) << "1024.0 KB";
        QTest::newRow("one MB") << (qint64(1) << 20) << "1.0 MB";
        // 5 × 2^29 is 2.5 × 2^30.
        QTest::newRow("2.5 GB") << (qint64(5) << 29) << "2.5 GB";
        QTest::newRow("one TB") << (qint64(1) << 40) << "1.0 TB";
        // TB is the last unit, so larger sizes only grow in number: 2^51 / 2^40 = 2048.
        QTest::newRow("2048 TB stays in TB") << (qint64(1) << 51) << "2048.0 TB";
        // The largest value is 2^63 - 1, and divided by 2^40 it rounds to 2^23 = 8388608.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8388608.0 TB";
    }
    void formatsBytes()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // call.
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }

    void countLabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qsizetype>("selected");
        QTest::addColumn<qsizetype>("gridTotal"); // -1: not known
        QTest::addColumn<qsizetype>("loaded");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("en nothing") << "en" << qsizetype(0) << qsizetype(-1) << qsizetype(0) << qint64(0) << "0 items (0 B)";
        QTest::newRow("fr nothing") << "fr" << qsizetype(0) << qsizetype(-1) << qsizetype(0) << qint64(0) << "0 éléments (0 B)";
        QTest::newRow("en one") << "en" << qsizetype(0) << qsizetype(1) << qsizetype(1) << qint64(1536) << "1 item (1.5 KB)";
        QTest::newRow("fr one") << "fr" << qsizetype(0) << qsizetype(1) << qsizetype(1) << qint64(1536) << "1 élément (1.5 KB)";
        // A known total wins over the number of loaded items, 1200 over 200.
        QTest::newRow("en known total over loaded") << "en" << qsizetype(0) << qsizetype(1200) << qsizetype(200) << qint64(2048)
                                                    << "1200 items (2.0 KB)";
        // Without a total the label falls back to the loaded count.
        QTest::newRow("fr loaded without total") << "fr" << qsizetype(0) << qsizetype(-1) << qsizetype(7) << qint64(500)
                                                 << "7 éléments (500.0 B)";
        // A selection replaces the total altogether: one selected of 40 reads "1 selected".
        QTest::newRow("en one selected") << "en" << qsizetype(1) << qsizetype(40) << qsizetype(40) << qint64(500) << "1 selected (500.0 B)";
        QTest::newRow("fr one selected") << "fr" << qsizetype(1) << qsizetype(40) << qsizetype(40) << qint64(500) << "1 sélectionné (500.0 B)";
        QTest::newRow("en two selected") << "en" << qsizetype(2) << qsizetype(40) << qsizetype(40) << qint64(1000) << "2 selected (1000.0 B)";
        // French marks the plural on the participle from two on, while the English word stays the
        // same.
        QTest::newRow("fr two selected") << "fr" << qsizetype(2) << qsizetype(40) << qsizetype(40) << qint64(1000)
                                         << "2 sélectionnés (1000.0 B)";
    }
    void countLabel()
    {
        QFETCH(QString, language);
        QFETCH(qsizetype, selected);
        QFETCH(qsizetype, gridTotal);
        QFETCH(qsizetype, loaded);
        QFETCH(qint64, bytes);
        QFETCH(QString, label);
        const AppLocalizationsEn en;
        const AppLocalizationsFr fr;
        // The two classes share only their base, so one side is cast to it to give the conditional
        // a common type. The reference then binds to the chosen object without a copy.
        const AppLocalizations &texts = language == QLatin1String("fr") ? static_cast<const AppLocalizations &>(fr) : en;
        // The table's -1 becomes an empty optional here, because the function tells "not known"
        // apart from a total of zero.
        const std::optional<qsizetype> total = gridTotal < 0 ? std::nullopt : std::optional(gridTotal);
        QCOMPARE(centerControlCountLabel(texts, selected, total, loaded, bytes), label);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("result");
        // A step ends on a round level instead of keeping the odd hundredths: 0.45 and 0.46 both
        // go down to 0.4.
        QTest::newRow("0.43 up lands on 0.5") << 0.43 << GridZoomSteps::step << 0.5;
        QTest::newRow("0.97 up stops at 1") << 0.97 << GridZoomSteps::step << 1.0;
        QTest::newRow("0.02 down stops at 0") << 0.02 << -GridZoomSteps::step << 0.0;
        QTest::newRow("0.45 down") << 0.45 << -GridZoomSteps::step << 0.4;
        QTest::newRow("0.46 down lands on 0.4") << 0.46 << -GridZoomSteps::step << 0.4;
        QTest::newRow("1 up stays") << 1.0 << GridZoomSteps::step << 1.0;
        QTest::newRow("0 down stays") << 0.0 << -GridZoomSteps::step << 0.0;
    }
    void zoomSteps()
    {
        QFETCH(double, shown);
        QFETCH(double, delta);
        QFETCH(double, result);
        // QCOMPARE allows doubles a tiny relative difference, which leaves no room at 0.0, so the
        // lower end must be hit exactly.
        QCOMPARE(GridZoomSteps::stepped(shown, delta), result);
    }

    void zoomButtonsAreDisabledAtTheirEnds_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("out");
        QTest::addColumn<bool>("in");
        QTest::newRow("at 0") << 0.0 << false << true;
        // A button stays enabled while there is any way left to go, even less than a full step,
        // since a step is cut off at the end.
        QTest::newRow("just above 0") << 0.01 << true << true;
        QTest::newRow("middle") << 0.45 << true << true;
        QTest::newRow("just below 1") << 0.99 << true << true;
        QTest::newRow("at 1") << 1.0 << true << false;
    }
    void zoomButtonsAreDisabledAtTheirEnds()
    {
        QFETCH(double, shown);
        QFETCH(bool, out);
        QFETCH(bool, in);
        QCOMPARE(GridZoomSteps::canZoomOut(shown), out);
        QCOMPARE(GridZoomSteps::canZoomIn(shown), in);
    }

    void dragLabelIsAWholePercent()
    {
        QCOMPARE(GridZoomSteps::percentLabel(0.45), QStringLiteral("45%"));
        // 45.6 is rounded to the nearest percent, not cut to 45.
        QCOMPARE(GridZoomSteps::percentLabel(0.456), QStringLiteral("46%"));
        QCOMPARE(GridZoomSteps::percentLabel(1.0), QStringLiteral("100%"));
    }
};

QTEST_MAIN(CenterControlBarTest)
#include "center_control_bar_test.moc"
