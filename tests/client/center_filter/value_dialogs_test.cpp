// The value dialogs' readings and writings without a window: the date presets and a custom
// range as chips (a range ends at the start of its last day), the dimension, file size and
// duration bounds (an unedited size keeps its stored bytes; text that is no number changes
// nothing), and the description text.
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/center_filter/logic/value_dialog_rules.h"
#include "value_dialogs.h"

#include <QTest>

// Drives the dialog logic directly and checks the filter chips it leaves behind. dialog() builds a
// ValueDialogState for one kind of filter, its apply methods write to the notifier that chips()
// returns, and chip() reads the result back from there. The start methods go the other way and
// give the values a dialog opens with. Since the state lives in the scope, a second dialog of the
// same kind sees what the first one applied. init() makes a new scope before each test, so no chip
// carries over.
class ValueDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppScope> m_scope;

    CenterFiltersNotifier *chips() const { return NavigationScope::of(*m_scope).centerFiltersProvider(); }
    std::unique_ptr<ValueDialogState> dialog(const char *kind) const
    {
        auto d = std::make_unique<ValueDialogState>();
        d->setScope(m_scope.get());
        d->setKind(QString::fromUtf8(kind));
        return d;
    }
    // Gives the first chip of this type, or null when there is none. The tests look it up again
    // for each check, because an apply can replace the list.
    const ActiveCenterFilter *chip(const char *kind) const
    {
        for (const ActiveCenterFilter &c : chips()->state())
            if (c.type == QLatin1String(kind))
                return &c;
        return nullptr;
    }

