/*
 * Answers what a rule editor needs: the text keys of fields and operators, the operators a field
 * takes, the start of a new rule, sizes and durations in units, and the folder tree as lines with
 * depths. allowedOperators is the base from which shownOperator and defaultOperator choose, so the
 * order of its lists matters. The decompose functions split a stored number into text and unit,
 * and writeInUnit joins them again through unitFactor. Besides constant tables nothing is kept
 * between calls.
 */
#include "rule_fields.h"

#include "rule_values.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <limits>

namespace SmartFolderRules {

namespace {

// A key's position must equal its FieldType number, since fieldKey and fieldFromKey convert by
// index. A key inserted in the middle without the same change in the enum would shift the meaning
// of every later one.
const QStringList &fieldKeys()
{
    static const QStringList keys = {
        QStringLiteral("rating"),       QStringLiteral("isFavorite"),   QStringLiteral("reaction"),
        QStringLiteral("mediaType"),    QStringLiteral("tag"),          QStringLiteral("filename"),
        QStringLiteral("extension_"),   QStringLiteral("folder"),       QStringLiteral("color"),
        QStringLiteral("dateImported"), QStringLiteral("dateModified"), QStringLiteral("width"),
        QStringLiteral("height"),       QStringLiteral("fileSize"),     QStringLiteral("shape"),
        QStringLiteral("duration"),     QStringLiteral("description"),  QStringLiteral("title"),
        QStringLiteral("notes"),        QStringLiteral("tagCount"),     QStringLiteral("folderCount"),
        QStringLiteral("colorCount"),   QStringLiteral("searchText")};
    return keys;
}

// The same rule of position holds here for Operator.
const QStringList &operatorKeys()
{
    static const QStringList keys = {
        QStringLiteral("eq"),         QStringLiteral("neq"),      QStringLiteral("gt"),       QStringLiteral("lt"),
        QStringLiteral("gte"),        QStringLiteral("lte"),      QStringLiteral("contains"), QStringLiteral("notContains"),
        QStringLiteral("startsWith"), QStringLiteral("endsWith"), QStringLiteral("listAny"),  QStringLiteral("listAll"),
        QStringLiteral("listNone"),   QStringLiteral("isEmpty"),  QStringLiteral("isNotEmpty")};
    return keys;
}

QString capitalised(const QString &key)
{
    // "listAny" becomes "ListAny"; an empty key stays empty.
    return key.left(1).toUpper() + key.mid(1);
}

std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString fixed(double v, int decimals)
{
    // The 'f' format avoids exponents, and the decimal point is one readNumber can read again.
    return QString::number(v, 'f', decimals);
}

} // namespace

QString fieldKey(FieldType field)
{
    // A number outside the list gives an empty key.
    return fieldKeys().value(int(field));
}

QString operatorKey(Operator op)
{
    return operatorKeys().value(int(op));
}

std::optional<FieldType> fieldFromKey(const QString &key)
{
    // The match is exact, including case; an unknown key gives nothing, so the caller decides what
    // to do with it.
    const qsizetype i = fieldKeys().indexOf(key);
    return i < 0 ? std::nullopt : std::optional<FieldType>(FieldType(i));
}

std::optional<Operator> operatorFromKey(const QString &key)
{
    const qsizetype i = operatorKeys().indexOf(key);
    return i < 0 ? std::nullopt : std::optional<Operator>(Operator(i));
}

QList<FieldType> fieldMenu()
{
    // searchText leads the menu, and the loop adds the fields numbered below it. A field numbered
    // after searchText would not appear, so it has to stay last in the enum.
    QList<FieldType> out{FieldType::searchText};
    for (int i = 0; i < int(FieldType::searchText); ++i)
        out.append(FieldType(i));
    return out;
}

QList<Operator> allowedOperators(FieldType field)
{
    using O = Operator;
    // The first operator of each list is the fallback of shownOperator and defaultOperator, so
    // reordering a list can change what a rule shows. The default branch serves the plain numbers
    // (width, height, fileSize, duration and the three counts), and a new field lands there unless
    // it gets its own case.
    switch (field) {
    case FieldType::rating: return {O::eq, O::neq, O::gt, O::lt, O::gte, O::lte, O::isEmpty, O::isNotEmpty};
    case FieldType::isFavorite:
    case FieldType::shape: return {O::eq, O::neq};
    case FieldType::reaction: return {O::listAny, O::eq, O::neq, O::listNone, O::isEmpty, O::isNotEmpty};
    case FieldType::mediaType:
    case FieldType::color: return {O::listAny, O::listAll, O::eq, O::listNone};
    case FieldType::tag:
    case FieldType::folder: return {O::listAny, O::listAll, O::eq, O::listNone, O::isEmpty, O::isNotEmpty};
    case FieldType::filename:
    case FieldType::extension_: return {O::contains, O::notContains, O::eq, O::neq, O::startsWith, O::endsWith};
    case FieldType::dateImported:
    case FieldType::dateModified: return {O::gte, O::lte, O::gt, O::lt, O::eq, O::neq};
    case FieldType::description:
    case FieldType::title:
    case FieldType::notes:
        return {O::contains, O::notContains, O::eq, O::neq, O::startsWith, O::endsWith, O::isEmpty, O::isNotEmpty};
    case FieldType::searchText: return {O::contains, O::notContains};
    default: return {O::eq, O::neq, O::gt, O::lt, O::gte, O::lte};
    }
}

QString operatorLabelKey(Operator op, FieldType field)
{
    const bool special = field == FieldType::tag || field == FieldType::folder || field == FieldType::color
        || field == FieldType::reaction || field == FieldType::rating;
    // Comes before the other cases so that reaction and date fields reach it too: isEmpty gives
    // "isEmptyTag" for a tag and plain "isEmpty" for a title.
    if (op == Operator::isEmpty || op == Operator::isNotEmpty)
        return operatorKey(op) + (special ? capitalised(fieldKey(field)) : QString());
    // A date's gte becomes "dateGte", so dates can have wording of their own.
    if (field == FieldType::dateImported || field == FieldType::dateModified)
        return QStringLiteral("date") + capitalised(operatorKey(op));
    // reaction is left out here on purpose of the next test: its eq becomes "choiceEq", while a
    // tag's eq becomes "exactly".
    const bool list = field == FieldType::tag || field == FieldType::folder || field == FieldType::color
        || field == FieldType::mediaType;
    if (list && op == Operator::eq)
        return QStringLiteral("exactly");
    const bool choice = field == FieldType::isFavorite || field == FieldType::shape || field == FieldType::reaction;
    if (choice && (op == Operator::eq || op == Operator::neq))
        return op == Operator::eq ? QStringLiteral("choiceEq") : QStringLiteral("choiceNeq");
    return operatorKey(op);
}

Operator shownOperator(const SmartFolderRule &rule)
{
    const QList<Operator> allowed = allowedOperators(rule.field);
    if (allowed.contains(rule.operator_))
        return rule.operator_;
    // A stored neq on a tag shows as listNone, the nearest the field offers; a stored gt there
    // shows the first one, listAny. The rule itself is not changed.
    if (rule.operator_ == Operator::neq && allowed.contains(Operator::listNone))
        return Operator::listNone;
    return allowed.first();
}

Operator defaultOperator(FieldType field)
{
    // These fields allow eq as well, so without this test they would start with eq.
    if (field == FieldType::tag || field == FieldType::folder || field == FieldType::color || field == FieldType::mediaType)
        return Operator::listAny;
    const QList<Operator> allowed = allowedOperators(field);
    if (allowed.contains(Operator::eq))
        return Operator::eq;
    if (allowed.contains(Operator::gte))
        return Operator::gte;
    // Reached by searchText, which has neither eq nor gte and so starts with contains.
    return allowed.first();
}

SmartFolderRule withField(const SmartFolderRule &rule, FieldType field)
{
    // Only the conjunction survives a change of field: the old value would mean nothing under the
    // new one. Fields without a case below, such as width, start with an empty value.
    SmartFolderRule next{rule.conjunction, field, defaultOperator(field), QString()};
    switch (field) {
    case FieldType::searchText:
        next.operator_ = Operator::contains;
        // A search rule stores its text and scopes encoded together, so even an empty search needs
        // an encoded value.
        next.value = SmartFolderSearchRuleValue{QString(), allSmartFolderSearchScopes()}.encode();
        break;
    case FieldType::shape: next.value = QStringLiteral("horizontal"); break;
    case FieldType::mediaType: next.value = QStringLiteral("image"); break;
    // defaultOperator would give eq here.
    case FieldType::reaction: next.operator_ = Operator::listAny; break;
    case FieldType::isFavorite: next.value = QStringLiteral("true"); break;
    case FieldType::rating: next.value = QStringLiteral("3"); break;
    default: break;
    }
    return next;
}

SmartFolderRule defaultRule(Conjunction conjunction)
{
    // Starts with eq, where withField gives a tag rule listAny; operatorForPick keeps that eq when
    // ids are picked only as any.
    return {conjunction, FieldType::tag, Operator::eq, QString()};
}

bool showsValue(Operator op)
{
    return op != Operator::isEmpty && op != Operator::isNotEmpty;
}

UnitValue decomposeBytes(const QString &value)
{
    constexpr double kb = 1024, mb = kb * 1024, gb = mb * 1024;
    const double x = readNumber(value).value_or(0);
    // Zero, negative and unreadable values leave the number empty, with MB preselected.
    if (x <= 0)
        return {QString(), QStringLiteral("MB")};
    // Whole multiples are tried first, from the largest unit down, so they show without rounding:
    // 1572864 is 1536 KB, not 1.5 MB.
    if (x >= gb && std::fmod(x, gb) == 0)
        return {fixed(x / gb, 0), QStringLiteral("GB")};
    if (x >= mb && std::fmod(x, mb) == 0)
        return {fixed(x / mb, 0), QStringLiteral("MB")};
    if (x >= kb && std::fmod(x, kb) == 0)
        return {fixed(x / kb, 0), QStringLiteral("KB")};
    // Only sizes that are no whole multiple of 1024 get here. 1500 / 1024 is about 1.46 and shows
    // as 1.5 KB; one byte over a gigabyte shows as 1024.0 MB.
    if (x >= mb)
        return {fixed(x / mb, 1), QStringLiteral("MB")};
    if (x >= kb)
        return {fixed(x / kb, 1), QStringLiteral("KB")};
    return {fixed(x, 0), QStringLiteral("B")};
}

UnitValue decomposeSeconds(const QString &value)
{
    const double x = readNumber(value).value_or(0);
    if (x <= 0)
        return {QString(), QStringLiteral("sec")};
    // Whole units come first, as for bytes: 7200 is 2 hr and 5400 is 90 min. Of the rest, 90
    // becomes 1.5 min and 3700 becomes 1.0 hr.
    if (x >= 3600 && std::fmod(x, 3600) == 0)
        return {fixed(x / 3600, 0), QStringLiteral("hr")};
    if (x >= 60 && std::fmod(x, 60) == 0)
        return {fixed(x / 60, 0), QStringLiteral("min")};
    if (x >= 3600)
        return {fixed(x / 3600, 1), QStringLiteral("hr")};
    if (x >= 60)
        return {fixed(x / 60, 1), QStringLiteral("min")};
    return {fixed(x, 0), QStringLiteral("sec")};
}

double unitFactor(const QString &unit)
{
    // The factors must agree with the divisors in decomposeBytes and decomposeSeconds, or a value
    // would change between reading and writing. An unknown unit gives 0.
    static const QHash<QString, double> factors = {
        {QStringLiteral("B"), 1},         {QStringLiteral("KB"), 1024.0},       {QStringLiteral("MB"), 1048576.0},
        {QStringLiteral("GB"), 1073741824.0}, {QStringLiteral("sec"), 1},        {QStringLiteral("min"), 60},
        {QStringLiteral("hr"), 3600}};
    return factors.value(unit, 0);
}

QString writeInUnit(const QString &text, const QString &unit)
{
    // Unreadable text counts as 0. The product is rounded to a whole number: "1.5" in KB gives
    // 1536, "0.3" gives 307.2 and is written as 307.
    const double n = readNumber(text).value_or(0);
    const double product = std::round(n * unitFactor(unit));
    // 2^63 and beyond do not fit: such a number is written as unreadable text is.
    if (!std::isfinite(product) || std::abs(product) >= 9223372036854775808.0)
        return QStringLiteral("0");
    return QString::number(qint64(product));
}

QList<TreeLine> flattenSmartFolderTree(const QList<SmartFolder> &folders)
{
    // The pointers refer into `folders`, which stays unchanged during the call.
    QHash<QString, QList<const SmartFolder *>> children;
    QList<const SmartFolder *> top;
    for (const SmartFolder &f : folders) {
        if (f.parentId)
            children[*f.parentId].append(&f);
        else
            top.append(&f);
    }
    QList<TreeLine> out;
    QSet<const SmartFolder *> emitted;
    // A std::function, because the lambda has to call itself by name. Each folder is followed by
    // its whole branch before its next sibling, in input order.
    std::function<void(const QList<const SmartFolder *> &, int)> branch = [&](const QList<const SmartFolder *> &group, int depth) {
        for (const SmartFolder *f : group) {
            // Keeps each list element to one line, even when two folders share an id and so the
            // same children.
            if (emitted.contains(f))
                continue;
            emitted.insert(f);
            out.append({*f, depth});
            branch(children.value(f->id), depth + 1);
        }
    };
    branch(top, 0);
    // Folders not reachable from the top, through a parent that is absent or a cycle, still get a
    // line, at depth 0. With A at the top, B under A and C under an absent parent, the lines are A
    // 0, B 1, C 0.
    for (const SmartFolder &f : folders)
        if (!emitted.contains(&f))
            out.append({f, 0});
    return out;
}

} // namespace SmartFolderRules
