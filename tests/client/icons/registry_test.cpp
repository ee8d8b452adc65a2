// The built-in icon table and its lookups: exact, bare-name and case-blind ids, the Font Awesome
// lookup, the category lists and the labels.
#include "features/icons/icon_file_image.h"
#include "features/icons/icon_fonts.h"
#include "features/icons/icon_registry.h"

#include <QFile>
#include <QRawFont>
#include <QSet>
#include <QTest>

namespace {

// Marks "no id given" in a data column, since a QString cell cannot hold nullopt. An empty id is a
// separate case with its own rows.
const QString kAbsent = QStringLiteral("<absent>");

// Turns the marker back into nullopt and passes any other text through, the empty string included.
std::optional<QString> idOf(const QString &text)
{
    return text == kAbsent ? std::nullopt : std::optional<QString>(text);
}

// A fallback no entry uses, so a fallback answer cannot pass for a real one.
const IconGlyph kFallback{0x10FFFD, QStringLiteral("Fallback")};

} // namespace

// Checks the static icon table first as data, then through its lookups, and last by drawing each
// glyph. The tests share no state, so they can run alone or in any order; the counts are exact, so
// adding or removing an icon means updating them here.
class IconRegistryTest : public QObject {
    Q_OBJECT

private slots:
    // Checks each entry in a single pass: unique id, known category, matching prefix, order, label
    // and glyph.
    void table()
    {
        const QList<IconEntry> &all = IconRegistry::_all();
        QCOMPARE(all.size(), 334);
        // Expected id prefix for each category. The two names often differ, as with "fa:" for
        // FontAwesome, so one cannot be derived from the other.
        const QHash<QString, QString> prefixOf = {
            {QStringLiteral("Material"), QStringLiteral("material:")},
            {QStringLiteral("FontAwesome"), QStringLiteral("fa:")},
            {QStringLiteral("Fluent"), QStringLiteral("fluent:")},
            {QStringLiteral("Line"), QStringLiteral("line:")},
            {QStringLiteral("Ionicons"), QStringLiteral("ion:")},
            {QStringLiteral("Iconsax"), QStringLiteral("iconsax:")},
            {QStringLiteral("Simple"), QStringLiteral("simple:")},
        };
        QSet<QString> ids;
        // Highest category index seen so far. It may stay or grow, never fall, which is what rules
        // out interleaved sets.
        qsizetype lastCategory = 0;
        for (const IconEntry &e : all) {
            QVERIFY2(!ids.contains(e.id), qPrintable(e.id));
            ids.insert(e.id);
            // Comes before the prefix check, which would otherwise compare with an empty prefix
            // for an unknown category and pass.
            QVERIFY2(prefixOf.contains(e.category), qPrintable(e.category));
            QVERIFY2(e.id.startsWith(prefixOf.value(e.category)), qPrintable(e.id));
            // Sets follow each other in the order of categories(), never interleaved.
            const qsizetype category = IconRegistry::categories().indexOf(e.category);
            QVERIFY2(category >= lastCategory, qPrintable(e.id));
            lastCategory = category;
            // A digit is allowed because a name like "4k_video" is labelled "4k Video".
            QVERIFY2(!e.label.isEmpty() && (e.label[0].isUpper() || e.label[0].isDigit()), qPrintable(e.id));
            // Takes the part after the first colon, so "fa:camera_retro" gives "camera_retro" and
            // the label must be "Camera Retro".
            QCOMPARE(e.label, IconRegistry::_humanize(e.id.section(QLatin1Char(':'), 1)));
            // Depends on the category, not on the font: a Simple entry drawn from a Font Awesome
            // font has no faIcon.
            QCOMPARE(e.faIcon.has_value(), e.category == QLatin1String("FontAwesome"));
            if (e.faIcon)
                QCOMPARE(*e.faIcon, e.icon);
            // U+E000 starts Unicode's private use area, where icon fonts keep their glyphs; a
            // lower value would be an ordinary character.
            QVERIFY2(e.icon.codePoint >= 0xE000, qPrintable(e.id));
        }
        QCOMPARE(IconRegistry::categories(),
                 QStringList({"Material", "FontAwesome", "Fluent", "Line", "Ionicons", "Iconsax", "Simple"}));
    }

