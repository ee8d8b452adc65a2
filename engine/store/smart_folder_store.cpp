/*
 * Stores smart folders and turns their rules into SQL conditions on the asset row, which the
 * surrounding statement must alias as a. Rules are kept as JSON text by rulesToJson and read back
 * by rulesFromJson. For a search, smartQueryCondition hands each rule to ruleCondition, which
 * picks a builder by field; a builder returns a condition, returns nullopt when the value gives it
 * nothing to compare, or throws for an operator it does not take. chainCondition ANDs several such
 * queries with the visibility test, and listing and counting share it so that they agree. Rule
 * values are bound as parameters, while column names and operators come from fixed text.
 */
#include "store/smart_folder_store.h"

#include "core/failure.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "store/store_internal.h"
#include "store/time_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qe {

using namespace detail;
using json = nlohmann::json;

namespace {

// ---- storage

// Rules are stored by name, so reordering the interface's enumerations keeps their meaning.
// Rows from before that hold numbers, read by what the numbers meant then.
constexpr Conjunction kLastConjunction = Conjunction::or_;
// ruleEnum and checkRules accept values from 0 up to these. An enumerator added behind one of them
// must take its place here, or rules that use it are refused.
constexpr FieldType kLastField = FieldType::searchText;
constexpr Operator kLastOperator = Operator::isNotEmpty;

template<class E> bool inRange(E v, E last)
{
    // Tests both ends because a caller can cast any number to the enumeration, a negative one
    // included.
    return int32_t(v) >= 0 && int32_t(v) <= int32_t(last);
}

template<class E> E ruleEnum(const json &rule, const char *key, E last)
{
    // A missing or null entry becomes the first enumerator. Old numbers are first turned into
    // names, so both forms go through the same search by name below. Anything unknown throws
    // instead of being replaced by a guess, which would change what the folder holds.
    const auto it = rule.find(key);
    if (it == rule.end() || it->is_null())
        return E(0);
    std::string name;
    if (it->is_number_integer()) {
        const auto legacy = legacyRuleName(key, it->get<int64_t>());
        if (!legacy)
            throw Failure(std::string("A smart folder rule holds an unknown ") + key + " number: " + it->dump());
        name = *legacy;
    } else if (it->is_string()) {
        name = it->get<std::string>();
    } else {
        throw Failure(std::string("A smart folder rule holds an unreadable ") + key + ": " + it->dump());
    }
    for (int32_t i = 0; i <= int32_t(last); ++i)
        if (name == nameOf(E(i)))
            return E(i);
    throw Failure(std::string("A smart folder rule names an unknown ") + key + ": " + name);
}

std::string rulesToJson(const SmartFolderQuery &query)
{
    json rules = json::array();
    for (const auto &r : query.rules)
        rules.push_back({{"conjunction", nameOf(r.conjunction)}, {"field", nameOf(r.field)}, {"operator", nameOf(r.operator_)}, {"value", r.value}});
    // With the replace handler, a value holding broken UTF-8 is written with replacement
    // characters; the default handler would throw and the folder could not be saved.
    return rules.dump(-1, ' ', false, json::error_handler_t::replace);
}

SmartFolderQuery rulesFromJson(const std::string &text)
{
    SmartFolderQuery query;
    // Parsing without exceptions gives a discarded value for broken text. That is no array, so the
    // result is a query without rules, whereas a bad rule inside a proper array throws.
    const auto rules = json::parse(text, nullptr, false);
    if (!rules.is_array())
        return query;
    for (const auto &r : rules) {
        if (!r.is_object())
            throw Failure("A smart folder rule is not an object: " + r.dump());
        SmartFolderRule rule;
        rule.conjunction = ruleEnum(r, "conjunction", kLastConjunction);
        rule.field = ruleEnum(r, "field", kLastField);
        rule.operator_ = ruleEnum(r, "operator", kLastOperator);
        const auto value = r.find("value");
        // A missing value or one that is not a string is read as empty text, which
        // numberCondition, for one, takes as nothing to compare.
        rule.value = value != r.end() && value->is_string() ? value->get<std::string>() : std::string();
        query.rules.push_back(std::move(rule));
    }
    return query;
}

// Runs before rules are saved and before they become SQL, since queries handed in by callers have
// not been through ruleEnum.
void checkRules(const SmartFolderQuery &query)
{
    for (const auto &r : query.rules)
        if (!inRange(r.conjunction, kLastConjunction) || !inRange(r.field, kLastField) || !inRange(r.operator_, kLastOperator))
            throw Failure("A smart folder rule is out of range");
}

// ---- rule operands

std::vector<std::string> valueList(const std::string &value)
{
    // Takes a JSON array of strings or a comma list, and drops blank items: "a, b,,c" gives a, b
    // and c. Only the array form can carry a comma inside an item, as in ["a, b","c"], which gives
    // two items.
    std::vector<std::string> out;
    const std::string t = trimmed(value);
    if (t.empty())
        return out;
    if (t.front() == '[') {
        // Text that opens with a bracket but is no valid array falls through and is split at its
        // commas like any other.
        const auto parsed = json::parse(t, nullptr, false);
        if (parsed.is_array()) {
            for (const auto &e : parsed) {
                if (e.is_string()) {
                    const std::string s = trimmed(e.get<std::string>());
                    if (!s.empty())
                        out.push_back(s);
                }
            }
            return out;
        }
    }
    size_t start = 0;
    // The bound includes t.size() because a trailing comma moves start there; substr then gives
    // empty text, which is dropped, and the loop ends.
    while (start <= t.size()) {
        const size_t comma = t.find(',', start);
        const std::string part = trimmed(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!part.empty())
            out.push_back(part);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::optional<double> number(const std::string &value)
{
    const std::string t = trimmed(value);
    if (t.empty())
        return std::nullopt;
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text must be a number, so "12px" is refused while "1e3" gives 1000. strtod also
    // reads "inf" and "nan" and returns infinity on overflow, which the second test refuses.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "a:b" with two positive numbers: a / b.
std::optional<double> aspectRatio(const std::string &text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    // "16:9" gives about 1.778. With "16:9:1" the second part is "9:1", which number refuses, so
    // the whole text is no ratio.
    const auto a = number(text.substr(0, colon)), b = number(text.substr(colon + 1));
    if (!a || !b || !(*a > 0) || !(*b > 0))
        return std::nullopt;
    return *a / *b;
}

// tolerance lies between 0 and 100; colorEntries clamps it on the way in.
struct ColorEntry {
    Rgb rgb;
    int tolerance = 0;
};

// Colour rule values: a JSON array of {"hex", "tolerance"} objects or colour texts, one colour
// text, or a comma list of them. The first occurrence of a colour wins.
std::vector<ColorEntry> colorEntries(const std::string &value)
{
    std::vector<ColorEntry> out;
    // Takes in one colour: text that is no colour is skipped without an error, and a colour
    // already present is ignored, even when its tolerance differs.
    auto add = [&](const std::string &hex, int tolerance) {
        auto rgb = parseRgb(hex);
        if (!rgb)
            return;
        for (const auto &e : out)
            if (e.rgb.r == rgb->r && e.rgb.g == rgb->g && e.rgb.b == rgb->b)
                return;
        out.push_back({*rgb, std::clamp(tolerance, 0, 100)});
    };
    const std::string t = trimmed(value);
    if (t.empty())
        return out;
    const auto parsed = json::parse(t, nullptr, false);
    // Plain text such as "#ff0000, #00ff00" is not JSON and is split as a comma list, with
    // tolerance 0 for each colour.
    if (parsed.is_discarded()) {
        for (const auto &part : valueList(t))
            add(part, 0);
        return out;
    }
    // A single object or string is wrapped in an array, so the loop has one form to deal with.
    const json items = parsed.is_array() ? parsed : json::array({parsed});
    for (const auto &item : items) {
        if (item.is_string()) {
            add(item.get<std::string>(), 0);
        } else if (item.is_object()) {
            const auto hex = item.find("hex");
            if (hex == item.end() || !hex->is_string())
                continue;
            int tolerance = 0;
            // Clamped while still a double, so a huge number cannot overflow the int; 12.6 becomes
            // 13.
            if (auto tol = item.find("tolerance"); tol != item.end() && tol->is_number())
                tolerance = int(std::lround(std::clamp(tol->get<double>(), 0.0, 100.0)));
            add(hex->get<std::string>(), tolerance);
        }
    }
    return out;
}

// What searchText rules look for, and the names of the columns to look in.
struct SearchValue {
    std::string query;
    std::vector<std::string> scopes;
};

SearchValue searchValue(const std::string &value)
{
    SearchValue out;
    const auto parsed = json::parse(value, nullptr, false);
    const auto allScopes = [] {
        std::vector<std::string> s;
        for (const char *c : searchScopeColumns())
            s.emplace_back(c);
        return s;
    };
    if (parsed.is_object()) {
        const auto q = parsed.find("query");
        // An object counts as a structured value only if its query is text, null or absent. One
        // such as {"query":5} is searched for as the text it is.
        if (q == parsed.end() || q->is_null() || q->is_string()) {
            out.query = (q != parsed.end() && q->is_string()) ? q->get<std::string>() : std::string();
            const auto s = parsed.find("scopes");
            // Only a missing scopes entry, or one that is no array, stands for all columns. An
            // array is taken at its word, so one holding nothing but unknown names leaves scopes
            // empty.
            if (s != parsed.end() && s->is_array()) {
                for (const auto &e : *s) {
                    if (!e.is_string())
                        continue;
                    const std::string id = e.get<std::string>();
                    const auto &cols = searchScopeColumns();
                    // Scopes pick the columns to search, so a name has to be in the known list,
                    // and a repeated one is taken once.
                    const bool known = std::any_of(cols.begin(), cols.end(), [&](const char *c) { return id == c; });
                    if (known && std::find(out.scopes.begin(), out.scopes.end(), id) == out.scopes.end())
                        out.scopes.push_back(id);
                }
            } else {
                out.scopes = allScopes();
            }
            return out;
        }
    }
    out.query = value;
    out.scopes = allScopes();
    return out;
}

// ---- rule conditions

[[noreturn]] void unsupported(const SmartFolderRule &r)
{
    // As it does not return, switches that call it in their default branch need no return value
    // there.
    throw Failure(std::string("The operator ") + nameOf(r.operator_) + " does not apply to the field " + nameOf(r.field));
}

// Gives nullptr for operators that do not compare two values; numberCondition then reports the
// rule as unsupported.
const char *comparison(Operator op)
{
    switch (op) {
    case Operator::eq: return " = ";
    case Operator::neq: return " <> ";
    case Operator::gt: return " > ";
    case Operator::lt: return " < ";
    case Operator::gte: return " >= ";
    case Operator::lte: return " <= ";
    default: return nullptr;
    }
}

// Joins one condition per item with OR (any) or AND (all).
template<class Fn> Sql joined(const std::vector<std::string> &items, const char *glue, Fn each)
{
    // The items must not be empty, since "()" is no valid SQL condition; listCondition returns
    // before that can happen.
    Sql out("(");
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out << glue;
        each(out, items[i]);
    }
    out << ")";
    return out;
}

// any / all / none over a list of operand items, for fields whose items are memberships.
template<class Fn>
std::optional<Sql> listCondition(const SmartFolderRule &r, const std::vector<std::string> &items, Fn each)
{
    // For items x and y, listAny and contains give (x OR y), eq and listAll give (x AND y), and
    // neq, listNone and notContains give NOT (x OR y). So eq asks for all named members but does
    // not forbid further ones.
    if (items.empty())
        return std::nullopt;
    Sql out;
    switch (r.operator_) {
    case Operator::eq:
        out << joined(items, " AND ", each);
        break;
    case Operator::listAny:
    case Operator::contains:
        out << joined(items, " OR ", each);
        break;
    case Operator::listAll:
        out << joined(items, " AND ", each);
        break;
    case Operator::neq:
    case Operator::listNone:
    case Operator::notContains:
        out << "NOT " << joined(items, " OR ", each);
        break;
    default:
        unsupported(r);
    }
    return out;
}

// Compares without regard to case, with a missing text counted as empty. Empty operands differ by
// operator: eq and neq compare with the empty text, while contains, startsWith, endsWith and the
// list operators leave the rule out. The column goes into the SQL as it stands, so it must be a
// fixed name and not text from a rule.
std::optional<Sql> textCondition(const SmartFolderRule &r, const char *column, std::string value)
{
    Sql out;
    const std::string col = std::string("lower(coalesce(") + column + ", ''))";
    switch (r.operator_) {
    case Operator::isEmpty:
        out << "coalesce(" << column << ", '') = ''";
        return out;
    case Operator::isNotEmpty:
        out << "coalesce(" << column << ", '') <> ''";
        return out;
    case Operator::eq:
        out << "lower(coalesce(" << column << ", '')) = lower(";
        out.bind(value) << ")";
        return out;
    case Operator::neq:
        out << "lower(coalesce(" << column << ", '')) <> lower(";
        out.bind(value) << ")";
        return out;
    case Operator::contains:
    case Operator::notContains:
        if (value.empty())
            return std::nullopt;
        // instr takes the value literally, where LIKE would read % and _ in it as wildcards.
        out << "instr(lower(coalesce(" << column << ", '')), lower(";
        out.bind(value) << (r.operator_ == Operator::contains ? ")) > 0" : ")) = 0");
        return out;
    case Operator::startsWith:
        if (value.empty())
            return std::nullopt;
        // Compares as many leading characters as the value has: "IMG_" is held against the first
        // four. The value is bound twice because the length and the comparison each have their own
        // placeholder.
        out << "substr(lower(coalesce(" << column << ", '')), 1, length(";
        out.bind(value) << ")) = lower(";
        out.bind(value) << ")";
        return out;
    case Operator::endsWith:
        if (value.empty())
            return std::nullopt;
        // A negative start counts from the end, so ".bak" is held against the last four
        // characters. A stored text shorter than the value comes back whole and cannot be equal.
        out << "substr(lower(coalesce(" << column << ", '')), -length(";
        out.bind(value) << ")) = lower(";
        out.bind(value) << ")";
        return out;
    case Operator::listAny:
    case Operator::listNone: {
        const auto items = valueList(value);
        if (items.empty())
            return std::nullopt;
        // Without coalesce, a NULL column would make NOT IN yield NULL, and assets lacking the
        // text would be missing from listNone.
        out << "lower(coalesce(" << column << ", ''))" << (r.operator_ == Operator::listAny ? " IN " : " NOT IN ")
            << "(SELECT lower(value) FROM json_each(";
        out.bind(jsonTextList(items)) << "))";
        return out;
    }
    default:
        unsupported(r);
    }
}

// Pass nullable as false for an expression that always has a value; isEmpty then matches nothing.
std::optional<Sql> numberCondition(const SmartFolderRule &r, const char *expr, bool nullable)
{
    Sql out;
    if (r.operator_ == Operator::isEmpty) {
        out << (nullable ? "" : "0 AND ") << expr << " IS NULL";
        return out;
    }
    if (r.operator_ == Operator::isNotEmpty) {
        out << expr << " IS NOT NULL";
        return out;
    }
    const char *cmp = comparison(r.operator_);
    // The operator is checked before the value, so an unsuitable operator throws even when the
    // value is blank.
    if (!cmp)
        unsupported(r);
    if (trimmed(r.value).empty())
        return std::nullopt;
    const auto v = number(r.value);
    if (!v) {
        // A value that is no number matches nothing, rather than leaving the rule out.
        out << "0";
        return out;
    }
    // In SQL, NULL <> 5 is not true, so assets without a value are let in by name: having none
    // counts as being different. The other comparisons leave them out.
    if (r.operator_ == Operator::neq)
        out << "(" << expr << " IS NULL OR " << expr << " <> ";
    else
        out << "(" << expr << cmp;
    out.bind(*v) << ")";
    return out;
}

// Width, height and duration: an asset without one (a sound's height, a text's duration) meets
// no bound, as in the grid's dimension and duration filters, so a filter turned into rules keeps
// its members.
std::optional<Sql> sizeCondition(const SmartFolderRule &r, const char *column)
{
    return numberCondition(r, column, true);
}

// Turns the value into a span from first to last millisecond and compares the column with its
// ends. A picked day spans the whole day, a full timestamp a single moment. An unreadable date
// leaves the rule out, whereas numberCondition matches nothing for an unreadable number.
std::optional<Sql> dateCondition(const SmartFolderRule &r, const char *column)
{
    Sql out;
    if (r.operator_ == Operator::isEmpty) {
        // A date counts as present on all assets, so isEmpty matches none and isNotEmpty matches
        // all.
        out << "0";
        return out;
    }
    if (r.operator_ == Operator::isNotEmpty) {
        out << "1";
        return out;
    }
    const std::string v = trimmed(r.value);
    if (v.empty())
        return std::nullopt;
    int64_t first = 0, last = 0;
    // Digits alone are milliseconds, with a leading minus allowed for times before 1970. The
    // search for a dash starts at the second character, so "2024-05-01" is turned away here and
    // read as a date below.
    if (std::all_of(v.begin(), v.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }) &&
        v.find('-', 1) == std::string::npos) {
        // Milliseconds of a picked day: the whole local day.
        const int64_t ms = std::strtoll(v.c_str(), nullptr, 10);
        first = localDayStart(ms);
        last = localDayEnd(ms);
    } else if (isBareDate(v)) {
        const auto s = parseIsoMillis(v, false), e = parseIsoMillis(v, true);
        if (!s || !e)
            return std::nullopt;
        first = *s;
        last = *e;
    } else {
        const auto at = parseIsoMillis(v);
        if (!at)
            return std::nullopt;
        first = last = *at;
    }
    // The bounds are compared as text, which follows time order only while the columns hold the
    // same form that isoFromMillis writes.
    const std::string firstText = isoFromMillis(first), lastText = isoFromMillis(last);
    // The operator decides which end of the span counts. For a picked day, gt starts after its
    // last millisecond and lt ends before its first, while gte and lte take the day in.
    switch (r.operator_) {
    case Operator::eq:
        out << "(" << column << " >= ";
        out.bind(firstText) << " AND " << column << " <= ";
        out.bind(lastText) << ")";
        break;
    case Operator::neq:
        out << "(" << column << " < ";
        out.bind(firstText) << " OR " << column << " > ";
        out.bind(lastText) << ")";
        break;
    case Operator::gt:
        out << column << " > ";
        out.bind(lastText);
        break;
    case Operator::gte:
        out << column << " >= ";
        out.bind(firstText);
        break;
    case Operator::lt:
        out << column << " < ";
        out.bind(firstText);
        break;
    case Operator::lte:
        out << column << " <= ";
        out.bind(lastText);
        break;
    default:
        unsupported(r);
    }
    return out;
}

bool truthy(const std::string &value)
{
    // Any other text, the empty one included, is false. A favourite rule with eq and a blank value
    // therefore finds the assets that are not favourites.
    const std::string v = lowerAscii(trimmed(value));
    return v == "true" || v == "1" || v == "yes";
}

// One condition per rule field; a rule whose value names nothing is no condition (nullopt).

std::optional<Sql> ratingCondition(const SmartFolderRule &r)
{
    // isEmpty and isNotEmpty look at the raw column, while the other operators count an unrated
    // asset as 0. "Less than 3" thus includes unrated assets.
    const Operator op = r.operator_;
    if (op == Operator::isEmpty || op == Operator::isNotEmpty)
        return numberCondition(r, "a.rating", true);
    if (op == Operator::listAny || op == Operator::listNone) {
        std::vector<std::string> items = valueList(r.value);
        if (items.empty())
            return std::nullopt;
        Sql out;
        // The list items arrive as text, and SQLite does not treat the text '3' and the integer 3
        // as equal here, hence the cast.
        out << "coalesce(a.rating, 0)" << (op == Operator::listAny ? " IN " : " NOT IN ")
            << "(SELECT CAST(value AS INTEGER) FROM json_each(";
        out.bind(jsonTextList(items)) << "))";
        return out;
    }
    return numberCondition(r, "coalesce(a.rating, 0)", false);
}

std::optional<Sql> favoriteCondition(const SmartFolderRule &r)
{
    // The column is compared with 0 or 1, so neq with "yes" finds the same assets as eq with "no".
    const bool want = truthy(r.value);
    Sql out;
    switch (r.operator_) {
    case Operator::eq: out << "a.is_favorite = "; out.bind(int64_t(want)); return out;
    case Operator::neq: out << "a.is_favorite <> "; out.bind(int64_t(want)); return out;
    case Operator::isEmpty: out << "a.is_favorite = 0"; return out;
    case Operator::isNotEmpty: out << "a.is_favorite = 1"; return out;
    default: unsupported(r);
    }
}

std::optional<Sql> reactionCondition(const SmartFolderRule &r)
{
    const Operator op = r.operator_;
    const char *hasAny = "EXISTS (SELECT 1 FROM asset_reactions x WHERE x.asset_seq = a.seq)";
    const std::string v = trimmed(r.value);
    // Tells operators that ask for something from those that rule it out, which turns the meaning
    // of the words any and none around below.
    const bool positive = op == Operator::eq || op == Operator::listAny || op == Operator::contains ||
                          op == Operator::listAll;
    Sql out;
    // The keywords combine with the sense of the operator: eq "none" and neq "any" both ask for
    // assets without a reaction, while eq "any" and neq "none" ask for at least one.
    if (op == Operator::isEmpty || (v == "any" && !positive) || (v == "none" && positive)) {
        out << "NOT " << hasAny;
        return out;
    }
    if (op == Operator::isNotEmpty || v == "any" || v == "none") {
        out << hasAny;
        return out;
    }
    return listCondition(r, valueList(v), [](Sql &q, const std::string &emoji) {
        q << "EXISTS (SELECT 1 FROM asset_reactions x WHERE x.asset_seq = a.seq AND x.emoji = ";
        q.bind(emoji) << ")";
    });
}

std::optional<Sql> mediaTypeCondition(const SmartFolderRule &r)
{
    const Operator op = r.operator_;
    if (op == Operator::isEmpty || op == Operator::isNotEmpty) {
        Sql out;
        out << (op == Operator::isEmpty ? "a.mime_type = ''" : "a.mime_type <> ''");
        return out;
    }
    // An item may be a full type, a type with a wildcard, an extension with its dot, or a keyword
    // for a kind. The test for a slash comes first, so the later forms see only items without one.
    return listCondition(r, valueList(r.value), [](Sql &q, const std::string &type) {
        if (type.find('/') != std::string::npos) {
            const std::string t = lowerAscii(type);
            if (t.size() > 2 && t.compare(t.size() - 2, 2, "/*") == 0) {
                q << "substr(lower(a.mime_type), 1, ";
                q.bind(int64_t(t.size() - 1)) << ") = ";
                q.bind(t.substr(0, t.size() - 1));
            } else {
                q << "lower(a.mime_type) = ";
                q.bind(t);
            }
        } else if (type.size() > 1 && type.front() == '.') {
            // A file extension, as the type chips name one.
            q << "lower(a.extension) = ";
            q.bind(lowerAscii(type.substr(1)));
        } else if (auto kind = kindForKeyword(type)) {
            q << "a.kind = ";
            q.bind(*kind);
        } else {
            // An unknown word matches no asset. Under listNone it therefore rules nothing out, and
            // the other items still count.
            q << "0";
        }
    });
}

// Tags and folders: membership, a name's text, or named members.
std::optional<Sql> membershipCondition(const SmartFolderRule &r, MemberTest members)
{
    const Operator op = r.operator_;
    // ruleCondition sends only tag and folder rules here, so whatever is not a tag is a folder.
    const bool tag = r.field == FieldType::tag;
    const char *table = tag ? "tag_assets" : "folder_assets";
    const char *join = tag ? "tag_assets m JOIN tags n ON n.id = m.tag_id" : "folder_assets m JOIN folders n ON n.id = m.folder_id";
    Sql out;
    if (op == Operator::isEmpty || op == Operator::isNotEmpty) {
        out << (op == Operator::isEmpty ? "NOT " : "") << "EXISTS (SELECT 1 FROM " << table << " m WHERE m.asset_seq = a.seq)";
        return out;
    }
    if (op == Operator::contains || op == Operator::notContains || op == Operator::startsWith ||
        op == Operator::endsWith) {
        const std::string v = trimmed(r.value);
        if (v.empty())
            return std::nullopt;
        // NOT stands before the whole EXISTS, so notContains asks that none of the names contain
        // the text; an asset with no tag or folder passes.
        out << (op == Operator::notContains ? "NOT " : "") << "EXISTS (SELECT 1 FROM " << join
            << " WHERE m.asset_seq = a.seq AND ";
        if (op == Operator::startsWith) {
            out << "substr(lower(n.name), 1, length(";
            out.bind(v) << ")) = lower(";
            out.bind(v) << "))";
        } else if (op == Operator::endsWith) {
            out << "substr(lower(n.name), -length(";
            out.bind(v) << ")) = lower(";
            out.bind(v) << "))";
        } else {
            out << "instr(lower(n.name), lower(";
            out.bind(v) << ")) > 0)";
        }
        return out;
    }
    // Items name tags (ignoring case) or folders (exactly), or give their ids.
    return listCondition(r, valueList(r.value), [tag, join, members](Sql &q, const std::string &item) {
        // The gathered form collects all members of the named tag or folder in a subquery that
        // does not depend on the current asset; the other form looks up the links of one asset at
        // a time. Both select the same assets.
        if (members == MemberTest::gathered)
            q << "a.seq IN (SELECT m.asset_seq FROM " << join << " WHERE n.name = ";
        else
            q << "EXISTS (SELECT 1 FROM " << join << " WHERE m.asset_seq = a.seq AND (n.name = ";
        // The item is bound twice, once as a name and once as an id, so a tag or folder whose name
        // equals another's id is found along with it.
        q.bind(item) << (tag ? " COLLATE NOCASE OR n.id = " : " OR n.id = ");
        q.bind(item) << (members == MemberTest::gathered ? ")" : "))");
    });
}

std::optional<Sql> extensionCondition(const SmartFolderRule &r)
{
    std::string v = lowerAscii(trimmed(r.value));
    // The stored extension is compared without a dot, so ".PNG" and "png" both become "png".
    if (!v.empty() && v.front() == '.')
        v.erase(0, 1);
    return textCondition(r, "a.extension", v);
}

std::optional<Sql> colorCondition(const SmartFolderRule &r)
{
    const Operator op = r.operator_;
    Sql out;
    if (op == Operator::isEmpty || op == Operator::isNotEmpty) {
        out << (op == Operator::isEmpty ? "NOT " : "") << "EXISTS (SELECT 1 FROM asset_colors c WHERE c.asset_seq = a.seq)";
        return out;
    }
    const auto entries = colorEntries(r.value);
    // A value in which no colour can be read is no condition at all.
    if (entries.empty())
        return std::nullopt;
    // Only listAll asks for all colours. Unlike in listCondition, eq with several colours is met
    // by any one of them.
    const bool all = op == Operator::listAll;
    const bool none = op == Operator::neq || op == Operator::listNone || op == Operator::notContains;
    out << (none ? "NOT (" : "(");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out << (all ? " AND " : " OR ");
        // Each colour is matched with its own tolerance.
        appendColorExists(out, entries[i].rgb, entries[i].tolerance);
    }
    out << ")";
    return out;
}

std::optional<Sql> shapeCondition(const SmartFolderRule &r)
{
    const Operator op = r.operator_;
    if (op == Operator::isEmpty || op == Operator::isNotEmpty) {
        Sql out;
        out << kShapeExpr << (op == Operator::isEmpty ? " IS NULL" : " IS NOT NULL");
        return out;
    }
    // Lowered before it is split, since the shape names below are compared exactly.
    const auto items = valueList(lowerAscii(r.value));
    if (items.empty())
        return std::nullopt;
    // The grid's shape test: an asset without both sides is of no shape.
    return listCondition(r, items, [](Sql &q, const std::string &shape) {
        // Without coalesce, missing sides would make the test NULL, and NOT of NULL is still NULL.
        // With 0, an asset of unknown size passes "not horizontal".
        q << "coalesce((a.width > 0 AND a.height > 0 AND ";
        // The cast avoids integer division, by which 1500 x 1000 would come out as 1 and count as
        // square.
        const char *ratio = "(CAST(a.width AS REAL) / a.height)";
        // The names overlap on purpose of the bounds: 2000 x 1000 has ratio 2 and is both
        // horizontal and panorama, while 1200 x 1000 at exactly 1.2 is square and not horizontal.
        if (shape == "horizontal")
            q << ratio << " > 1.2";
        else if (shape == "vertical")
            q << ratio << " < 0.8";
        else if (shape == "square")
            q << ratio << " BETWEEN 0.8 AND 1.2";
        else if (shape == "panorama")
            q << ratio << " >= 2";
        else if (const auto aspect = aspectRatio(shape)) {
            // Allows for sizes that miss the ratio slightly: 1920 x 1088 is about 1.765, within
            // 0.05 of 1.778 for "16:9".
            q << "abs(" << ratio << " - ";
            q.bind(*aspect) << ") < 0.05";
        } else
            q << "0";
        q << "), 0)";
    });
}

std::optional<Sql> searchTextCondition(const SmartFolderRule &r)
{
    const Operator op = r.operator_;
    // Checked before the value is read, so a wrong operator throws even when the search text is
    // blank.
    if (op != Operator::contains && op != Operator::notContains)
        unsupported(r);
    const SearchValue sv = searchValue(r.value);
    if (trimmed(sv.query).empty())
        return std::nullopt;
    std::vector<const char *> columns;
    for (const auto &s : sv.scopes)
        for (const char *c : searchScopeColumns())
            if (s == c)
                columns.push_back(c);
    // Starts out as a true condition that appendSearchCondition adds to, so it is valid SQL even
    // if nothing is added.
    Sql cond("1");
    appendSearchCondition(cond, sv.query, columns);
    Sql out;
    // The parentheses make NOT cover the whole search condition and not just its leading 1.
    out << (op == Operator::notContains ? "NOT (" : "(") << cond << ")";
    return out;
}

std::optional<Sql> ruleCondition(const SmartFolderRule &r, MemberTest members)
{
    // There is no default branch: a field that has no case here ends at unsupported below and
    // throws.
    switch (r.field) {
    case FieldType::rating: return ratingCondition(r);
    case FieldType::isFavorite: return favoriteCondition(r);
    case FieldType::reaction: return reactionCondition(r);
    case FieldType::mediaType: return mediaTypeCondition(r);
    case FieldType::tag:
    case FieldType::folder: return membershipCondition(r, members);
    case FieldType::filename: return textCondition(r, "a.filename", r.value);
    case FieldType::extension_: return extensionCondition(r);
    case FieldType::color: return colorCondition(r);
    case FieldType::dateImported: return dateCondition(r, "a.imported_at");
    case FieldType::dateModified: return dateCondition(r, "a.modified_at");
    case FieldType::width: return sizeCondition(r, "a.width");
    case FieldType::height: return sizeCondition(r, "a.height");
    case FieldType::fileSize: return numberCondition(r, "a.file_size", false);
    case FieldType::duration: return sizeCondition(r, "a.duration");
    // Link counts the triggers keep on the asset row.
    case FieldType::tagCount: return numberCondition(r, "a.tag_links", false);
    case FieldType::folderCount: return numberCondition(r, "a.folder_links", false);
    case FieldType::colorCount:
        // Colours are counted from their own table, once per asset tested, unlike the two counts
        // above that are read from the row.
        return numberCondition(r, "(SELECT count(*) FROM asset_colors m WHERE m.asset_seq = a.seq)", false);
    case FieldType::shape: return shapeCondition(r);
    case FieldType::description: return textCondition(r, "a.description", r.value);
    case FieldType::title: return textCondition(r, "a.title", r.value);
    case FieldType::notes: return textCondition(r, "a.notes", r.value);
    case FieldType::searchText: return searchTextCondition(r);
    }
    unsupported(r);
}

Sql chainCondition(Library &lib, const std::vector<SmartFolderQuery> &chain)
{
    // An asset has to satisfy all queries of the chain, so each further one can only narrow the
    // result. An empty chain leaves the listed assets that are visible.
    Sql where(" WHERE ");
    where << detail::kListedLive;
    for (const auto &q : chain)
        where << " AND (" << smartQueryCondition(lib, q, MemberTest::gathered) << ")";
    appendVisibility(where, lib);
    return where;
}

} // namespace

