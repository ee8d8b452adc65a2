// The details panel's rules without a view: names, sizes, durations, dates in both languages,
// the hero box, star taps, what rules hide, relationship summaries, links and their editor.
#include "features/asset_details/logic/condition_evaluator.h"
#include "features/asset_details/logic/date_format.h"
#include "features/asset_details/logic/details_rules.h"

#include <QtTest>

using namespace asset_details;

// Calls the details panel's rule functions with literal inputs and compares whole results, so a
// failing line names the rule that moved. Qt Test runs each private slot as its own test, and the
// _data slot fills the table from which its namesake fetches one row per run. The rule,
// relationship and link cases go from raw input through a parser or evaluator to a summary, so a
// failure there can come from either stage. The slots share no members and need no fixed order.
class DetailsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void filenameSplits_data()
    {
        // QFETCH finds a column by its name and type at run time, so these three must stay in step
        // with the QFETCH lines in filenameSplits.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("extension");
        QTest::newRow("two dots") << "photo.final.jpg" << "photo.final" << ".jpg";
        // A dot in first place does not start an extension, so the whole of ".env" is the stem.
        QTest::newRow("leading dot") << ".env" << ".env" << "";
        QTest::newRow("no dot") << "README" << "README" << "";
        QTest::newRow("trailing dot") << "name." << "name" << ".";
    }
    void filenameSplits()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QFETCH(QString, extension);
        const FilenameParts parts = splitFilename(name);
        QCOMPARE(parts.stem, stem);
        QCOMPARE(parts.extension, extension);
        // Joining the parts must give back the input in each row. That is why "name." yields the
        // extension "." instead of an empty one.
        QCOMPARE(parts.stem + parts.extension, name);
    }

    void fileSizesInBothLanguages()
    {
        // Each unit carries its own leading space, so the number and the unit are joined without a
        // separator. The order is bytes, kilo, mega, giga.
        const SizeUnits en{" B", " KB", " MB", " GB"}, fr{" O", " Ko", " Mo", " Go"};
        // The unit is chosen before rounding: 1048575 is one byte short of 1024 * 1024, so it is
        // divided by 1024 once and prints as 1024.0 KB, not 1.0 MB. Plain bytes have no decimal.
        const QList<QPair<qint64, QString>> cases{{0, "0 B"},           {1023, "1023 B"},        {1024, "1.0 KB"},
                                                   {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"},
                                                   {1073741824, "1.0 GB"}};
        for (const auto &[bytes, text] : cases)
            QCOMPARE(formatFileSize(bytes, en), text);
        QCOMPARE(formatFileSize(1023, fr), QStringLiteral("1023 O"));
        // Only the unit names change with the language; the decimal sign stays a dot in French
        // too.
        QCOMPARE(formatFileSize(1572864, fr), QStringLiteral("1.5 Mo"));
        QCOMPARE(formatFileSize(1073741824, fr), QStringLiteral("1.0 Go"));
    }

    void durations()
    {
        QCOMPARE(formatDuration(3725), QStringLiteral("1h 2m 5s"));
        QCOMPARE(formatDuration(3600), QStringLiteral("1h 0m 0s"));
        // 59.6 has to be rounded to 60 before it is split into minutes, otherwise it would read as
        // 59.6s. The shorter lengths below keep one decimal.
        QCOMPARE(formatDuration(59.6), QStringLiteral("1m 0s"));
        QCOMPARE(formatDuration(4.2), QStringLiteral("4.2s"));
        QCOMPARE(formatDuration(0.4), QStringLiteral("0.4s"));
    }

    void datesThroughIcu()
    {
        const QString at = QStringLiteral("2026-12-15T14:05:00.000Z");
        // The time zone is passed explicitly so that the result does not depend on the machine
        // running the test.
        QCOMPARE(formatDate(at, "en", "UTC"), QStringLiteral("Dec 15, 2026 14:05"));
        const QString french = formatDate(at, "fr", "UTC");
        // The French text is checked in pieces, so a change of separators in ICU's locale data
        // does not fail the test. The full string is printed when a piece is missing.
        QVERIFY2(french.contains(QStringLiteral("déc.")) && french.contains(QStringLiteral("2026")) && french.endsWith("14:05"),
                 qPrintable(french));
        // Local time: the same instant an hour later in Paris.
        QVERIFY(formatDate(at, "en", "Europe/Paris").endsWith(QStringLiteral("15:05")));
        // A null date gives a dash, while text that is no date comes back as it was, so the stored
        // value stays visible.
        QCOMPARE(formatDate(QString(), "en"), QStringLiteral("-"));
        QCOMPARE(formatDate(QStringLiteral("yesterday"), "fr"), QStringLiteral("yesterday"));
    }

    void pictureSizes()
    {
        QCOMPARE(heroPictureSize(std::nullopt, std::nullopt), QSizeF(250, 250));
        // A height of zero counts as unknown size and gets the default square, which also keeps
        // the ratio from dividing by zero.
        QCOMPARE(heroPictureSize(100, 0), QSizeF(250, 250));
        // The height follows from the width and the ratio and is then held between 120 and 250:
        // 300 by 100 is raised to 120, and 100 by 500 is cut to 250.
        QCOMPARE(heroPictureSize(300, 100), QSizeF(300, 120));
        QCOMPARE(heroPictureSize(100, 500), QSizeF(100, 250));
        // The width is cut to 300 and the height becomes 300 / 1.777..., about 168.75, which lies
        // inside the limits, so the ratio survives.
        QCOMPARE(heroPictureSize(1600, 900), QSizeF(300, 300.0 / (1600.0 / 900.0)));
    }

    void starTaps()
    {
        QCOMPARE(ratingAfterTap(std::nullopt, 0), std::optional<quint8>(1));
        // Stars are counted from 0 and ratings from 1, so index 2 is the third star. Tapping the
        // star that equals the current rating clears it.
        QCOMPARE(ratingAfterTap(quint8(3), 2), std::nullopt);
        QCOMPARE(ratingAfterTap(quint8(3), 4), std::optional<quint8>(5));
        QVERIFY(!actionRowIsWide(209));
        // Both width limits belong to the wider layout: 210 is already wide here, and 270 already
        // gets the 82 column below.
        QVERIFY(actionRowIsWide(210));
        QCOMPARE(infoLabelColumnWidth(269), 66.0);
        QCOMPARE(infoLabelColumnWidth(270), 82.0);
        QCOMPARE(swatchTooltip("#1a2b3c", 12.5), QStringLiteral("#1A2B3C (12.5%)"));
        QCOMPARE(swatchTooltip("#1a2b3c", 0), QStringLiteral("#1A2B3C"));
    }

    void accentLegibility()
    {
        const QColor dark = legibleAccent(QColor::fromHslF(0.6, 0.5, 0.3), true);
        // Lightness is compared in whole percent because QColor keeps its components as 16-bit
        // integers, so 0.65 does not come back exactly.
        QCOMPARE(qRound(dark.lightnessF() * 100), 65);
        const QColor light = legibleAccent(QColor::fromHslF(0.6, 0.5, 0.8), false);
        QCOMPARE(qRound(light.lightnessF() * 100), 40);
        // 0.7 is already light enough for a dark background and must come back untouched. QColor
        // equality also compares the colour model, so a detour through RGB would fail here.
        const QColor kept = QColor::fromHslF(0.6, 0.5, 0.7);
        QCOMPARE(legibleAccent(kept, true), kept);
    }

    void hiddenKeysFromRules()
    {
        // Builds a rule with one trigger. Without a title the condition keeps no rules, and the
        // expectations below treat such a rule as met.
        auto rule = [](bool enabled, RuleTrigger trigger, QList<RuleAction> actions, QString title = {}) {
            AutomationRule r;
            r.isEnabled = enabled;
            r.triggers = {AutomationConfiguredTrigger{.trigger = trigger}};
            r.actions = std::move(actions);
            if (!title.isEmpty())
                r.condition.rules = {SmartFolderRule{.field = FieldType::title, .operator_ = Operator::eq, .value = title}};
            return r;
        };
        Asset asset;
        asset.id = QStringLiteral("a");
        asset.title = QStringLiteral("Sunset");
        // hiddenKeys receives the condition check as a callable. The real evaluator is passed
        // here, so these cases cover the two working together.
        const ConditionTest holds = [](const SmartFolderQuery &q, const Asset &a) { return ConditionEvaluator::evaluate(q, a); };

        QCOMPARE(hiddenKeys({}, asset, false, holds), QSet<QString>{QStringLiteral("ai_prompt")});
        QVERIFY(hiddenKeys({}, asset, true, holds).isEmpty());
        // A rule may show the prompt while the setting is off.
        QVERIFY(hiddenKeys({rule(true, RuleTrigger::onView, {RuleAction::showField("ai_prompt")})}, asset, false, holds).isEmpty());
        // A later rule wins; a disabled rule, another trigger or an unmet condition does nothing.
        const QList<AutomationRule> rules{rule(true, RuleTrigger::onView, {RuleAction::hideField("notes")}),
                                          rule(true, RuleTrigger::onView, {RuleAction::showField("notes")}),
                                          rule(false, RuleTrigger::onView, {RuleAction::hideField("title")}),
                                          rule(true, RuleTrigger::onImport, {RuleAction::hideField("links")}),
                                          rule(true, RuleTrigger::onView, {RuleAction::hideField("colors")}, "Other"),
                                          rule(true, RuleTrigger::onView, {RuleAction::hideField("tags"), RuleAction::showField("tags"),
                                                                           RuleAction::hideField("header")}, "sunset")};
        // Only "header" is left: notes is hidden and then shown, the title rule is disabled, links
        // waits for an import, colors wants the title "Other", and tags is shown again within its
        // own rule. The last rule applies because "sunset" matches "Sunset" regardless of case.
        QCOMPARE(hiddenKeys(rules, asset, true, holds), QSet<QString>{QStringLiteral("header")});
    }

    void superGroups()
    {
        auto group = [](QString id, bool inDetails, bool always, int order) {
            TagGroup g;
            g.id = id;
            g.showInDetails = inDetails;
            g.alwaysShowInDetails = always;
            g.displayOrder = order;
            return g;
        };
        Asset asset;
        Tag tag;
        tag.id = QStringLiteral("t");
        asset.groupedTags.insert(QStringLiteral("carried"), {tag});
        // The key is present but holds no tags, which must count the same as a group the asset
        // lacks.
        asset.groupedTags.insert(QStringLiteral("emptyList"), {});
        const QList<TagGroup> groups{group("always", true, true, 5), group("carried", true, false, 1),
                                     group("emptyList", true, false, 0), group("hidden", false, true, 0),
                                     group("absent", true, false, 0)};
        QStringList ids;
        for (const TagGroup &g : superTagGroups(groups, asset, true))
            ids << g.id;
        // Order follows displayOrder, 1 before 5. "emptyList" and "absent" have no tags to show,
        // and "hidden" stays out because showInDetails being false outweighs alwaysShowInDetails.
        QCOMPARE(ids, QStringList({"carried", "always"}));
        QVERIFY(superTagGroups(groups, asset, false).isEmpty());
    }

    void relationshipSummaries()
    {
        // Only the first entry counts. The others have an empty id, a relationship that is no
        // object, or are no object at all, and they are dropped without spoiling the list.
        const QByteArray incoming = "[{\"relationship\":{\"relationship_type\":\"child\"},\"asset\":{\"id\":\"src\"}}, {\"relationship\":{\"relationship_type\":\"child\"},\"asset\":{\"id\":\"\"}}, {\"relationship\":\"oops\",\"asset\":{\"id\":\"x\"}}, 7]";
        // "Archive" is recognised in spite of its capital, and the entry with neither a type nor a
        // usable role counts as derived.
        const QByteArray outgoing = "[{\"relationship\":{\"relationship_type\":\"child\",\"role\":\"Archive\"},\"asset\":{\"id\":\"arc\"}}, {\"relationship\":{\"role\":null},\"asset\":{\"id\":\"der\"}}]";
        const RelationshipSummary one = summarizeRelationships(parseRelationshipItems(incoming), parseRelationshipItems(outgoing));
        QCOMPARE(one.sources, 1);
        QCOMPARE(one.archives, 1);
        QCOMPARE(one.derived, 1);
        QCOMPARE(one.references, 0);
        QCOMPARE(one.previewIds, QStringList({"src", "arc", "der"}));
        QCOMPARE(one.hiddenPreviewCount(), 0);

        // Five relations to five assets: three previews and "+2".
        QList<RelationshipItem> five;
        for (int i = 0; i < 5; ++i)
            five.append({QString::number(i), QStringLiteral("reference"), std::nullopt});
        QCOMPARE(summarizeRelationships(five, {}).hiddenPreviewCount(), 2);
        // The same asset both ways counts twice, previews once: "+1".
        const QList<RelationshipItem> a{{"a", "child", std::nullopt}, {"b", "child", std::nullopt}};
        const QList<RelationshipItem> b{{"a", "child", std::nullopt}};
        const RelationshipSummary both = summarizeRelationships(a, b);
        QCOMPARE(both.total(), 3);
        QCOMPARE(both.previewIds, QStringList({"a", "b"}));
        // The hidden count is the total less the distinct previews, 3 - 2 = 1, not the number of
        // distinct assets left over.
        QCOMPARE(both.hiddenPreviewCount(), 1);
        // Anything but a list is an empty list; a numeric id reads as text.
        QVERIFY(parseRelationshipItems("{}").isEmpty());
        QVERIFY(parseRelationshipItems("\xff").isEmpty());
        QCOMPARE(parseRelationshipItems("[{\"relationship\":{},\"asset\":{\"id\":42}}]").first().id, QStringLiteral("42"));
    }

    void linksRoundTrips()
    {
        // Written back unchanged, values of any type and unknown keys kept in their place.
        const QString stored = "[{\"url\":\"https://a.example/x\",\"label\":\"A\",\"media_type\":\"embed\",\"n\":3}]";
        const ParsedLinks parsed = parseLinks(stored);
        QVERIFY(!parsed.unreadable);
        QCOMPARE(parsed.links.size(), 1);
        QCOMPARE(linkText(parsed.links[0], "n"), QStringLiteral("3"));
        // label and url are written first, in that order, and the remaining keys follow as stored.
        // The number 3 stays a number here although linkText reads it as text.
        QCOMPARE(writeLinks(parsed.links), QStringLiteral("[{\"label\":\"A\",\"url\":\"https://a.example/x\",\"media_type\":\"embed\",\"n\":3}]"));
        // One object becomes a one-element list; a bare address gets its derived label.
        QCOMPARE(writeLinks(parseLinks(QStringLiteral("{\"url\":\"http://b.example\",\"label\":\"B\"}")).links),
                 QStringLiteral("[{\"label\":\"B\",\"url\":\"http://b.example\"}]"));
        // The label is the host part before the last dot with a capital, so a .co.uk host gives
        // "Co". A host without dots is used as it stands.
        QCOMPARE(writeLinks(parseLinks(QStringLiteral("https://www.shop.co.uk/item")).links),
                 QStringLiteral("[{\"label\":\"Co\",\"url\":\"https://www.shop.co.uk/item\"}]"));
        QCOMPARE(labelForBareUrl("http://localhost/x"), QStringLiteral("localhost"));
        // Neither JSON nor an address: unreadable, never rewritten.
        QVERIFY(parseLinks(QStringLiteral("notes about it")).unreadable);
        // A missing value is an empty list, unlike unreadable text, which sets the flag.
        QVERIFY(parseLinks(std::nullopt).links.isEmpty());
        QCOMPARE(writeLinks({}), QStringLiteral("[]"));
        QCOMPARE(writeLinks({makeLink("Été", "https://x.example", "https://x.example/f.png")}),
                 QStringLiteral("[{\"label\":\"Été\",\"url\":\"https://x.example\",\"download_url\":\"https://x.example/f.png\"}]"));
    }

    void autoLabelsAndSchemes()
    {
        QCOMPARE(autoLabel("https://www.civitai.com/models/1"), std::optional<QString>("Civitai"));
        QCOMPARE(autoLabel("images.example.org"), std::optional<QString>("Images"));
        QCOMPARE(autoLabel("h"), std::optional<QString>("H"));
        QCOMPARE(autoLabel(""), std::nullopt);
        QVERIFY(isOpenableUrl("https://a.example"));
        QVERIFY(isOpenableUrl("HTTP://a.example"));
        // These three are well-formed URLs, so a mere validity check would let them through; the
        // scheme itself has to decide.
        QVERIFY(!isOpenableUrl("file:///etc/passwd"));
        QVERIFY(!isOpenableUrl("javascript:alert(1)"));
        QVERIFY(!isOpenableUrl("ftp://a.example/f"));
        // The image host is mapped to the site it belongs to; other hosts are only lowercased.
        QCOMPARE(iconHost("https://i.pinimg.com/x.jpg"), QStringLiteral("pinterest.com"));
        QCOMPARE(iconHost("https://Example.org/p"), QStringLiteral("example.org"));
        QCOMPARE(iconHost(""), QString());
    }

    void editorPlacement()
    {
        const QSizeF window(1000, 800);
        // The editor goes left of the anchor when it fits: 700 - 12 - 320 = 368. In the next case
        // that would be negative, so it goes right instead, at 300 + 12 = 312.
        QCOMPARE(linkEditorPosition(QRectF(700, 100, 200, 30), window), QPointF(368, 100));
        QCOMPARE(linkEditorPosition(QRectF(100, 100, 200, 30), window), QPointF(312, 100));
        // The top is pulled up from 700 to 488, leaving 312 below it. In the last case both
        // coordinates would be negative and are held at the margin of 12.
        QCOMPARE(linkEditorPosition(QRectF(0, 700, 20, 30), window), QPointF(32, 488));
        QCOMPARE(linkEditorPosition(QRectF(-50, -50, 10, 10), window), QPointF(12, 12));
    }
};

// The guiless main creates only a QCoreApplication, which is enough for value types such as
// QColor. The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(DetailsRulesTest)
#include "details_rules_test.moc"