    // The seven sets add up to the table's 334 entries. "Custom" is a category of the picker but
    // has no built-in rows, and category names are matched with their exact case.
    void byCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("count");
        QTest::newRow("Material") << "Material" << 67;
        QTest::newRow("FontAwesome") << "FontAwesome" << 51;
        QTest::newRow("Fluent") << "Fluent" << 50;
        QTest::newRow("Line") << "Line" << 45;
        QTest::newRow("Ionicons") << "Ionicons" << 45;
        QTest::newRow("Iconsax") << "Iconsax" << 45;
        QTest::newRow("Simple") << "Simple" << 31;
        QTest::newRow("Custom") << "Custom" << 0;
        QTest::newRow("lower-case label") << "material" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    // Compares the ids as well as the count, so a wrong entry or a changed order fails even when
    // the number is right.
    void byCategory()
    {
        QFETCH(QString, category);
        QFETCH(int, count);
        const QList<IconEntry> entries = IconRegistry::byCategory(category);
        QCOMPARE(entries.size(), count);
        // In table order: the same run of entries as the whole table holds.
        QStringList fromTable;
        for (const IconEntry &e : IconRegistry::_all()) {
            if (e.category == category)
                fromTable << e.id;
        }
        QStringList got;
        for (const IconEntry &e : entries)
            got << e.id;
        QCOMPARE(got, fromTable);
    }

    void fontAwesomeStyles()
    {
        int solid = 0, regular = 0;
        for (const IconEntry &e : IconRegistry::byCategory(QStringLiteral("FontAwesome"))) {
            // Each comparison adds 1 or 0. The totals, 42 and 9, make up all 51 entries, so no
            // entry of this set uses another font.
            solid += e.icon.fontFamily == IconFontFamily::FontAwesomeSolid;
            regular += e.icon.fontFamily == IconFontFamily::FontAwesomeRegular;
        }
        QCOMPARE(solid, 42);
        QCOMPARE(regular, 9);

        // The one Simple row drawn from the brands font.
        const QList<IconEntry> simple = IconRegistry::byCategory(QStringLiteral("Simple"));
        auto slack = std::find_if(simple.begin(), simple.end(),
                                  [](const IconEntry &e) { return e.id == QLatin1String("simple:slack"); });
        // Must hold before the iterator is used; the end iterator may not be dereferenced.
        QVERIFY(slack != simple.end());
        QCOMPARE(slack->icon, (IconGlyph{0xF198, IconFontFamily::FontAwesomeBrands}));
        QVERIFY(!slack->faIcon);
        for (const IconEntry &e : simple) {
            if (e.id != QLatin1String("simple:slack"))
                QCOMPARE(e.icon.fontFamily, IconFontFamily::Simple);
        }
    }