// Combines the rules strictly from left to right, without the precedence of AND over OR. For A, or
// B, and C the text grows from (A) to ((A)) OR (B) and then to (((A)) OR (B)) AND (C). Within one
// pair of parentheses only one kind of conjunction occurs, so SQL cannot regroup the operands.
Sql smartQueryCondition(Library &, const SmartFolderQuery &query, MemberTest members)
{
    checkRules(query);
    Sql expr;
    bool first = true;
    Conjunction last = Conjunction::and_;
    for (const auto &rule : query.rules) {
        auto cond = ruleCondition(rule, members);
        // A rule without a condition vanishes along with its conjunction.
        if (!cond)
            continue;
        // The conjunction of the first rule that counts is not looked at, as there is nothing
        // before it to join.
        if (first) {
            expr << "(" << *cond << ")";
            first = false;
            continue;
        }
        const char *glue = rule.conjunction == Conjunction::or_ ? " OR " : " AND ";
        if (rule.conjunction != last) {
            // Left to right: everything so far becomes one operand.
            Sql wrapped("(");
            wrapped << expr << ")";
            expr = std::move(wrapped);
        }
        expr << glue << "(" << *cond << ")";
        last = rule.conjunction;
    }
    // With no rule left the condition is true, so the query matches all assets the surrounding
    // statement admits.
    if (first)
        expr << "1";
    return expr;
}

