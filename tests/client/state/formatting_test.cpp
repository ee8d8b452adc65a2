// Pure conversions: stored colours, custom property values, tag initials, custom properties of
// a tag, and the app-wide preferences.
#include "core/app_settings/settings_repository.h"
#include "core/tags/tag_details.h"
#include "core/tags/tag_sections.h"
#include "core/utils/app_exception.h"
#include "core/utils/color_resolver.h"
#include "bridge/wait_for.h"
#include "quonta_core/property_formatter.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The six roles get distinct colours, so the number a test gets back shows which role was used.
// Passing false leaves tertiary unassigned, and the roles not set here, such as the inverse
// surface, stay at their defaults; the fallback rows depend on both.
ThemeColorRoles theme(bool withTertiary)
{
    ThemeColorRoles t;
    t.primary = QColor(0xFF112233);
    t.secondary = QColor(0xFF445566);
    if (withTertiary)
        t.tertiary = QColor(0xFF778899);
    t.surface = QColor(0xFFEEEEEE);
    t.onSurface = QColor(0xFF111111);
    t.canvasColor = QColor(0xFFABCDEF);
    return t;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills a table, and
// the slot of the same name then runs once per row, fetching the columns by name. The default
// locale is the one piece of state that outlives a slot, so a slot that changes it must put it
// back.
class FormattingTest : public QObject {
    Q_OBJECT

private slots:
    // Expected texts such as "Mar 5, 2024" depend on the default locale, so it is pinned before
    // the first test instead of being taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void resolveColors_data()
    {
        QTest::addColumn<QString>("text"); // "<null>" for absent
        QTest::addColumn<bool>("tertiary");
        QTest::addColumn<quint32>("argb");
        // The same number is written again in resolveColors() as the fallback argument; change
        // both together or the fallback rows fail.
        const quint32 fallback = 0xFF010203;
        QTest::newRow("absent") << "<null>" << true << fallback;
        QTest::newRow("empty") << "" << true << fallback;
        QTest::newRow("six digits are opaque") << "#ff8000" << true << 0xFFFF8000u;
        QTest::newRow("FF in front is the same") << "#FFFF8000" << true << 0xFFFF8000u;
        QTest::newRow("80 in front is half transparent") << "#80FF8000" << true << 0x80FF8000u;
        // The digits are read as one number, 0xABC, so the alpha byte is 00. Reading it as a short
        // form would give the opaque 0xFFAABBCC instead.
        QTest::newRow("three digits are a transparent value, not a short form") << "#abc" << true << 0x00000ABCu;
        QTest::newRow("0x text like the hash text") << "0x80FF8000" << true << 0x80FF8000u;
        // 4294901760 equals 0xFFFF0000, so a text without a prefix is read in base ten and alpha
        // comes from the top byte.
        QTest::newRow("decimal ARGB") << "4294901760" << true << 0xFFFF0000u;
        QTest::newRow("non-hex digits") << "#GG0000" << true << fallback;
        QTest::newRow("colour name") << "red" << true << fallback;
        // "-12345" is six characters long, so a length check alone would let it pass, and a number
        // parser that takes a sign would too.
        QTest::newRow("signed hex after #") << "#-12345" << true << fallback;
        QTest::newRow("theme secondary") << "@theme:secondary" << true << 0xFF445566u;
        QTest::newRow("tertiary falls back to secondary") << "@theme:tertiary" << false << 0xFF445566u;
        // Once the "@theme:" prefix matches, an unknown role gives primary and not the caller's
        // fallback. The next row shows that a prefix in another case does get the fallback.
        QTest::newRow("unknown role is primary") << "@theme:sparkle" << true << 0xFF112233u;
        QTest::newRow("capital T is no theme reference") << "@Theme:primary" << true << fallback;
        QTest::newRow("canvas without extension") << "@theme:canvasColor" << true << 0xFFABCDEFu;
        QTest::newRow("sidebar without extension is surface") << "@theme:sidebarBackgroundColor" << true << 0xFFEEEEEEu;
        QTest::newRow("inverse surface falls back to on-surface") << "@theme:inverseSurface" << true << 0xFF111111u;
    }

    void resolveColors()
    {
        QFETCH(QString, text);
        QFETCH(bool, tertiary);
        QFETCH(quint32, argb);
        // The column is a plain QString and cannot hold an absent value, so a marker text stands
        // for it. The empty string stays a present value and is tested separately.
        const std::optional<QString> stored = text == QLatin1String("<null>") ? std::nullopt : std::optional<QString>(text);
        // fromRgba() and rgba() both carry alpha, so a wrong transparency fails the comparison as
        // well as a wrong colour.
        QCOMPARE(quint32(ColorResolver::resolve(stored, theme(tertiary), QColor::fromRgba(0xFF010203)).rgba()), argb);
    }

    void storageStrings()
    {
        QCOMPARE(ColorResolver::toStorageString(QColor(0xFFAB12CD), std::nullopt), std::optional<QString>(QStringLiteral("#ab12cd")));
        // Alpha 0x40 is dropped and the leading zeros are kept. As six digits read back as opaque,
        // transparency does not survive a store and reload.
        QCOMPARE(ColorResolver::toStorageString(QColor::fromRgba(0x40000001), std::nullopt), std::optional<QString>(QStringLiteral("#000001")));
        // A role name wins over the colour given with it: red is ignored and the reference is
        // stored.
        QCOMPARE(ColorResolver::toStorageString(QColor(Qt::red), QStringLiteral("primary")), std::optional<QString>(QStringLiteral("@theme:primary")));
        QCOMPARE(ColorResolver::toStorageString(std::nullopt, std::nullopt), std::nullopt);
    }

    void formatValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        // The current day is a column, so the expected ages do not change with the clock.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        const QDate dec30(2025, 12, 30), dec31(2025, 12, 31), jun15(2025, 6, 15);
        QTest::newRow("text trimmed") << "text" << "  hi  " << dec30 << "hi";
        QTest::newRow("empty stays empty") << "age" << "" << dec30 << "";
        QTest::newRow("spaces are not empty") << "unknown" << "   " << dec30 << "";
        QTest::newRow("date in any case") << "DaTe" << "2024-03-05" << dec30 << "Mar 5, 2024";
        QTest::newRow("date-time") << "date" << "2024-03-05T10:20:00" << dec30 << "Mar 5, 2024";
        QTest::newRow("date that does not parse") << "date" << "yesterday" << dec30 << "yesterday";
        // 2025 - 2000 is 25, less one because December 31 has not been reached on December 30.
        QTest::newRow("age the day before the birthday") << "age" << "2000-12-31" << dec30 << "24 years old";
        QTest::newRow("age on the birthday") << "Age" << "2000-12-31" << dec31 << "25 years old";
        QTest::newRow("age of one is still years") << "age" << "2024-06-15" << jun15 << "1 years old";
        QTest::newRow("earlier this year") << "age" << "2025-01-10" << jun15 << "Less than a year";
        // The year difference is 1, less one because September 1 comes after June 15, which leaves
        // 0 and so the "Less than a year" text.
        QTest::newRow("later in the calendar last year") << "age" << "2024-09-01" << jun15 << "Less than a year";
        // 0 less one for the birthday still to come is -1. Only an exact 0 gets the special text;
        // negative ages are printed as they are.
        QTest::newRow("later this year") << "age" << "2025-09-01" << jun15 << "-1 years old";
        QTest::newRow("a later year") << "age" << "2030-01-01" << jun15 << "-5 years old";
        QTest::newRow("month-first layout") << "age" << "12/31/2000" << dec31 << "25 years old";
        // February 2000 has 29 days, so day 30 becomes March 1. Today is that very birthday, so
        // landing one day later would give 24.
        QTest::newRow("out-of-range day rolls over") << "age" << "2000-02-30" << QDate(2025, 3, 1) << "25 years old";
        // Eight digits are taken as a calendar date, not as a count of seconds.
        QTest::newRow("compact ISO date") << "age" << "20001231" << dec30 << "24 years old";
        // Noon leaves room on both sides for a time zone shift. The birthday is today, so slipping
        // into June 16 would turn 20 into 19.
        const QDateTime noon(QDate(2005, 6, 15), QTime(12, 0));
        QTest::newRow("13 digits are milliseconds") << "age" << QString::number(noon.toMSecsSinceEpoch()) << jun15 << "20 years old";
        QTest::newRow("10 digits are seconds") << "age" << QString::number(noon.toSecsSinceEpoch()) << jun15 << "20 years old";
        // Zero is not taken as the epoch, which would give an age of 55; the text comes back
        // unchanged.
        QTest::newRow("zero is no date") << "age" << "0" << dec30 << "0";
        QTest::newRow("no date and no number") << "age" << "soon" << dec30 << "soon";
    }

    void formatValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        QCOMPARE(PropertyFormatter::format(type, value, today), expected);
    }

    void frenchDateForm()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QString text = PropertyFormatter::format(QStringLiteral("date"), QStringLiteral("2024-03-05"));
        // The locale is restored before the check, because a failing QVERIFY2 returns at once and
        // would leave French set for later slots that expect "Mar 5, 2024".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Only the day, month name and year are checked, so small differences in the locale's
        // punctuation or spacing do not fail the test.
        QVERIFY2(text.startsWith(QLatin1String("5 ")) && text.endsWith(QLatin1String("2024")) && text.contains(QLatin1String("mars")),
                 qPrintable(text));
    }

    void tagInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("letter") << "apple" << "A";
        QTest::newRow("accented") << "éclair" << "#";
        QTest::newRow("digit") << "3D" << "#";
        QTest::newRow("empty") << "" << "#";
        // The emoji takes two UTF-16 units in a QString, so the first unit alone is not a
        // character, let alone a letter.
        QTest::newRow("emoji") << "🔥hot" << "#";
    }

    void tagInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(tagInitial(name), initial);
    }

    void tagSections()
    {
        auto tag = [](const char *id, const char *name) {
            Tag t;
            t.id = QString::fromLatin1(id);
            t.name = QString::fromUtf8(name);
            return t;
        };
        const Tag bob = tag("1", "Bob"), avocado = tag("2", "avocado"), apple = tag("3", "apple"),
                  apricot = tag("4", "Apricot"), eclair = tag("5", "éclair"), threeD = tag("6", "3D"), zed = tag("7", "zed");
        // The letter sections hold the tags no list above holds, sorted by lower-cased name;
        // the letter "A" takes the place of the group named "A".
        const TagSections sections = assembleTagSections({bob}, {{QStringLiteral("People"), {bob}}, {QStringLiteral("A"), {avocado}}, {QStringLiteral("Empty"), {}}},
                                                         {}, {bob, zed, apricot, eclair, avocado, apple, threeD});
        // Each section is flattened to "title=name,name", so one comparison covers titles, section
        // order and tag order, and a failure prints readable text.
        QStringList layout;
        for (const auto &[title, tags] : sections) {
            QStringList names;
            for (const Tag &t : tags)
                names.append(t.name);
            layout.append(title + QLatin1Char('=') + names.join(QLatin1Char(',')));
        }
        // Bob sits in two upper lists and so gets no "B" section. Avocado counts as held by its
        // group, so it is absent from "A" too. The empty group gives no section, "apple" precedes
        // "Apricot" because case is ignored, and "#" comes last.
        QCOMPARE(layout, (QStringList{TagSectionTitles::starred + QStringLiteral("=Bob"), QStringLiteral("People=Bob"),
                                      QStringLiteral("A=apple,Apricot"), QStringLiteral("Z=zed"), QStringLiteral("#=3D,éclair")}));
    }

    void customProperties()
    {
        TagGroup people;
        people.id = QStringLiteral("g1");
        // The schema holds the awkward cases: a field without a type, two fields sharing the name
        // "Nick", and an entry without an id.
        people.customFieldsSchema = QStringLiteral(R"([{"id":"b","name":"Born","type":"date"},{"id":"n","name":"Nick"},)"
                                                   R"({"id":"x","name":"Nick"},{"name":"No id"}])");
        TagGroup places;
        places.id = QStringLiteral("g2");
        places.customFieldsSchema = QStringLiteral(R"([{"id":"pop","name":"Population","type":"number"}])");
        const QList<TagGroup> groups{people, places};
        // The key "undefined" would match the entry without an id if a missing id were turned into
        // that text; "z" must not show up in the result.
        const QString data = QStringLiteral(R"({"b":"2024-03-05","n":" Bob ","x":null,"pop":1200,"undefined":"z"})");

        // The id "missing" matches no group and is skipped without stopping the groups after it.
        const auto props = tagCustomProperties({QStringLiteral("g1"), QStringLiteral("missing"), QStringLiteral("g2")}, data, groups);
        // Two fields named "Nick" yield one entry and the later one wins: the null of "x" prints
        // as "null" over the "Bob" of "n". The number prints as 1200, without a thousands
        // separator.
        const TagCustomProperties expected{{QStringLiteral("Born"), QStringLiteral("Mar 5, 2024")},
                                           {QStringLiteral("Nick"), QStringLiteral("null")},
                                           {QStringLiteral("Population"), QStringLiteral("1200")}};
        QCOMPARE(props, expected);
        // Valid JSON that is not an object gives no properties, just like the malformed text on
        // the next line; neither throws.
        QVERIFY(tagCustomProperties({QStringLiteral("g1")}, QStringLiteral("[1,2]"), groups).isEmpty());
        QVERIFY(tagCustomProperties({QStringLiteral("g1")}, QStringLiteral("{nope"), groups).isEmpty());
        QVERIFY(tagCustomProperties({}, data, groups).isEmpty());
    }

    void preferencesAndClosePolicy()
    {
        QTemporaryDir dir;
        // The "prefs" folder does not exist yet, so the first write has to create it. The store is
        // shared with the repository, which lets the test change raw keys underneath it.
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs/preferences.json")));
        GlobalSettingsRepository repo(store);

        // Neither key: the default, nothing written.
        QCOMPARE(toString(quonta::waitFor(repo.getDesktopClosePolicy())), toString(DesktopClosePolicy::keepRunningInBackground));
        QVERIFY(!QFile::exists(store->filePath()));

        // The legacy key migrates once, and stays.
        store->setBool(PreferenceKeys::legacyKeepRunningOnClose, false);
        QCOMPARE(toString(quonta::waitFor(repo.getDesktopClosePolicy())), toString(DesktopClosePolicy::quitWhenFinalWindowCloses));
        // Reading the policy is what wrote this key: the legacy false was translated and saved
        // under the new name.
        QCOMPARE(store->getString(PreferenceKeys::closePolicy), std::optional<QString>(QStringLiteral("quit_when_final_window_closes")));
        // The legacy value now contradicts the migrated one. The answer below must not change,
        // which shows that the new key takes precedence once it exists.
        store->setBool(PreferenceKeys::legacyKeepRunningOnClose, true);
        QCOMPARE(toString(quonta::waitFor(repo.getDesktopClosePolicy())), toString(DesktopClosePolicy::quitWhenFinalWindowCloses));
        QCOMPARE(store->getBool(PreferenceKeys::legacyKeepRunningOnClose), std::optional<bool>(true));

        // Open behaviour: exact storage texts only.
        quonta::waitFor(repo.setLibraryOpenBehavior(LibraryOpenBehavior::newWindow));
        QCOMPARE(toString(quonta::waitFor(repo.getLibraryOpenBehavior())), toString(LibraryOpenBehavior::newWindow));
        // Only the letter case differs from a storage text, yet it counts as unknown and reads as
        // the default, ask.
        store->setString(PreferenceKeys::libraryOpenBehavior, QStringLiteral("New_Window"));
        QCOMPARE(toString(quonta::waitFor(repo.getLibraryOpenBehavior())), toString(LibraryOpenBehavior::ask));
        QCOMPARE(toString(DesktopClosePolicy::keepRunningInBackground), QStringLiteral("DesktopClosePolicy.keepRunningInBackground"));

        // Another process's write is seen; a broken file is kept aside, not overwritten.
        PreferencesStore other(store->filePath());
        other.setStringList(QStringLiteral("quonta_desktop_recent_reactions"), {QStringLiteral("👍")});
        QCOMPARE(store->getStringList(QStringLiteral("quonta_desktop_recent_reactions")), std::optional<QStringList>(QStringList{QStringLiteral("👍")}));
        {
            // The inner scope closes the file, so the broken text is on disk before the store
            // reads it. WriteOnly also truncates, so nothing of the old content remains.
            QFile f(store->filePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{broken");
        }
        // A file that does not parse reads as if the key were absent; the read does not throw.
        QCOMPARE(store->getString(PreferenceKeys::closePolicy), std::nullopt);
        // This write moves the unreadable file to the ".broken" name and starts a new one, so the
        // value can be read back below.
        store->setBool(PreferenceKeys::appInitialized, true);
        QVERIFY(QFile::exists(store->filePath() + QStringLiteral(".broken")));
        QCOMPARE(store->getBool(PreferenceKeys::appInitialized), std::optional<bool>(true));

        // A window handed no store reads the defaults and refuses to write, without a file.
        const GlobalSettingsRepository none(nullptr);
        QCOMPARE(toString(quonta::waitFor(none.getDesktopClosePolicy())), toString(DesktopClosePolicy::keepRunningInBackground));
        QCOMPARE(toString(quonta::waitFor(none.getLibraryOpenBehavior())), toString(LibraryOpenBehavior::ask));
        // The exception may come from the call or from waiting on its task; the macro wraps both,
        // so either way passes.
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(none.setLibraryOpenBehavior(LibraryOpenBehavior::newWindow)));
        QVERIFY_THROWS_EXCEPTION(AppException, quonta::waitFor(none.setDesktopClosePolicy(DesktopClosePolicy::quitWhenFinalWindowCloses)));
    }
};

QTEST_MAIN(FormattingTest)
#include "formatting_test.moc"