    // Covers the order of the lookup: an exact id, a bare name, then differences in case. A code
    // point of 0 stands for "expect the fallback", which works because no real entry lies below
    // 0xE000.
    void getIconData_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("codePoint"); // 0: the fallback
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("svg"); // the set's SVG glyph, for sets drawn from SVG
        const QString material = IconFontFamily::Material;
        QTest::newRow("exact") << "material:folder" << 0xE2C7u << material << QString();
        QTest::newRow("bare Material name") << "folder" << 0xE2C7u << material << QString();
        QTest::newRow("bare, other case") << "Folder" << 0xE2C7u << material << QString();
        QTest::newRow("prefix in upper case") << "MATERIAL:FOLDER" << 0xE2C7u << material << QString();
        QTest::newRow("other set, upper-case name") << "fluent:FOLDER" << 0xF419u << IconFontFamily::Fluent << QStringLiteral(":/quonta/icon-glyphs/fluent/folder.svg");
        QTest::newRow("bare star is Material's") << "star" << 0xE838u << material << QString();
        QTest::newRow("bare STAR is Material's") << "STAR" << 0xE838u << material << QString();
        // Material has no icon of that name, so the search goes on to the next set in table order
        // and finds the Font Awesome one.
        QTest::newRow("bare name only a later set has") << "heart" << 0xF004u << IconFontFamily::FontAwesomeRegular << QString();
        QTest::newRow("bare, first set in table order") << "snowflake" << 0xF2DCu << IconFontFamily::FontAwesomeRegular << QString();
        QTest::newRow("exact later-set star") << "line:star" << 0xF005u << IconFontFamily::Line << QStringLiteral(":/quonta/icon-glyphs/line/star.svg");
        QTest::newRow("upper-case prefix of a later set") << "ION:Heart" << 0xEC86u << IconFontFamily::Ionicons << QStringLiteral(":/quonta/icon-glyphs/ion/heart.svg");
        // Does not fit in 16 bits, so a code point cut down to a single QChar would fail here.
        QTest::newRow("five-digit code point") << "fluent:calendar" << 0xF0285u << IconFontFamily::Fluent << QStringLiteral(":/quonta/icon-glyphs/fluent/calendar.svg");
        QTest::newRow("Font Awesome, v6-only icon") << "fa:wand_sparkles" << 0xE2CAu << IconFontFamily::FontAwesomeSolid << QString();
        QTest::newRow("brands row") << "simple:slack" << 0xF198u << IconFontFamily::FontAwesomeBrands << QString();
        QTest::newRow("unknown bare name") << "nosuchicon" << 0u << QString() << QString();
        QTest::newRow("unknown Material name") << "material:nosuchicon" << 0u << QString() << QString();
        // The name exists in other sets, but an unknown prefix must not be dropped to search for
        // the bare name.
        QTest::newRow("unknown set") << "emoji:star" << 0u << QString() << QString();
        // Custom icons are files and not table entries, so their ids end in the fallback although
        // the file is called star.
        QTest::newRow("custom mask id") << "custom:m:assets/icons/star.png" << 0u << QString() << QString();
        QTest::newRow("legacy custom id") << "custom::assets/icons/star.png" << 0u << QString() << QString();
        QTest::newRow("prefix alone") << "material:" << 0u << QString() << QString();
        QTest::newRow("empty") << "" << 0u << QString() << QString();
        QTest::newRow("absent") << kAbsent << 0u << QString() << QString();
    }

    void getIconData()
    {
        QFETCH(QString, id);
        QFETCH(uint, codePoint);
        QFETCH(QString, family);
        QFETCH(QString, svg);
        // The fallback row is compared with kFallback itself, which shows that the caller's glyph
        // is handed back and not some default.
        const IconGlyph expected = codePoint == 0 ? kFallback : IconGlyph{codePoint, family, svg};
        QCOMPARE(IconRegistry::getIconData(idOf(id), kFallback), expected);
    }

    // Stricter than getIconData: only an exact "fa:" id is found. "FA:HEART" and "heart" get a
    // glyph there but nothing here.
    void getFontAwesomeData_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("codePoint"); // 0: nothing
        QTest::addColumn<QString>("family");
        QTest::newRow("regular heart") << "fa:heart" << 0xF004u << IconFontFamily::FontAwesomeRegular;
        QTest::newRow("solid") << "fa:camera_retro" << 0xF083u << IconFontFamily::FontAwesomeSolid;
        QTest::newRow("upper case") << "FA:HEART" << 0u << QString();
        QTest::newRow("bare name") << "heart" << 0u << QString();
        QTest::newRow("other set") << "material:star" << 0u << QString();
        // Drawn from a Font Awesome font, yet it belongs to the Simple set, so this lookup does
        // not return it.
        QTest::newRow("brands row of another set") << "simple:slack" << 0u << QString();
        QTest::newRow("unknown") << "fa:nosuchicon" << 0u << QString();
        QTest::newRow("empty") << "" << 0u << QString();
        QTest::newRow("absent") << kAbsent << 0u << QString();
    }

    void getFontAwesomeData()
    {
        QFETCH(QString, id);
        QFETCH(uint, codePoint);
        QFETCH(QString, family);
        const std::optional<IconGlyph> got = IconRegistry::getFontAwesomeData(idOf(id));
        // Nothing is expected for 0; there is no fallback in this lookup, just an empty optional.
        if (codePoint == 0)
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional<IconGlyph>(IconGlyph{codePoint, family}));
    }

    // Only the first letter of each word is changed and the rest is kept, so "mixedCase_word"
    // gives "MixedCase Word".
    void humanize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words") << "camera_retro" << "Camera Retro";
        QTest::newRow("magic star") << "magic_star" << "Magic Star";
        QTest::newRow("digit inside") << "cinema4d" << "Cinema4d";
        QTest::newRow("one long word") << "unrealengine" << "Unrealengine";
        QTest::newRow("word starting with a letter and digits") << "dice_d20" << "Dice D20";
        QTest::newRow("leading digit") << "4k_video" << "4k Video";
        QTest::newRow("rest of the word kept") << "mixedCase_word" << "MixedCase Word";
        // Empty parts are dropped: "__a__b_" has just the words a and b, so no double or outer
        // blanks appear.
        QTest::newRow("repeated and outer underscores") << "__a__b_" << "A B";
        QTest::newRow("blanks too") << "a  b" << "A B";
        QTest::newRow("one letter") << "x" << "X";
        QTest::newRow("empty") << "" << "";
        // No words are left, so the label is empty, not a blank.
        QTest::newRow("only underscores") << "___" << "";
    }

    void humanize()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(IconRegistry::_humanize(name), label);
    }

    // Every entry draws a real glyph: a font entry's face (not the fallback chain) holds its
    // code point, an SVG entry's resource exists and paints pixels. The five sets without a font
    // are SVG, all of them; only the Simple set's one Font Awesome brand stays a font glyph.
    void everyEntryDrawsARealGlyph()
    {
        // Needed before faceFor is asked for a face below.
        IconFonts::load();
        const QSet<QString> svgSets = {QStringLiteral("Fluent"), QStringLiteral("Line"), QStringLiteral("Ionicons"),
                                       QStringLiteral("Iconsax"), QStringLiteral("Simple")};
        int svgEntries = 0;
        for (const IconEntry &e : IconRegistry::_all()) {
            if (!e.icon.svg.isEmpty()) {
                ++svgEntries;
                QVERIFY2(svgSets.contains(e.category), qPrintable(e.id));
                QVERIFY2(QFile::exists(e.icon.svg), qPrintable(e.id));
                // Drawn at 24 by 24, so existing but broken SVG files are found too, not only
                // missing ones.
                const QImage image = IconFileImage::decodeToFit(e.icon.svg, QSize(24, 24), true);
                QVERIFY2(!image.isNull(), qPrintable(e.id));
                int painted = 0;
                for (int y = 0; y < image.height(); ++y) {
                    // Counts pixels that are more than half opaque, which leaves out the faint
                    // edge pixels of smoothing. At least 20 of at most 576 must remain.
                    for (int x = 0; x < image.width(); ++x)
                        painted += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
                }
                // A real icon covers a good share of its square; a blank or a speck does not.
                QVERIFY2(painted >= 20, qPrintable(QStringLiteral("%1 paints %2 pixels").arg(e.id).arg(painted)));
                // An SVG entry is done here; the font checks below apply only to entries without
                // an SVG.
                continue;
            }
            // An entry of an SVG set may get this far only when it is drawn from the brands font;
            // otherwise its SVG is missing.
            QVERIFY2(!svgSets.contains(e.category) || e.icon.fontFamily == IconFontFamily::FontAwesomeBrands,
                     qPrintable(e.id));
            const IconFace face = IconFonts::faceFor(e.icon);
            QVERIFY2(face.loaded, qPrintable(e.id + QStringLiteral(": no font (scripts/install-deps)")));
            QFont font(face.family);
            font.setStyleName(face.styleName);
            font.setPixelSize(24);
            const QRawFont raw = QRawFont::fromFont(font);
            // Qt silently picks another font when a family or style is not available. Comparing
            // both names makes sure that the next check asks the intended face and not a
            // substitute.
            QCOMPARE(raw.familyName(), face.family);
            QCOMPARE(raw.styleName(), face.styleName);
            QVERIFY2(raw.supportsCharacter(char32_t(e.icon.codePoint)), qPrintable(e.id));
        }
        // The counts of Fluent, Line, Ionicons, Iconsax and Simple, 215 in all. Simple gives 30 of
        // its 31, since slack is a font glyph.
        QCOMPARE(svgEntries, 50 + 45 + 45 + 45 + 30);
    }
};

QTEST_MAIN(IconRegistryTest)
#include "registry_test.moc"