private slots:
    void init() { m_scope = std::make_unique<AppScope>(); }

    void datesEndAtTheStartOfTheirLastDay()
    {
        auto d = dialog("DateAdded");
        d->applyPreset(QStringLiteral("Yesterday"));
        // The preset covers one day, so its first and last day are the same and both bounds are
        // the same midnight.
        const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
        QVERIFY(chip("DateAdded"));
        QCOMPARE(*chip("DateAdded")->dateFrom, yesterday);
        QCOMPARE(*chip("DateAdded")->dateTo, yesterday);
        QCOMPARE(chip("DateAdded")->label, QStringLiteral("Yesterday"));
        QCOMPARE(d->dateStart().value(QStringLiteral("preset")).toString(), QStringLiteral("Yesterday"));
        // Applying again replaces the chip of this kind, so the count stays at one. The label
        // gives day and month without leading zeros.
        d->applyDateRange(QDate(2024, 3, 1), QDate(2024, 3, 15));
        QCOMPARE(chips()->state().size(), 1);
        QCOMPARE(chip("DateAdded")->label, QStringLiteral("1/3 - 15/3"));
        QCOMPARE(*chip("DateAdded")->dateTo, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        const QVariantMap start = d->dateStart();
        QVERIFY(start.value(QStringLiteral("custom")).toBool());
        QCOMPARE(start.value(QStringLiteral("end")).toDate(), QDate(2024, 3, 15));
        d->clearKind();
        QVERIFY(chips()->state().isEmpty());
    }

    void numbers()
    {
        auto dims = dialog("Dimensions");
        dims->applyDimensions(QStringLiteral("1920"), QString(), QStringLiteral("wide"), QString());
        // The text "wide" sets no bound, yet it does not stop the valid 1920 beside it.
        QCOMPARE(*chip("Dimensions")->minWidth, 1920);
        QVERIFY(!chip("Dimensions")->minHeight);
        // With no usable number left in the four fields, the chip from the first apply is removed.
        dims->applyDimensions(QString(), QString(), QStringLiteral("x"), QString());
        QVERIFY(!chip("Dimensions"));

        auto size = dialog("FileSize");
        QVERIFY(size->applyFileSize(QStringLiteral("MB"), QStringLiteral("1.5"), QString()));
        // 1.5 × 1024 × 1024 = 1572864; the units are powers of 1024.
        QCOMPARE(*chip("FileSize")->minFileSize, qint64(1572864));
        QVERIFY(size->applyFileSize(QStringLiteral("KB"), QStringLiteral("1.5"), QString()));
        QCOMPARE(*chip("FileSize")->minFileSize, qint64(1536));
        // Beside plain words, the list has the spellings of non-finite numbers and 1e400, which is
        // beyond the range of a double. Each is refused with false, and the 1536 bytes stay.
        for (const char *bad : {"abc", "Infinity", "NaN", "1e400"}) {
            QVERIFY2(!size->applyFileSize(QStringLiteral("KB"), QString::fromUtf8(bad), QString()), bad);
            QCOMPARE(*chip("FileSize")->minFileSize, qint64(1536));
        }
        // 500 bytes reopen as 0.49 KB; left as it is, it stays 500 bytes.
        ActiveCenterFilter stored;
        stored.id = QStringLiteral("s");
        stored.type = QStringLiteral("FileSize");
        stored.minFileSize = 500;
        stored.maxFileSize = qint64(2147483648);
        chips()->setState({stored});
        auto reopened = dialog("FileSize");
        // The unit follows the upper bound here: 2147483648 bytes are exactly 2 GB. In that unit
        // 500 bytes round to "0".
        QCOMPARE(reopened->fileSizeStart(), (QStringList{"GB", "0", "2"}));
        QVERIFY(reopened->applyFileSize(QStringLiteral("GB"), QStringLiteral("0"), QStringLiteral("3")));
        // The minimum still reads "0" as it was shown, so its 500 bytes survive, while the edited
        // maximum is computed anew from 3 GB.
        QCOMPARE(*chip("FileSize")->minFileSize, qint64(500));
        QCOMPARE(*chip("FileSize")->maxFileSize, qint64(3) * 1073741824);
        stored.maxFileSize.reset();
        chips()->setState({stored});
        auto small = dialog("FileSize");
        QCOMPARE(small->fileSizeStart(), (QStringList{"KB", "0.49", ""}));
        QVERIFY(small->applyFileSize(QStringLiteral("KB"), QStringLiteral("0.49"), QString()));
        // Computing from the text would give 0.49 × 1024 = 501.76, so 500 shows that the stored
        // bytes were kept.
        QCOMPARE(*chip("FileSize")->minFileSize, qint64(500));
        QVERIFY(small->applyFileSize(QStringLiteral("KB"), QStringLiteral("0.5"), QString()));
        QCOMPARE(*chip("FileSize")->minFileSize, qint64(512));
        // Two empty fields are a valid answer that removes the chip, unlike bad text, which
        // returns false.
        QVERIFY(small->applyFileSize(QStringLiteral("KB"), QString(), QString()));
        QVERIFY(!chip("FileSize"));

        auto duration = dialog("Duration");
        QVERIFY(duration->applyDuration(QStringLiteral("5"), QString()));
        // A new dialog reads the chip back: a whole number gains ".0" and the missing maximum is
        // empty.
        QCOMPARE(dialog("Duration")->durationStart(), (QStringList{"5.0", ""}));
        QVERIFY(!duration->applyDuration(QStringLiteral("soon"), QString()));
        QCOMPARE(*chip("Duration")->minDuration, 5.0);
    }

    void description()
    {
        auto d = dialog("Description");
        d->applyText(QStringLiteral("cat"), false);
        QCOMPARE(*chip("Description")->textQuery, QStringLiteral("cat"));
        QCOMPARE(chip("Description")->value, QStringLiteral("cat"));
        const QString first = chip("Description")->id;
        d->applyText(QStringLiteral("cat"), true);
        QVERIFY(*chip("Description")->exactMatch);
        // Applying the same text again still gives the chip a new id, so an id must not be kept
        // across applies.
        QVERIFY(chip("Description")->id != first);
        QCOMPARE(d->textStart().value(QStringLiteral("exact")).toBool(), true);
        // Empty text removes the chip even with the exact flag set.
        d->applyText(QString(), true);
        QVERIFY(!chip("Description"));
    }
};

QTEST_MAIN(ValueDialogsTest)
#include "value_dialogs_test.moc"
