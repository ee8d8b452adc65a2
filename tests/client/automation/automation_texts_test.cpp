// The words a rule's condition and its catalogue kinds are read by, without an engine: the
// condition's lines at a glance in both languages, with and without the leading conjunction and
// a value label, the exact capability a plug-in action is bound to, and the icons of the
// catalogue's categories.
#include "features/automation/logic/automation_labels.h"
#include "features/automation/logic/automation_rule_summary.h"
#include "localization/app_localizations.h"

#include <QTest>

namespace {

// Takes its arguments in the order of the aggregate's fields. The value goes in as it is stored,
// so a search may pass a JSON object and a rule without a value passes an empty string.
SmartFolderRule rule(Conjunction c, FieldType f, Operator o, const QString &value) { return SmartFolderRule{c, f, o, value}; }

} // namespace

// Two tests are driven by a _data slot: Qt Test runs that slot first, then the test once for each
// row. The other two build their own rules and actions. The class has no fields, so nothing
// carries over and each test can run alone. Texts are looked up by locale for each call instead of
// being read from an application language.
class AutomationTextsTest : public QObject {
    Q_OBJECT

private slots:
    // A column's name and type must match the QFETCH in the test below, or the row fails when it
    // is run.
    void theConditionReadsAtAGlance_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<SmartFolderRule>>("rules");
        QTest::addColumn<bool>("leading");
        QTest::addColumn<QString>("expected");
        // With an empty value the line must stop at the operator: "Tag is", with no space after
        // it.
        const QList<SmartFolderRule> emptyTag{rule(Conjunction::and_, FieldType::tag, Operator::eq, QString())};
        // The flag decides only whether the first rule's conjunction is written. The second rule's
        // OR stands at the start of its line in both cases, since it joins the two.
        const QList<SmartFolderRule> two{rule(Conjunction::and_, FieldType::rating, Operator::gte, QStringLiteral("4")),
                                         rule(Conjunction::or_, FieldType::tag, Operator::eq, QStringLiteral("sky"))};
        // An empty list gives one whole sentence, not an empty string. The flag is true here and
        // false in the next row, and the sentence carries no conjunction in either.
        QTest::newRow("no rule") << "en" << QList<SmartFolderRule>{} << true << "Always run (no conditions)";
        QTest::newRow("no rule, fr") << "fr" << QList<SmartFolderRule>{} << false << "Toujours exécuter (sans conditions)";
        QTest::newRow("empty value, leading") << "en" << emptyTag << true << "AND Tag is";
        QTest::newRow("empty value, no leading") << "en" << emptyTag << false << "Tag is";
        QTest::newRow("two, leading") << "en" << two << true << "AND Rating at least 4\nOR Tag is sky";
        QTest::newRow("two, no leading") << "en" << two << false << "Rating at least 4\nOR Tag is sky";
        QTest::newRow("two, fr") << "fr" << two << true << "ET Note au moins 4\nOU Tag est sky";
        // The stored value is a JSON object, and only its query reaches the line: "sunset" is
        // shown, the scopes are not.
        QTest::newRow("search object")
            << "en" << QList<SmartFolderRule>{rule(Conjunction::and_, FieldType::searchText, Operator::contains,
                                                   QStringLiteral(R"({"query":"sunset","scopes":["title"]})"))}
            << false << "Search text contains sunset";
        // A search value that is no JSON object is shown unchanged, its comma included.
        QTest::newRow("search text as it is")
            << "en" << QList<SmartFolderRule>{rule(Conjunction::and_, FieldType::searchText, Operator::contains, QStringLiteral("old, plain"))}
            << false << "Search text contains old, plain";
        QTest::newRow("is empty, no trailing space")
            << "fr" << QList<SmartFolderRule>{rule(Conjunction::or_, FieldType::description, Operator::isEmpty, QString())} << true
            << "OU Description is empty";
        // Takes the six operators the rows above leave out. Lines are joined by a newline with
        // none at the end, and a list value such as "a,b" is shown as stored.
        QTest::newRow("every operator's wording")
            << "en"
            << QList<SmartFolderRule>{rule(Conjunction::and_, FieldType::width, Operator::neq, "1"), rule(Conjunction::and_, FieldType::height, Operator::lte, "2"),
                                      rule(Conjunction::and_, FieldType::filename, Operator::notContains, "x"),
                                      rule(Conjunction::and_, FieldType::folder, Operator::listNone, "a,b"),
                                      rule(Conjunction::and_, FieldType::extension_, Operator::endsWith, "gz"),
                                      rule(Conjunction::and_, FieldType::duration, Operator::isNotEmpty, "")}
            << false
            << "Width is not 1\nAND Height at most 2\nAND File Name does not contain x\nAND Folder is none of a,b\n"
               "AND File Extension ends with gz\nAND Video Duration is not empty";
    }
    void theConditionReadsAtAGlance()
    {
        QFETCH(QString, locale);
        QFETCH(QList<SmartFolderRule>, rules);
        QFETCH(bool, leading);
        QFETCH(QString, expected);
        const auto texts = lookupAppLocalizations(QLocale(locale));
        // Only the flag is set, so no value label is given and the values come from the rules
        // themselves.
        QCOMPARE(automation::conditionSummary(*texts, rules, {.includeLeadingConjunction = leading}), expected);
    }

    // A label replaces a rule's value; one that gives none leaves the rule's own.
    void aValueLabelNamesWhatItKnows()
    {
        const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const QList<SmartFolderRule> rules{rule(Conjunction::and_, FieldType::folder, Operator::eq, QStringLiteral("f1")),
                                           rule(Conjunction::or_, FieldType::folder, Operator::eq, QStringLiteral("gone"))};
        // Knows "f1" alone. For "gone" it returns nullopt, which is different from an empty label:
        // the summary then falls back to the raw value.
        const auto label = [](const SmartFolderRule &r) -> std::optional<QString> {
            return r.value == QLatin1String("f1") ? std::optional<QString>(QStringLiteral("Holidays")) : std::nullopt;
        };
        QCOMPARE(automation::conditionSummary(*en, rules, {.includeLeadingConjunction = false, .valueLabel = label}),
                 QStringLiteral("Folder is Holidays\nOR Folder is gone"));
        // The inspector's form names ids and reads a search's query out of its stored value.
        automation::NameTables names;
        names.folders.insert(QStringLiteral("f1"), QStringLiteral("Holidays"));
        // Reuses the "f1" rule, this time named through the folder table instead of a callback,
        // and adds a search whose two scopes must not show.
        const QList<SmartFolderRule> inspected{rules.first(), rule(Conjunction::and_, FieldType::searchText, Operator::contains,
                                                                   QStringLiteral(R"({"query":"sunset","scopes":["title","tags"]})"))};
        // This overload is given no flag and still leaves the first conjunction out, so the text
        // begins at "Folder".
        QCOMPARE(automation::conditionSummary(*en, SmartFolderQuery{inspected}, names),
                 QStringLiteral("Folder is Holidays\nAND Search text contains sunset"));
    }

    // Each plug-in action names the exact build it runs; other actions name none.
    void aPluginActionNamesItsExactCapability()
    {
        const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
        const RuleAction capability(RuleAction_InvokeInstalledCapability{QStringLiteral("sky"), QStringLiteral("1.2.0"), QStringLiteral("d1"),
                                                                         QStringLiteral("prov"), QStringLiteral("cap"), QStringLiteral("contrib")});
        // An action with no identity adds no entry at all, so the outer list is empty instead of
        // holding an empty one.
        QVERIFY(automation::extensionIdentityLines(*fr, {RuleAction::setRating(2)}).isEmpty());
        // Two actions go in and one entry comes out, so an index in the result is not the index of
        // its action.
        const QList<QStringList> lines = automation::extensionIdentityLines(*fr, {RuleAction::setRating(2), capability});
        // The six lines keep the order of the action's fields. The extra parentheses are needed
        // because the preprocessor would otherwise split the macro's arguments at the commas
        // inside the braces.
        QCOMPARE(lines, (QList<QStringList>{{"Package: sky", "Version: 1.2.0", "Empreinte: d1", "Fournisseur: prov", "Capacité: cap",
                                             "Contribution: contrib"}}));
    }

    void everyCategoryHasItsIcon_data()
    {
        // The column is optional so that a row can tell a missing category from a named one.
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("schedule") << std::optional<QString>(QStringLiteral("schedule")) << "schedule" << false;
        QTest::newRow("sync") << std::optional<QString>(QStringLiteral("sync")) << "sync" << false;
        QTest::newRow("organization") << std::optional<QString>(QStringLiteral("organization")) << "folder" << true;
        QTest::newRow("integration") << std::optional<QString>(QStringLiteral("integration")) << "hub" << true;
        QTest::newRow("extension") << std::optional<QString>(QStringLiteral("extension")) << "extension" << false;
        QTest::newRow("ui") << std::optional<QString>(QStringLiteral("ui")) << "dashboard" << true;
        // The match is case-sensitive: "Schedule" is not "schedule" and gets the fallback icon,
        // the same one a missing category gets in the next row.
        QTest::newRow("other case") << std::optional<QString>(QStringLiteral("Schedule")) << "tune" << false;
        QTest::newRow("none") << std::optional<QString>() << "tune" << false;
    }
    void everyCategoryHasItsIcon()
    {
        QFETCH(std::optional<QString>, category);
        QFETCH(QString, name);
        QFETCH(bool, outlined);
        // Name and outline are compared as one value. The parentheses keep the comma in the braces
        // from splitting the macro's arguments.
        QCOMPARE(automation::catalogIcon(category), (automation::CatalogIcon{name, outlined}));
    }
};

QTEST_GUILESS_MAIN(AutomationTextsTest)
#include "automation_texts_test.moc"
