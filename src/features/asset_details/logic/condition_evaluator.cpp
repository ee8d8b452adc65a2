#include "condition_evaluator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// A rule's verdict; none when the engine leaves the rule out (no usable value).
using Verdict = std::optional<bool>;

QStringList valueList(const QString &value)
{
    QStringList out;
    const QString t = value.trimmed();
    if (t.isEmpty())
        return out;
    if (t.startsWith(QLatin1Char('['))) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray()) {
            for (const QJsonValue &e : doc.array())
                if (e.isString() && !e.toString().trimmed().isEmpty())
                    out << e.toString().trimmed();
            return out;
        }
    }
    for (const QString &part : t.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

std::optional<double> number(const QString &value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// any / all / none over membership items.
Verdict listVerdict(Operator op, const QStringList &items, const std::function<bool(const QString &)> &has)
{
    if (items.isEmpty())
        return std::nullopt;
    const bool any = std::any_of(items.begin(), items.end(), has);
    const bool all = std::all_of(items.begin(), items.end(), has);
    switch (op) {
    case Operator::eq:
    case Operator::listAll: return all;
    case Operator::listAny:
    case Operator::contains: return any;
    case Operator::neq:
    case Operator::listNone:
    case Operator::notContains: return !any;
    default: return false;
    }
}

Verdict textVerdict(Operator op, const std::optional<QString> &column, const QString &value)
{
    const QString c = column.value_or(QString()).toLower();
    const QString v = value.toLower();
    switch (op) {
    case Operator::isEmpty: return c.isEmpty();
    case Operator::isNotEmpty: return !c.isEmpty();
    case Operator::eq: return c == v;
    case Operator::neq: return c != v;
    case Operator::contains: return v.isEmpty() ? Verdict() : Verdict(c.contains(v));
    case Operator::notContains: return v.isEmpty() ? Verdict() : Verdict(!c.contains(v));
    case Operator::startsWith: return v.isEmpty() ? Verdict() : Verdict(c.startsWith(v));
    case Operator::endsWith: return v.isEmpty() ? Verdict() : Verdict(c.endsWith(v));
    case Operator::listAny:
    case Operator::listNone: {
        const QStringList items = valueList(value);
        if (items.isEmpty())
            return std::nullopt;
        const bool in = std::any_of(items.begin(), items.end(), [&](const QString &i) { return i.toLower() == c; });
        return op == Operator::listAny ? in : !in;
    }
    default: return false;
    }
}

Verdict numberVerdict(Operator op, std::optional<double> column, const QString &value, bool nullable)
{
    if (op == Operator::isEmpty)
        return nullable && !column;
    if (op == Operator::isNotEmpty)
        return column.has_value();
    const auto v = number(value);
    if (!v)
        return std::nullopt;
    if (!column)
        return op == Operator::neq;
    switch (op) {
    case Operator::eq: return *column == *v;
    case Operator::neq: return *column != *v;
    case Operator::gt: return *column > *v;
    case Operator::lt: return *column < *v;
    case Operator::gte: return *column >= *v;
    case Operator::lte: return *column <= *v;
    default: return false;
    }
}

std::optional<qint64> millisOf(const QString &text)
{
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

Verdict dateVerdict(Operator op, const QString &column, const QString &value)
{
    if (op == Operator::isEmpty)
        return false;
    if (op == Operator::isNotEmpty)
        return true;
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    qint64 first = 0, last = 0;
    bool digits = !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('-'); });
    if (digits && v.indexOf(QLatin1Char('-'), 1) < 0) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(v.toLongLong()).date();
        first = day.startOfDay().toMSecsSinceEpoch();
        last = day.endOfDay().toMSecsSinceEpoch();
    } else if (const QDate day = QDate::fromString(v, Qt::ISODate); day.isValid() && v.size() == 10) {
        first = day.startOfDay().toMSecsSinceEpoch();
        last = day.endOfDay().toMSecsSinceEpoch();
    } else {
        QDateTime at = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (!at.isValid())
            return std::nullopt;
        first = last = at.toMSecsSinceEpoch();
    }
    const auto c = millisOf(column);
    if (!c)
        return false;
    switch (op) {
    case Operator::eq: return *c >= first && *c <= last;
    case Operator::neq: return *c < first || *c > last;
    case Operator::gt: return *c > last;
    case Operator::gte: return *c >= first;
    case Operator::lt: return *c < first;
    case Operator::lte: return *c <= last;
    default: return false;
    }
}

bool truthy(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QStringLiteral("true") || v == QStringLiteral("1") || v == QStringLiteral("yes");
}

QList<Tag> tagsOf(const Asset &asset)
{
    QList<Tag> tags;
    for (const auto &entry : asset.groupedTags.entries())
        for (const Tag &t : entry.second)
            if (std::none_of(tags.begin(), tags.end(), [&](const Tag &k) { return k.id == t.id; }))
                tags << t;
    return tags;
}

QString extensionOf(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 == filename.size())
        return {};
    return filename.mid(dot + 1).toLower();
}

