/*
 * Converts a rule's stored text into the lists the pickers work on, and back. For tags and
 * folders, pickerEntries splits the value, tagIdsFor or folderIdsFor finds the ids and seedLists
 * places them; a picker's answer returns through operatorForPick, namesFor and namesValue.
 * Reactions have their own splitting and a pair of functions between operators and condition
 * words. The functions share no state, and each result depends on the arguments alone.
 */
#include "picker_values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace SmartFolderPickers {

namespace {

// A JSON array of texts; `complete` says whether every element was a text.
std::optional<QStringList> jsonTexts(const QString &value, bool *complete)
{
    // Reading stops at the first element that is no text: ["a",1,"b"] gives "a" with `complete`
    // false. When nothing is returned `complete` is left untouched, so callers set it beforehand.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(value.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    *complete = true;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString()) {
            *complete = false;
            break;
        }
        out.append(v.toString());
    }
    return out;
}

QStringList commaSplit(const QString &value)
{
    // Blank parts are dropped and the rest trimmed: "a, ,b" gives "a" and "b".
    QStringList out;
    for (const QString &part : value.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    return out;
}

} // namespace

QStringList chipEntries(const QString &value)
{
    if (value.isEmpty())
        return {};
    if (value.trimmed().startsWith(QLatin1Char('['))) {
        bool complete = false;
        // Anything but a full array of texts falls through, so a name such as "[draft" shows as
        // one chip, bracket included.
        if (auto list = jsonTexts(value, &complete); list && complete)
            return *list;
    }
    return {value};
}

QStringList pickerEntries(const QString &value)
{
    if (value.isEmpty())
        return {};
    // Plain text is one name, commas included: "a,b" stays a single entry, unlike in
    // reactionEntries.
    if (!value.trimmed().startsWith(QLatin1Char('[')))
        return {value};
    bool complete = false;
    // `complete` is not consulted: ["a",1] seeds "a", although chipEntries shows that value whole.
    return jsonTexts(value, &complete).value_or(QStringList());
}

QString namesValue(const QStringList &names)
{
    // An empty array would be written as "[]", which is not an empty value.
    if (names.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QStringList tagIdsFor(const QStringList &entries, const QList<NamedItem> &tags)
{
    QStringList out;
    for (const QString &entry : entries) {
        // The first tag in list order that matches by either id or name wins. Repeats stay: a tag
        // given once by id and once by name yields its id twice.
        const auto it = std::find_if(tags.cbegin(), tags.cend(), [&](const NamedItem &t) {
            return t.id == entry || t.name.compare(entry, Qt::CaseInsensitive) == 0;
        });
        if (it != tags.cend())
            out.append(it->id);
        else if (!entry.isEmpty())
            out.append(entry);
    }
    return out;
}

QStringList folderIdsFor(const QStringList &entries, const QList<NamedItem> &folders, const QStringList &rootIds)
{
    QStringList out;
    for (const QString &entry : entries) {
        // Names go before root ids, and among folders of the same name the first in the list wins.
        // An entry that is neither a name nor a root's id is dropped.
        const auto it = std::find_if(folders.cbegin(), folders.cend(), [&](const NamedItem &f) { return f.name == entry; });
        if (it != folders.cend())
            out.append(it->id);
        else if (rootIds.contains(entry))
            out.append(entry);
    }
    return out;
}

QStringList namesFor(const QStringList &ids, const QList<NamedItem> &items)
{
    QStringList seen, names;
    for (const QString &id : ids) {
        // An id picked in several lists counts at its first place: ids 2, 1, 2 give the names of 2
        // and 1.
        if (seen.contains(id))
            continue;
        seen.append(id);
        const auto it = std::find_if(items.cbegin(), items.cend(), [&](const NamedItem &i) { return i.id == id; });
        if (it != items.cend() && !it->name.isEmpty())
            names.append(it->name);
    }
    return names;
}

PickerLists seedLists(Operator op, const QStringList &ids)
{
    // Just one list is filled. A neq rule starts in exclude, and operatorForPick writes it back as
    // listNone.
    PickerLists lists;
    if (op == Operator::listAll)
        lists.all = ids;
    else if (op == Operator::listNone || op == Operator::neq)
        lists.exclude = ids;
    else
        lists.any = ids;
    return lists;
}

std::optional<Operator> operatorForPick(Operator current, const PickerLists &picked)
{
    // One operator covers all of a rule's ids, so included and excluded ids cannot be stored
    // together.
    const bool included = !picked.any.isEmpty() || !picked.all.isEmpty();
    if (included && !picked.exclude.isEmpty())
        return std::nullopt;
    if (!picked.exclude.isEmpty())
        return Operator::listNone;
    if (!picked.all.isEmpty() && picked.any.isEmpty())
        return Operator::listAll;
    // With ids only in any, a current eq stays eq, while neq or listNone becomes listAny because
    // nothing is excluded now.
    if (!picked.any.isEmpty() && picked.all.isEmpty())
        return current == Operator::eq ? Operator::eq : Operator::listAny;
    // Nothing picked, or any and all together: the operator the row set stays.
    return current == Operator::listNone || current == Operator::neq ? Operator::listAny : current;
}

QStringList reactionEntries(const QString &value)
{
    if (value == QLatin1String("any") || value == QLatin1String("none"))
        return {value};
    if (value.isEmpty())
        return {};
    if (value.trimmed().startsWith(QLatin1Char('['))) {
        bool complete = false;
        // The texts before a non-text element are accepted here; only an unreadable array goes on
        // to the comma split.
        if (auto list = jsonTexts(value, &complete))
            return *list;
    }
    return commaSplit(value);
}

QString reactionCondition(Operator op)
{
    // contains and listAny share one word, so the way back gives listAny for both. Operators
    // without a word of their own, such as gt, come out as "eq".
    switch (op) {
    case Operator::eq: return QStringLiteral("eq");
    case Operator::neq: return QStringLiteral("neq");
    case Operator::listNone: return QStringLiteral("not_in");
    case Operator::contains:
    case Operator::listAny: return QStringLiteral("contains");
    case Operator::isEmpty: return QStringLiteral("is_empty");
    case Operator::isNotEmpty: return QStringLiteral("is_not_empty");
    default: return QStringLiteral("eq");
    }
}

Operator operatorForReactionCondition(const QString &c, Operator current)
{
    // Keeps an operator the words cannot carry: contains stays contains here, while the word
    // "contains" would turn it into listAny.
    if (c == QLatin1String("preserve"))
        return current;
    if (c == QLatin1String("contains") || c == QLatin1String("any_of"))
        return Operator::listAny;
    if (c == QLatin1String("not_in") || c == QLatin1String("none_of"))
        return Operator::listNone;
    if (c == QLatin1String("neq") || c == QLatin1String("is_not"))
        return Operator::neq;
    if (c == QLatin1String("is_empty") || c == QLatin1String("has_no_reaction"))
        return Operator::isEmpty;
    if (c == QLatin1String("is_not_empty") || c == QLatin1String("has_reaction"))
        return Operator::isNotEmpty;
    // An unknown word counts as eq.
    return Operator::eq;
}

} // namespace SmartFolderPickers