std::vector<SmartFolder> allSmartFolders(Library &lib)
{
    auto q = lib.db().prepare("SELECT id, name, rules, icon, color, parent_id, created_at FROM smart_folders ORDER BY position");
    std::vector<SmartFolder> out;
    while (q.step()) {
        SmartFolder f;
        f.id = q.text(0);
        f.name = q.text(1);
        // Throws for a rule it cannot read, which ends the whole listing and not just this folder.
        f.query = rulesFromJson(q.text(2));
        f.icon = q.optText(3);
        f.color = q.optInt64(4);
        f.parentId = q.optText(5);
        f.createdAt = q.int64(6);
        out.push_back(std::move(f));
    }
    return out;
}

void createSmartFolder(Library &lib, const SmartFolder &f)
{
    if (f.id.empty())
        throw Failure("A smart folder needs an id");
    checkRules(f.query);
    lib.db().transaction([&] {
        // Looked up in the same transaction as the insert, so the answer still holds when the row
        // is written.
        auto exists = lib.db().prepare("SELECT 1 FROM smart_folders WHERE id = ?");
        exists.bind(1, f.id);
        if (exists.step())
            throw Failure("A smart folder with this id already exists: " + f.id);
        exists.reset();
        // New folders go to the end: one above the highest position, or -1 + 1 = 0 for the first.
        lib.db()
            .prepare("INSERT INTO smart_folders (id, name, rules, icon, color, parent_id, created_at, position) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT coalesce(max(position), -1) + 1 FROM smart_folders))")
            .bind(1, f.id)
            .bind(2, f.name)
            .bind(3, rulesToJson(f.query))
            .bind(4, f.icon)
            .bind(5, f.color)
            .bind(6, f.parentId)
            .bind(7, f.createdAt)
            .run();
    });
}