Verdict ruleVerdict(const SmartFolderRule &r, const Asset &a, const AssetFacts &facts)
{
    const Operator op = r.operator_;
    switch (r.field) {
    case FieldType::rating: {
        const std::optional<double> stored = a.rating ? std::optional<double>(*a.rating) : std::nullopt;
        if (op == Operator::isEmpty || op == Operator::isNotEmpty)
            return numberVerdict(op, stored, r.value, true);
        if (op == Operator::listAny || op == Operator::listNone) {
            const QStringList items = valueList(r.value);
            if (items.isEmpty())
                return std::nullopt;
            const int rating = a.rating.value_or(0);
            const bool in = std::any_of(items.begin(), items.end(), [&](const QString &i) { return i.toInt() == rating; });
            return op == Operator::listAny ? in : !in;
        }
        return numberVerdict(op, double(a.rating.value_or(0)), r.value, false);
    }
    case FieldType::isFavorite: {
        if (!facts.favorite)
            return false;
        switch (op) {
        case Operator::eq: return *facts.favorite == truthy(r.value);
        case Operator::neq: return *facts.favorite != truthy(r.value);
        case Operator::isEmpty: return !*facts.favorite;
        case Operator::isNotEmpty: return *facts.favorite;
        default: return false;
        }
    }
    case FieldType::reaction: {
        if (!facts.reactions)
            return false;
        const bool hasAny = !facts.reactions->isEmpty();
        const QString v = r.value.trimmed();
        const bool positive = op == Operator::eq || op == Operator::listAny || op == Operator::contains || op == Operator::listAll;
        if (op == Operator::isEmpty || (v == QStringLiteral("any") && !positive) || (v == QStringLiteral("none") && positive))
            return !hasAny;
        if (op == Operator::isNotEmpty || v == QStringLiteral("any") || v == QStringLiteral("none"))
            return hasAny;
        return listVerdict(op, valueList(v), [&](const QString &e) { return facts.reactions->contains(e); });
    }
    case FieldType::mediaType: {
        if (op == Operator::isEmpty || op == Operator::isNotEmpty)
            return (op == Operator::isEmpty) == a.mimeType.isEmpty();
        const QString mime = a.mimeType.toLower();
        return listVerdict(op, valueList(r.value), [&](const QString &type) {
            const QString t = type.toLower();
            if (!t.contains(QLatin1Char('/'))) {
                // Kind keywords: the picture, video and sound kinds follow the MIME type.
                static const QStringList kinds{QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio")};
                const QString kind = t.endsWith(QLatin1Char('s')) ? t.chopped(1) : t;
                return kinds.contains(kind) && mime.startsWith(kind + QLatin1Char('/'));
            }
            if (t.endsWith(QStringLiteral("/*")))
                return mime.startsWith(t.chopped(1));
            return mime == t;
        });
    }
    case FieldType::tag:
    case FieldType::folder: {
        const bool tag = r.field == FieldType::tag;
        QList<QPair<QString, QString>> members; // id, name
        if (tag)
            for (const Tag &t : tagsOf(a))
                members << qMakePair(t.id, t.name);
        else
            for (const Folder &f : a.folders)
                members << qMakePair(f.id, f.name);
        if (op == Operator::isEmpty || op == Operator::isNotEmpty)
            return (op == Operator::isEmpty) == members.isEmpty();
        if (op == Operator::contains || op == Operator::notContains || op == Operator::startsWith || op == Operator::endsWith) {
            const QString v = r.value.trimmed().toLower();
            if (v.isEmpty())
                return std::nullopt;
            const bool found = std::any_of(members.begin(), members.end(), [&](const auto &m) {
                const QString n = m.second.toLower();
                return op == Operator::startsWith ? n.startsWith(v) : op == Operator::endsWith ? n.endsWith(v) : n.contains(v);
            });
            return op == Operator::notContains ? !found : found;
        }
        return listVerdict(op, valueList(r.value), [&](const QString &item) {
            return std::any_of(members.begin(), members.end(), [&](const auto &m) {
                return m.first == item || (tag ? m.second.compare(item, Qt::CaseInsensitive) == 0 : m.second == item);
            });
        });
    }
    case FieldType::filename: return textVerdict(op, a.filename, r.value);
    case FieldType::extension_: {
        QString v = r.value.trimmed().toLower();
        if (v.startsWith(QLatin1Char('.')))
            v.remove(0, 1);
        return textVerdict(op, extensionOf(a.filename), v);
    }
    case FieldType::dateImported: return dateVerdict(op, a.importedAt, r.value);
    case FieldType::dateModified: return dateVerdict(op, a.modifiedAt, r.value);
    case FieldType::width: return numberVerdict(op, a.width ? std::optional<double>(*a.width) : std::nullopt, r.value, true);
    case FieldType::height: return numberVerdict(op, a.height ? std::optional<double>(*a.height) : std::nullopt, r.value, true);
    case FieldType::fileSize: return numberVerdict(op, double(a.fileSize), r.value, false);
    case FieldType::duration: return numberVerdict(op, a.duration, r.value, true);
    case FieldType::tagCount: return numberVerdict(op, double(tagsOf(a).size()), r.value, false);
    case FieldType::folderCount: return numberVerdict(op, double(a.folders.size()), r.value, false);
    case FieldType::description: return textVerdict(op, a.description, r.value);
    case FieldType::title: return textVerdict(op, a.title, r.value);
    case FieldType::notes: return textVerdict(op, a.notes, r.value);
    case FieldType::color:
    case FieldType::colorCount:
    case FieldType::shape:
    case FieldType::searchText: return false;
    }
    return false;
}

} // namespace

bool ConditionEvaluator::evaluate(const SmartFolderQuery &query, const Asset &asset, const AssetFacts &facts)
{
    std::optional<bool> result;
    for (const SmartFolderRule &rule : query.rules) {
        const Verdict v = ruleVerdict(rule, asset, facts);
        if (!v)
            continue;
        if (!result)
            result = *v;
        else if (rule.conjunction == Conjunction::or_)
            result = *result || *v;
        else
            result = *result && *v;
    }
    return result.value_or(true);
}
