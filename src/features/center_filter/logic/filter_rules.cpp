/*
 * Turns filters into smart folder rules, from two sources: the chips of the center bar and the
 * AssetFilter of the main view. Chips go through convertOne, which picks a converter by the chip's
 * type; an AssetFilter is tested against its possible kinds in one chain. Both paths append to a
 * rule list through the same small helpers, so values are written in the same form. A converter
 * that finds nothing usable appends nothing, and the chip path relies on this to collect the
 * labels of chips that gave no rule.
 */
#include "filter_rules.h"

#include "features/smart_folders/logic/picker_values.h"
#include "features/smart_folders/logic/rule_values.h"

namespace FilterRules {

namespace {

// The rules built here are joined with "and", so several rules from one filter narrow the result
// together. The value stays empty for operators that need none, such as isEmpty.
SmartFolderRule rule(FieldType field, Operator op, QString value = QString())
{
    return {Conjunction::and_, field, op, std::move(value)};
}

// Maps ids to names and keeps their order. With keepUnknown an id without a name stands in for
// itself, as the chip converters want; without it the id is dropped, as convertFilterToRules
// wants. For ids t1 and t2 with just t1 named "Sea", the results are "Sea", "t2" and "Sea".
QStringList named(const QStringList &ids, const QHash<QString, QString> &names, bool keepUnknown)
{
    QStringList out;
    for (const QString &id : ids) {
        if (names.contains(id))
            out.append(names.value(id));
        else if (keepUnknown)
            out.append(id);
    }
    return out;
}

// One rule per non-empty list: all of, any of, none of.
void appendLists(QList<SmartFolderRule> &rules, FieldType field, const QStringList &all, const QStringList &any,
                 const QStringList &exclude)
{
    if (!all.isEmpty())
        rules.append(rule(field, Operator::listAll, SmartFolderPickers::namesValue(all)));
    if (!any.isEmpty())
        rules.append(rule(field, Operator::listAny, SmartFolderPickers::namesValue(any)));
    if (!exclude.isEmpty())
        rules.append(rule(field, Operator::listNone, SmartFolderPickers::namesValue(exclude)));
}

QString colorValue(const QStringList &colors, int tolerance)
{
    QList<SmartFolderColorRuleEntry> entries;
    // Colours that don't normalise are skipped. Duplicates are compared after normalising, so two
    // spellings of one colour make one entry. The entries share one tolerance, held to 0 to 100:
    // 130 becomes 100.
    for (const QString &c : colors)
        if (const auto hex = normalizeSmartFolderColorHex(c); hex && !std::any_of(entries.cbegin(), entries.cend(), [&](const auto &e) { return e.hex == *hex; }))
            entries.append({*hex, std::clamp(tolerance, 0, 100)});
    return encodeSmartFolderColorRuleValue(entries);
}

// Gives extensions their leading dot: " png " becomes ".png", ".jpg" stays, and blank entries
// vanish. The callers test the result for emptiness, so a list of blanks makes no rule.
QStringList withDots(const QStringList &extensions)
{
    QStringList out;
    for (const QString &e : extensions) {
        const QString t = e.trimmed();
        if (!t.isEmpty())
            out.append(t.startsWith(QLatin1Char('.')) ? t : QLatin1Char('.') + t);
    }
    return out;
}

// Drops blanks and the words "any" and "none", which state a condition rather than name a
// reaction, and trims what is left.
QStringList keptReactions(const QStringList &reactions)
{
    QStringList out;
    for (const QString &r : reactions)
        if (!r.trimmed().isEmpty() && r != QLatin1String("any") && r != QLatin1String("none"))
            out.append(r.trimmed());
    return out;
}

// The bounds are independent and inclusive. A minimum of 100 without a maximum gives one gte rule,
// both give two, and none gives no rule.
void appendBounds(QList<SmartFolderRule> &rules, FieldType field, const std::optional<QString> &min, const std::optional<QString> &max)
{
    if (min)
        rules.append(rule(field, Operator::gte, *min));
    if (max)
        rules.append(rule(field, Operator::lte, *max));
}

template<class N>
std::optional<QString> whole(const std::optional<N> &n)
{
    return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
}

std::optional<QString> real(const std::optional<double> &n)
{
    return n ? std::optional<QString>(realText(*n)) : std::nullopt;
}

QStringList listOf(const std::optional<QStringList> &list)
{
    return list.value_or(QStringList());
}

// The words for tagged or untagged in the value win over any lists. Next come the three id lists,
// and the value is read as a single tag id when they are all empty.
void convertTag(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules, const QHash<QString, QString> &tagNames)
{
    if (f.value == QLatin1String("isEmpty") || f.value == QLatin1String("none")) {
        rules.append(rule(FieldType::tag, Operator::isEmpty));
        return;
    }
    if (f.value == QLatin1String("isNotEmpty") || f.value == QLatin1String("any")) {
        rules.append(rule(FieldType::tag, Operator::isNotEmpty));
        return;
    }
    // Unknown ids are kept, so these lists are empty exactly when the chip's own lists are. An
    // unnamed tag therefore never causes the fallback to the value.
    const QStringList all = named(listOf(f.allTagIds), tagNames, true), any = named(listOf(f.anyTagIds), tagNames, true),
                      exclude = named(listOf(f.excludeTagIds), tagNames, true);
    if (all.isEmpty() && any.isEmpty() && exclude.isEmpty()) {
        if (!f.value.isEmpty())
            rules.append(rule(FieldType::tag, Operator::listAny, SmartFolderPickers::namesValue({tagNames.value(f.value, f.value)})));
        return;
    }
    appendLists(rules, FieldType::tag, all, any, exclude);
}

void convertFolder(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules, const QHash<QString, QString> &folderNames)
{
    if (f.value == QLatin1String("isEmpty") || f.value == QLatin1String("none")) {
        rules.append(rule(FieldType::folder, Operator::isEmpty));
        return;
    }
    // Works as in convertTag: unknown folder ids stay as ids, so the fallback below depends on the
    // chip's lists and not on which names are known.
    const QStringList all = named(listOf(f.allFolderIds), folderNames, true),
                      any = named(listOf(f.anyFolderIds), folderNames, true),
                      exclude = named(listOf(f.excludeFolderIds), folderNames, true);
    if (all.isEmpty() && any.isEmpty() && exclude.isEmpty()) {
        if (!f.value.isEmpty())
            rules.append(rule(FieldType::folder, Operator::listAny, SmartFolderPickers::namesValue({folderNames.value(f.value, f.value)})));
        return;
    }
    appendLists(rules, FieldType::folder, all, any, exclude);
}

// Colours come from the first source that is filled: the list, then the single hex, then the value
// split at commas. The sources are not merged.
void convertColor(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules)
{
    if (f.value == QLatin1String("isEmpty") || f.value == QLatin1String("none")) {
        rules.append(rule(FieldType::color, Operator::isEmpty));
        return;
    }
    QStringList colors;
    if (f.colors && !f.colors->isEmpty())
        colors = *f.colors;
    else if (f.colorHex)
        colors = {*f.colorHex};
    else if (!f.value.isEmpty())
        colors = f.value.split(QLatin1Char(','));
    // A chip without a tolerance gets 50. When no text comes back there is no colour to compare
    // with, so no rule is added.
    const QString value = colorValue(colors, f.tolerance.value_or(50));
    if (value.isEmpty())
        return;
    const QString mode = f.mode.value_or(QString());
    // The mode is compared case-sensitively here, and a missing or unknown mode means any of the
    // colours.
    const Operator op = mode == QLatin1String("all") ? Operator::listAll
        : mode == QLatin1String("exclude")           ? Operator::listNone
                                                     : Operator::listAny;
    rules.append(rule(FieldType::color, op, value));
}

// Reads both the value and the mode, in lower case, since either can carry the condition. Unrated
// is tested first, then rated, then the comparisons, so a value of "0" gives isEmpty whatever the
// mode says.
void convertRating(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules)
{
    const QString v = f.value.toLower(), m = f.mode.value_or(QString()).toLower();
    // Compares the whole text, and the arguments are already lower-case, so new options must be
    // written in lower case to match.
    const auto is = [](const QString &s, std::initializer_list<const char *> options) {
        return std::any_of(options.begin(), options.end(), [&](const char *o) { return s == QLatin1String(o); });
    };
    if (is(v, {"unrated", "0", "isempty"}) || is(m, {"unrated", "isempty"})) {
        rules.append(rule(FieldType::rating, Operator::isEmpty));
        return;
    }
    if (is(v, {"rated", "isnotempty"}) || is(m, {"rated", "isnotempty"})) {
        rules.append(rule(FieldType::rating, Operator::isNotEmpty));
        return;
    }
    Operator op = Operator::eq;
    // The two-character signs must be tested before the one-character ones, because ">=3" also
    // starts with ">" and would otherwise become gt. The first match decides, so a value of ">=3"
    // gives gte even with the mode "max". With no match the operator stays eq.
    if (is(m, {"min", "gte", "at_least"}) || v.startsWith(QLatin1String(">=")))
        op = Operator::gte;
    else if (is(m, {"max", "lte", "at_most"}) || v.startsWith(QLatin1String("<=")))
        op = Operator::lte;
    else if (is(m, {"gt", "greater"}) || v.startsWith(QLatin1Char('>')))
        op = Operator::gt;
    else if (is(m, {"lt", "less"}) || v.startsWith(QLatin1Char('<')))
        op = Operator::lt;
    else if (is(m, {"neq", "not_equal"}) || v.startsWith(QLatin1String("!=")))
        op = Operator::neq;
    // Collects the digits of the value and leaves out the sign: ">=3" gives gte with "3", and a
    // plain "4" gives eq with "4".
    QString digits;
    for (const QChar c : v)
        if (c.isDigit())
            digits.append(c);
    // A chip without a star count narrows nothing: it makes no rule, rather than a made-up one.
    if (digits.isEmpty())
        return;
    rules.append(rule(FieldType::rating, op, digits));
}

// Makes up to four rules, since included and excluded mime types and extensions are kept apart.
// Extensions get their dots here; mime types pass unchanged.
void convertType(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules)
{
    const QStringList mimes = listOf(f.includeMimeTypes), extensions = withDots(listOf(f.includeExtensions));
    const QStringList excludedMimes = listOf(f.excludeMimeTypes), excludedExtensions = withDots(listOf(f.excludeExtensions));
    if (!mimes.isEmpty())
        rules.append(rule(FieldType::mediaType, Operator::listAny, SmartFolderPickers::namesValue(mimes)));
    if (!extensions.isEmpty())
        rules.append(rule(FieldType::mediaType, Operator::listAny, SmartFolderPickers::namesValue(extensions)));
    if (!excludedMimes.isEmpty())
        rules.append(rule(FieldType::mediaType, Operator::listNone, SmartFolderPickers::namesValue(excludedMimes)));
    if (!excludedExtensions.isEmpty())
        rules.append(rule(FieldType::mediaType, Operator::listNone, SmartFolderPickers::namesValue(excludedExtensions)));
    // The value is used when none of the four lists gave a rule. The word "custom" is not a media
    // type to search for, so a chip with that value and empty lists makes no rule.
    if (mimes.isEmpty() && extensions.isEmpty() && excludedMimes.isEmpty() && excludedExtensions.isEmpty() && !f.value.isEmpty()
        && f.value != QLatin1String("custom"))
        rules.append(rule(FieldType::mediaType, Operator::listAny, SmartFolderPickers::namesValue({f.value})));
}

void convertShape(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules)
{
    // Shapes are used as they stand, with no name lookup. The value serves as a single shape when
    // the three lists are empty.
    const QStringList all = listOf(f.allShapes), any = listOf(f.anyShapes), exclude = listOf(f.excludeShapes);
    if (all.isEmpty() && any.isEmpty() && exclude.isEmpty()) {
        if (!f.value.isEmpty())
            rules.append(rule(FieldType::shape, Operator::listAny, SmartFolderPickers::namesValue({f.value})));
        return;
    }
    appendLists(rules, FieldType::shape, all, any, exclude);
}

void convertReaction(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules)
{
    const QString m = f.mode.value_or(QString()).toLower();
    // A reactions list that is set replaces the value even if it is empty; the value is split at
    // commas when the list is absent.
    const QStringList list = f.reactions ? *f.reactions : (f.value.isEmpty() ? QStringList() : f.value.split(QLatin1Char(',')));
    // "none" is tested before "any", so a list holding both gives isEmpty.
    if (list.contains(QStringLiteral("none")) || m == QLatin1String("is_empty")) {
        rules.append(rule(FieldType::reaction, Operator::isEmpty));
        return;
    }
    if (list.contains(QStringLiteral("any")) || m == QLatin1String("is_not_empty")) {
        rules.append(rule(FieldType::reaction, Operator::isNotEmpty));
        return;
    }
    const QStringList kept = keptReactions(list);
    if (kept.isEmpty())
        return;
    // The count picks the default, eq for one reaction and listAny for more, and a known mode then
    // overrides it. One reaction with the mode "in" gives listAny, while an unknown mode keeps the
    // default.
    Operator op = kept.size() == 1 ? Operator::eq : Operator::listAny;
    if (m == QLatin1String("neq") || m == QLatin1String("is_not"))
        op = Operator::neq;
    else if (m == QLatin1String("not_in") || m == QLatin1String("none_of"))
        op = Operator::listNone;
    else if (m == QLatin1String("contains") || m == QLatin1String("any_of") || m == QLatin1String("in"))
        op = Operator::listAny;
    else if (m == QLatin1String("eq") || m == QLatin1String("is"))
        op = Operator::eq;
    rules.append(rule(FieldType::reaction, op, SmartFolderPickers::namesValue(kept)));
}

void convertOne(const ActiveCenterFilter &f, QList<SmartFolderRule> &rules, const QHash<QString, QString> &tagNames,
                const QHash<QString, QString> &folderNames)
{
    // Lower-casing lets ids such as "FileSize" and "DateAdded" match, which filterTypeOf leaves in
    // mixed case. A type without a branch, "custom_" kinds included, adds no rule and so ends up
    // in leftOut.
    const QString kind = f.type.toLower();
    if (kind == QLatin1String("tag"))
        convertTag(f, rules, tagNames);
    else if (kind == QLatin1String("folder"))
        convertFolder(f, rules, folderNames);
    else if (kind == QLatin1String("color"))
        convertColor(f, rules);
    else if (kind == QLatin1String("rating"))
        convertRating(f, rules);
    else if (kind == QLatin1String("type"))
        convertType(f, rules);
    else if (kind == QLatin1String("shape"))
        convertShape(f, rules);
    else if (kind == QLatin1String("dimensions")) {
        // Width and height are separate fields, so a chip with all four bounds makes four rules.
        appendBounds(rules, FieldType::width, whole(f.minWidth), whole(f.maxWidth));
        appendBounds(rules, FieldType::height, whole(f.minHeight), whole(f.maxHeight));
    } else if (kind == QLatin1String("duration"))
        appendBounds(rules, FieldType::duration, real(f.minDuration), real(f.maxDuration));
    else if (kind == QLatin1String("filesize"))
        appendBounds(rules, FieldType::fileSize, whole(f.minFileSize), whole(f.maxFileSize));
    else if (kind == QLatin1String("dateadded") || kind == QLatin1String("datemodified") || kind == QLatin1String("date")
             || kind == QLatin1String("date_from") || kind == QLatin1String("date_to")) {
        // "datemodified" is the one date type that uses the modification date; the other four use
        // the import date. The chip's times are cut to calendar dates, so the time of day is lost.
        const FieldType field = kind == QLatin1String("datemodified") ? FieldType::dateModified : FieldType::dateImported;
        appendBounds(rules, field, f.dateFrom ? std::optional<QString>(calendarDate(*f.dateFrom)) : std::nullopt,
                     f.dateTo ? std::optional<QString>(calendarDate(*f.dateTo)) : std::nullopt);
    } else if (kind == QLatin1String("description") || kind == QLatin1String("text")) {
        // A text query that is set wins even when empty, in which case no rule is made; the value
        // is used when the query is absent.
        const QString text = f.textQuery.value_or(f.value);
        if (!text.isEmpty())
            rules.append(rule(FieldType::description, f.exactMatch.value_or(false) ? Operator::eq : Operator::contains, text));
    } else if (kind == QLatin1String("reaction"))
        convertReaction(f, rules);
    else if (kind == QLatin1String("favorite") || kind == QLatin1String("isfavorite"))
        rules.append(rule(FieldType::isFavorite, Operator::eq,
                          f.value.toLower() == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace

// The conversion to local time comes before the date is taken, because it can change the day:
// 23:30 UTC on the 4th is the 5th at UTC+2.
QString calendarDate(const QDateTime &time)
{
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes the shortest text that reads back as the same number and marks whole numbers as real: 12
// becomes "12.0", 1.5 stays "1.5". Texts with an exponent, and "nan" and "inf", are caught by the
// letter tests and get no ".0".
QString realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// Folder names come before tag names here, while convertCenterFiltersToRules takes them the other
// way round. Both maps have the same type, so swapped arguments would compile. A filter kind
// without a branch gives an empty list.
QList<SmartFolderRule> convertFilterToRules(const AssetFilter &filter, const QHash<QString, QString> &folderNames,
                                            const QHash<QString, QString> &tagNames)
{
    QList<SmartFolderRule> rules;
    if (const auto *f = filter.as<AssetFilter_ByTagId>()) {
        // An id without a name gives no rule here, unlike in the chip converters, which fall back
        // to the id.
        if (tagNames.contains(f->tagId))
            rules.append(rule(FieldType::tag, Operator::eq, SmartFolderPickers::namesValue({tagNames.value(f->tagId)})));
    } else if (const auto *f = filter.as<AssetFilter_ByFolderId>()) {
        if (folderNames.contains(f->folderId))
            rules.append(rule(FieldType::folder, Operator::eq, SmartFolderPickers::namesValue({folderNames.value(f->folderId)})));
    } else if (const auto *f = filter.as<AssetFilter_ByTags>()) {
        // Unknown ids are dropped, so a list made up of them counts as empty and adds no rule.
        appendLists(rules, FieldType::tag, named(f->all, tagNames, false), named(f->any, tagNames, false),
                    named(f->exclude, tagNames, false));
    } else if (const auto *f = filter.as<AssetFilter_ByFolders>()) {
        appendLists(rules, FieldType::folder, named(f->all, folderNames, false), named(f->any, folderNames, false),
                    named(f->exclude, folderNames, false));
    } else if (const auto *f = filter.as<AssetFilter_ByShapes>()) {
        appendLists(rules, FieldType::shape, f->all, f->any, f->exclude);
    } else if (const auto *f = filter.as<AssetFilter_ByColors>()) {
        // The main filter's colours may carry an alpha after the six digits.
        QStringList colors;
        // Strips the "#" before cutting to six characters, so "#ff8800cc" gives "ff8800". Cutting
        // first would lose a digit.
        for (const QString &c : f->colors)
            colors.append(QString(c).trimmed().remove(QLatin1Char('#')).left(6));
        // The tolerance is cut to a whole number, 12.7 to 12, before colorValue limits it; 50
        // applies when it is absent.
        const QString value = colorValue(colors, f->tolerance ? int(*f->tolerance) : 50);
        if (!value.isEmpty()) {
            const Operator op = f->mode == ColorFilterMode::all ? Operator::listAll
                : f->mode == ColorFilterMode::exclude          ? Operator::listNone
                                                               : Operator::listAny;
            rules.append(rule(FieldType::color, op, value));
        }
    } else if (const auto *f = filter.as<AssetFilter_ByRating>()) {
        // Every mode other than exact is treated as a minimum, so 3 stars then gives gte with "3".
        rules.append(rule(FieldType::rating, f->mode == RatingMode::exact ? Operator::eq : Operator::gte, QString::number(f->rating)));
    } else if (const auto *f = filter.as<AssetFilter_ByDateAdded>()) {
        // The start and end are passed on as they are, without calendarDate, unlike the dates of a
        // chip.
        appendBounds(rules, FieldType::dateImported, f->start, f->end);
    } else if (const auto *f = filter.as<AssetFilter_ByDateModified>()) {
        appendBounds(rules, FieldType::dateModified, f->start, f->end);
    } else if (const auto *f = filter.as<AssetFilter_ByDimensions>()) {
        appendBounds(rules, FieldType::width, whole(f->minWidth), whole(f->maxWidth));
        appendBounds(rules, FieldType::height, whole(f->minHeight), whole(f->maxHeight));
    } else if (const auto *f = filter.as<AssetFilter_ByFileSize>()) {
        appendBounds(rules, FieldType::fileSize, whole(f->minBytes), whole(f->maxBytes));
    } else if (const auto *f = filter.as<AssetFilter_ByDuration>()) {
        appendBounds(rules, FieldType::duration, real(f->minSeconds), real(f->maxSeconds));
    } else if (const auto *f = filter.as<AssetFilter_ByDescription>()) {
        rules.append(rule(FieldType::description, f->exact ? Operator::eq : Operator::contains, f->query));
    } else if (const auto *f = filter.as<AssetFilter_ByMimeTypes>()) {
        if (!f->any.isEmpty())
            rules.append(rule(FieldType::mediaType, Operator::listAny, SmartFolderPickers::namesValue(f->any)));
        if (!f->exclude.isEmpty())
            rules.append(rule(FieldType::mediaType, Operator::listNone, SmartFolderPickers::namesValue(f->exclude)));
    } else if (filter.is<AssetFilter_Favorites>()) {
        rules.append(rule(FieldType::isFavorite, Operator::eq, QStringLiteral("true")));
    } else if (const auto *f = filter.as<AssetFilter_ByReactions>()) {
        const QStringList kept = keptReactions(f->reactions);
        // One reaction gives eq and several give listAny, the defaults of convertReaction. If none
        // is left after keptReactions, no rule is made.
        if (kept.size() == 1)
            rules.append(rule(FieldType::reaction, Operator::eq, SmartFolderPickers::namesValue(kept)));
        else if (kept.size() > 1)
            rules.append(rule(FieldType::reaction, Operator::listAny, SmartFolderPickers::namesValue(kept)));
    } else if (filter.is<AssetFilter_AnyReaction>()) {
        rules.append(rule(FieldType::reaction, Operator::isNotEmpty));
    }
    return rules;
}

ChipRules convertCenterFiltersToRules(const QList<ActiveCenterFilter> &chips, const QHash<QString, QString> &tagNames,
                                      const QHash<QString, QString> &folderNames)
{
    ChipRules out;
    for (const ActiveCenterFilter &chip : chips) {
        // Comparing the list size before and after shows whether the chip gave a rule, so
        // converters must append and never remove rules. A rating chip without digits adds
        // nothing, and its label goes to leftOut.
        const qsizetype before = out.rules.size();
        convertOne(chip, out.rules, tagNames, folderNames);
        if (out.rules.size() == before)
            out.leftOut.append(chip.label);
    }
    return out;
}

} // namespace FilterRules