void updateSmartFolder(Library &lib, const SmartFolder &f)
{
    // Writes all columns below from f, so the caller must pass a complete folder and not just the
    // changed parts. The position is left as it is.
    checkRules(f.query);
    lib.db().transaction([&] {
        lib.db()
            .prepare("UPDATE smart_folders SET name = ?, rules = ?, icon = ?, color = ?, parent_id = ?, created_at = ? "
                     "WHERE id = ?")
            .bind(1, f.name)
            .bind(2, rulesToJson(f.query))
            .bind(3, f.icon)
            .bind(4, f.color)
            .bind(5, f.parentId)
            .bind(6, f.createdAt)
            .bind(7, f.id)
            .run();
        // SQLite counts rows that matched even if their values stay the same, so 0 means the id is
        // unknown and not that nothing was different.
        if (lib.db().changes() == 0)
            throw Failure("Smart folder not found: " + f.id);
    });
}

void deleteSmartFolder(Library &lib, const std::string &id)
{
    lib.db().transaction([&] {
        auto q = lib.db().prepare("SELECT parent_id FROM smart_folders WHERE id = ?");
        q.bind(1, id);
        if (!q.step())
            throw Failure("Smart folder not found: " + id);
        // Read before the row goes, because the children inherit it. With B inside A and C inside
        // B, deleting B puts C into A; deleting a folder without a parent leaves its children
        // without one.
        const auto parent = q.optText(0);
        q.reset();
        // The children are moved before the delete, so none points at a folder that is gone.
        lib.db().prepare("UPDATE smart_folders SET parent_id = ? WHERE parent_id = ?").bind(1, parent).bind(2, id).run();
        lib.db().prepare("DELETE FROM smart_folders WHERE id = ?").bind(1, id).run();
    });
}

std::vector<Asset> smartFolderAssets(Library &lib, const std::vector<SmartFolderQuery> &chain)
{
    Sql q;
    // Newest imports first; the sequence number settles equal import times, so the order is the
    // same on each call.
    q << "SELECT " << kAssetColumns << " FROM assets a" << chainCondition(lib, chain)
      << " ORDER BY a.imported_at DESC, a.seq DESC";
    return queryAssets(lib, q, RowDetail::Full);
}

int64_t countSmartFolderAssets(Library &lib, const std::vector<SmartFolderQuery> &chain)
{
    Sql q;
    // Tags and folders are tested in subqueries and not joined, so an asset that matches through
    // several of them is counted once.
    q << "SELECT count(*) FROM assets a" << chainCondition(lib, chain);
    auto st = q.prepare(lib.db());
    st.step();
    return st.int64(0);
}

} // namespace qe
