// The texts of the grid's cards and rows, and the rename check, as tables in both languages.
#include "features/asset_grid/cards/card_texts.h"
#include "localization/app_localizations.h"

#include <QTest>

using card_texts::RenameVerdict;

// Runs the text helpers of the cards and rows, and the rename check, against tables of inputs and
// expected results. Each slot ending in _data fills a table, and Qt Test then calls the slot of
// the same name once per row, where QFETCH reads the values back by column name. Two slots without
// a table check localized messages and ages counted from today. The slots share no state, so they
// can run alone or in any order.
class CardTextsTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data()
    {
        // QFETCH and the row values must use exactly the column's type. A bare 500 would stream as
        // int and abort the test, hence the qint64(...) around each number.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("row");
        QTest::newRow("nothing") << qint64(0) << "0B" << "0 B";
        QTest::newRow("500 bytes") << qint64(500) << "500B" << "500 B";
        // A small file reads in bytes in the list too, never "0 KB".
        QTest::newRow("293 bytes") << qint64(293) << "293B" << "293 B";
        QTest::newRow("512 bytes") << qint64(512) << "512B" << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023B" << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0KB" << "1 KB";
        // 1536 / 1024 is 1.5: the card keeps one decimal, while the row rounds kilobytes to a
        // whole number, here 2.
        QTest::newRow("1536") << qint64(1536) << "1.5KB" << "2 KB";
        // The unit is picked before rounding. 1048575 is still below 1024 * 1024, so it stays in
        // KB, and 1023.999 then rounds to 1024.
        QTest::newRow("just under a mebibyte") << qint64(1048575) << "1024.0KB" << "1024 KB";
        QTest::newRow("a mebibyte") << qint64(1048576) << "1.0MB" << "1.0 MB";
        QTest::newRow("five mebibytes") << qint64(5242880) << "5.0MB" << "5.0 MB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, card);
        QFETCH(QString, row);
        QCOMPARE(card_texts::cardSize(bytes), card);
        QCOMPARE(card_texts::listSize(bytes), row);
    }

    void durations_data()
    {
        QTest::addColumn<double>("seconds"); // below 0: absent
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << -1.0 << "";
        // A length of zero reads like an unknown one: no text rather than "0:00".
        QTest::newRow("zero") << 0.0 << "";
        // Fractions of a second are cut, not rounded: 7.9 gives 7, padded to two digits.
        QTest::newRow("under ten seconds") << 7.9 << "0:07";
        QTest::newRow("a minute") << 60.0 << "1:00";
        // 3725 = 62 * 60 + 5; minutes run past 59 instead of carrying into an hour field.
        QTest::newRow("hours stay minutes") << 3725.0 << "62:05";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // Only negative table values become nullopt. Zero is passed on as a real duration, so the
        // absent and zero rows exercise different inputs.
        QCOMPARE(card_texts::duration(seconds < 0 ? std::nullopt : std::optional<double>(seconds)), text);
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("tag");
        QTest::newRow("jpeg") << "photo.jpeg" << "JPEG" << "JPEG";
        QTest::newRow("last dot wins") << "archive.tar.gz" << "GZ" << "GZ";
        // The pill keeps the whole extension, while the row's tag is cut to four characters.
        QTest::newRow("five letters") << "image.heics" << "HEICS" << "HEIC";
        QTest::newRow("no dot") << "README" << "" << "";
        QTest::newRow("trailing dot") << "file." << "" << "";
        // A leading dot counts as the last dot, so the whole name after it is taken as the
        // extension.
        QTest::newRow("hidden file") << ".bashrc" << "BASHRC" << "BASH";
    }
    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, pill);
        QFETCH(QString, tag);
        QCOMPARE(card_texts::extensionBadge(name), pill);
        QCOMPARE(card_texts::listExtensionTag(name), tag);
    }

    void metaLines_data()
    {
        QTest::addColumn<bool>("dims");
        QTest::addColumn<bool>("size");
        QTest::addColumn<int>("width"); // 0: absent
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << true << true << 1920 << QString::fromUtf8("1920×1080 · 1.5KB");
        QTest::newRow("size only") << false << true << 1920 << "1.5KB";
        QTest::newRow("dimensions only") << true << false << 1920 << QString::fromUtf8("1920×1080");
        // The separator goes along with the dimensions, so no stray dot is left before the size.
        QTest::newRow("unknown dimensions are dropped") << true << true << 0 << "1.5KB";
        QTest::newRow("unknown dimensions alone: an empty line") << true << false << 0 << "";
    }
    void metaLines()
    {
        QFETCH(bool, dims);
        QFETCH(bool, size);
        QFETCH(int, width);
        QFETCH(QString, text);
        // Only the width can be absent, as the height passed below is fixed at 1080. One missing
        // side is therefore enough to drop the dimensions.
        const std::optional<int> w = width ? std::optional<int>(width) : std::nullopt;
        QCOMPARE(card_texts::metaLine(dims, size, w, 1080, 1536), text);
    }

    void datesAdded_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        QTest::newRow("utc") << "2024-03-05T07:08:09Z" << "2024-03-05 07:08";
        // The offset is subtracted: 07:08 at +02:00 is 05:08 in UTC. The seconds are not shown.
        QTest::newRow("with an offset, shown in utc") << "2024-03-05T07:08:09+02:00" << "2024-03-05 05:08";
        QTest::newRow("no zone: as it states") << "2024-12-31T23:59:00" << "2024-12-31 23:59";
        QTest::newRow("milliseconds") << "2024-03-05T07:08:09.123Z" << "2024-03-05 07:08";
        QTest::newRow("not a time: the text") << "yesterday" << "yesterday";
    }
    void datesAdded()
    {
        QFETCH(QString, iso);
        QFETCH(QString, text);
        QCOMPARE(card_texts::listDateAdded(iso), text);
    }

    void folderCounts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("folders");
        QTest::addColumn<qint64>("assets");
        QTest::addColumn<QString>("text");
        // A part that counts zero is left out, except when both are zero: then the items part
        // remains, so the text is never empty.
        QTest::newRow("en empty") << "en" << 0 << qint64(0) << "0 items";
        QTest::newRow("en one folder, no singular") << "en" << 1 << qint64(0) << "1 folders";
        QTest::newRow("en both") << "en" << 2 << qint64(15) << "2 folders, 15 items";
        QTest::newRow("en items only") << "en" << 0 << qint64(1) << "1 items";
        QTest::newRow("fr empty") << "fr" << 0 << qint64(0) << QString::fromUtf8("0 éléments");
        // French has a singular for one folder, unlike the English row above that expects "1
        // folders".
        QTest::newRow("fr one folder") << "fr" << 1 << qint64(0) << "1 dossier";
        QTest::newRow("fr both") << "fr" << 2 << qint64(15) << QString::fromUtf8("2 dossiers, 15 éléments");
    }
    void folderCounts()
    {
        QFETCH(QString, language);
        QFETCH(int, folders);
        QFETCH(qint64, assets);
        QFETCH(QString, text);
        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        // The cast gives both branches a common type, since the two language classes do not
        // convert to each other. The reference stays valid because both objects live until the end
        // of the slot.
        const AppLocalizations &texts = language == QStringLiteral("fr") ? static_cast<const AppLocalizations &>(fr) : en;
        QCOMPARE(card_texts::folderCounts(texts, folders, assets), text);
    }

    void subfolderAndTagTexts()
    {
        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        // This heading does have an English singular, unlike the folder counts.
        QCOMPARE(en.subfoldersHeading(1), QStringLiteral("1 Subfolder"));
        QCOMPARE(en.subfoldersHeading(12), QStringLiteral("12 Subfolders"));
        QCOMPARE(fr.subfoldersHeading(1), QStringLiteral("1 sous-dossier"));
        QCOMPARE(fr.subfoldersHeading(12), QStringLiteral("12 sous-dossiers"));
        QCOMPARE(en.gridDeepView(), QStringLiteral("Deep View"));
        QCOMPARE(fr.gridDeepView(), QString::fromUtf8("Vue détaillée"));
        // The tag header's count is English in both languages.
        QCOMPARE(fillMessage(fr.gridTagAssetCount(), {{QStringLiteral("n"), QStringLiteral("0")}}), QStringLiteral("0 Assets"));
        // So are the card's failure toasts.
        QCOMPARE(fr.gridCardRenameFailed(), QStringLiteral("Could not rename asset."));
        QCOMPARE(fr.gridCardReactionFailed(), QStringLiteral("Could not update reaction."));
    }

    void propertyValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty stays empty") << "text" << "" << "";
        QTest::newRow("trimmed") << "text" << "  blue  " << "blue";
        // A value that cannot be read as its type falls back to the text as typed.
        QTest::newRow("a date that is not one") << "date" << "soon" << "soon";
        QTest::newRow("an age that is not one") << "AGE" << "old" << "old";
    }
    void propertyValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(card_texts::propertyValue(type, value), text);
    }

    // Birth dates are built relative to today, so the expected ages hold whenever the test runs.
    // The two spellings of the type also show that its case does not matter.
    void ageFromADate()
    {
        // The birthday is today, so the thirtieth year already counts.
        const QDate born = QDate::currentDate().addYears(-30);
        QCOMPARE(card_texts::propertyValue(QStringLiteral("Age"), born.toString(Qt::ISODate)), QStringLiteral("30"));
        // Born a day later, the person has a birthday tomorrow and is still 29.
        const QDate tomorrow = QDate::currentDate().addYears(-30).addDays(1);
        QCOMPARE(card_texts::propertyValue(QStringLiteral("age"), tomorrow.toString(Qt::ISODate)), QStringLiteral("29"));
    }

    void renameCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isFileName");
        QTest::addColumn<int>("verdict");
        // Verdicts travel as int, so the table column needs no metatype for the enum.
        const int send = int(RenameVerdict::Send), same = int(RenameVerdict::Unchanged), refused = int(RenameVerdict::Refused);
        QTest::newRow("a new name") << "beach.jpg" << true << send;
        QTest::newRow("a new name with spaces around") << "  beach.jpg " << true << send;
        QTest::newRow("unchanged") << "photo.jpg" << true << same;
        // Trimming comes before the comparison with the current name, so added spaces alone are no
        // rename.
        QTest::newRow("unchanged once trimmed") << " photo.jpg  " << true << same;
        QTest::newRow("empty") << "" << true << refused;
        QTest::newRow("only spaces") << "   " << true << refused;
        QTest::newRow("dot") << "." << true << refused;
        QTest::newRow("dot dot") << ".." << true << refused;
        QTest::newRow("a slash") << "a/b.jpg" << true << refused;
        QTest::newRow("climbing out") << "../../etc/passwd" << true << refused;
        QTest::newRow("a backslash") << "a\\b.jpg" << true << refused;
        QTest::newRow("a newline") << "a\nb.jpg" << true << refused;
        QTest::newRow("a tab") << "a\tb.jpg" << true << refused;
        // Built from pieces because a plain C string would end at the nul and test only "a".
        QTest::newRow("a nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << true << refused;
        // 0x7f lies above the printable ASCII range, so a check for characters below the space
        // alone would let it through.
        QTest::newRow("delete") << QString(QStringLiteral("a") + QChar(0x7f)) << true << refused;
        QTest::newRow("dots inside are fine") << "..hidden..jpg" << true << send;
        QTest::newRow("a title may hold a slash") << "Day 1/2" << false << send;
        QTest::newRow("a title may be a dot") << "." << false << send;
        // Titles are free of the path rules, but control characters and blank text are refused for
        // them too.
        QTest::newRow("a title with a newline") << "a\nb" << false << refused;
        QTest::newRow("an empty title") << " " << false << refused;
    }
    void renameCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isFileName);
        QFETCH(int, verdict);
        // The current name is photo.jpg in each row; the "unchanged" rows depend on it.
        QCOMPARE(int(card_texts::checkRename(typed, QStringLiteral("photo.jpg"), isFileName)), verdict);
    }
};

// The guiless main creates only a QCoreApplication, which is enough for code that just builds
// strings and needs no display.
QTEST_GUILESS_MAIN(CardTextsTest)
#include "card_texts_test.moc"
