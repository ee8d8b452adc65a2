// Value helpers shared by every engine record on the client side: the ordered map the
// wire format needs, equality in its two flavours, hashing and the readable text form.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

// Joins several lambdas into one callable by inheriting each one's call operator, so std::visit
// can choose the branch by the type held. The guide below deduces the lambda types from the
// initialisers.
template<class... F> struct Overloaded : F... { using F::operator()...; };
template<class... F> Overloaded(F...) -> Overloaded<F...>;

template<class E> struct EnumInfo;

// A map that keeps the order in which keys first arrived; a later value for a key
// replaces the earlier one in place. Lookups go through a hash index.
template<class K, class V>
class EngineMap {
public:
    using Entry = std::pair<K, V>;

    // Inserting a=1, b=2 and then a=3 leaves the entries (a, 3), (b, 2): the repeated key keeps
    // its first position.
    void insert(const K &key, V value)
    {
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[*it].second = std::move(value);
            return;
        }
        // The size before the append is the position the new entry will get, so this line has to
        // come first. Stored positions stay valid because entries are never removed or reordered.
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry(key, std::move(value)));
    }
    bool contains(const K &key) const { return m_index.contains(key); }
    // Returns a copy, and an absent key gives the fallback, so use contains to tell a missing key
    // from a stored default.
    V value(const K &key, const V &fallback = V()) const
    {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? fallback : m_entries[*it].second;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    const QList<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    // True for copies that still use the same entry storage. Maps built separately are not shared
    // even when their contents match, and changing one copy ends the sharing.
    bool isSharedWith(const EngineMap &o) const { return m_entries.isSharedWith(o.m_entries); }

private:
    QList<Entry> m_entries;
    // Maps each key to its position in m_entries; both containers must change together.
    QHash<K, qsizetype> m_index;
};

// --- equality: records compare their lists and maps by identity, everything else by value.

template<class T> bool deepEquals(const T &a, const T &b) { return a == b; }
// Compares element by element, so separately built lists with the same contents are equal. A list
// holding NaN does not equal its own copy here, though sameValue accepts that copy.
template<class T> bool deepEquals(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!deepEquals(a[i], b[i]))
            return false;
    return true;
}
template<class T> bool deepEquals(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides are present or both absent by now, so testing one is enough; two absent values
    // are equal.
    return !a || deepEquals(*a, *b);
}
template<class A, class B> bool deepEquals(const std::pair<A, B> &a, const std::pair<A, B> &b)
{
    return deepEquals(a.first, b.first) && deepEquals(a.second, b.second);
}
// Entries are compared by position, so the same pairs inserted in a different order make unequal
// maps.
template<class K, class V> bool deepEquals(const EngineMap<K, V> &a, const EngineMap<K, V> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!deepEquals(a.entries()[i], b.entries()[i]))
            return false;
    return true;
}

template<class T> bool sameValue(const T &a, const T &b) { return a == b; }
// Identity means shared storage, which costs one check whatever the length; an equal list built
// separately counts as different.
template<class T> bool sameValue(const QList<T> &a, const QList<T> &b) { return a.isSharedWith(b); }
template<class K, class V> bool sameValue(const EngineMap<K, V> &a, const EngineMap<K, V> &b) { return a.isSharedWith(b); }
// Without this overload an optional list would fall to the general template, whose == compares the
// contents.
template<class T> bool sameValue(const std::optional<QList<T>> &a, const std::optional<QList<T>> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->isSharedWith(*b);
}

// --- hashing: fields combine by exclusive or.

template<class T> size_t hashOf(const T &v) { return qHash(v, 0); }
// Mixes in the length and then each element, so order matters: element hashes 5 and 7 give (2 * 31
// + 5) * 31 + 7 = 2084, while 7 and 5 give 2144. It works on contents, so lists that share storage
// also hash alike.
template<class T> size_t hashOf(const QList<T> &v)
{
    size_t h = size_t(v.size());
    for (const auto &e : v)
        h = h * 31 + hashOf(e);
    return h;
}
// The constant keeps a present value whose own hash is 0 apart from an absent one.
template<class T> size_t hashOf(const std::optional<T> &v) { return v ? hashOf(*v) ^ 0x9e3779b9u : 0; }
template<class A, class B> size_t hashOf(const std::pair<A, B> &v) { return hashOf(v.first) * 31 + hashOf(v.second); }
// Depends on insertion order, in step with deepEquals for maps.
template<class K, class V> size_t hashOf(const EngineMap<K, V> &v)
{
    size_t h = size_t(v.size());
    for (const auto &e : v)
        h = h * 31 + hashOf(e);
    return h;
}

// --- text form: texts as they are, absent values as "null", lists in brackets,
// doubles in their shortest form with a point.

inline QString textOf(const QString &v) { return v; }
inline QString textOf(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString textOf(quint8 v) { return QString::number(v); }
inline QString textOf(quint16 v) { return QString::number(v); }
inline QString textOf(qint32 v) { return QString::number(v); }
inline QString textOf(quint32 v) { return QString::number(v); }
inline QString textOf(qint64 v) { return QString::number(v); }
inline QString textOf(quint64 v) { return QString::number(v); }
QString textOf(double v);
// The float is widened first, so the digits are those of the double: 0.1f gives
// 0.10000000149011612.
inline QString textOf(float v) { return textOf(double(v)); }
QString textOf(const QByteArray &v);
// Needs a toString for the enum that argument-dependent lookup can find.
template<class E> requires std::is_enum_v<E> QString textOf(E v) { return toString(v); }
template<class T> QString textOf(const std::optional<T> &v) { return v ? textOf(*v) : QStringLiteral("null"); }
// Elements are not quoted, so the one text "a, b" and the two texts "a" and "b" both print as [a,
// b]; the result is for reading, not for parsing back.
template<class T> QString textOf(const QList<T> &v)
{
    QStringList parts;
    parts.reserve(v.size());
    for (const auto &e : v)
        parts.append(textOf(e));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
template<class A, class B> QString textOf(const std::pair<A, B> &v)
{
    return QLatin1Char('(') + textOf(v.first) + QStringLiteral(", ") + textOf(v.second) + QLatin1Char(')');
}
template<class K, class V> QString textOf(const EngineMap<K, V> &v)
{
    QStringList parts;
    for (const auto &e : v)
        parts.append(textOf(e.first) + QStringLiteral(": ") + textOf(e.second));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
