// Sample values of every wire type, for tests: variant 0 is the plain case (absent optionals,
// empty lists), variant 1 the awkward one (unicode, high bits, nested values).
#pragma once

#include "bridge/engine_values.h"

#include <limits>

// Declared without a body: each enum or record passed to sampleOf needs a specialisation whose
// static all() returns a non-empty list.
template<class T> struct Sample;

namespace sample_detail {
// Recursive records (a folder's children) stop growing past this depth.
inline int &depth()
{
    // One counter per thread serves all sampleOf instantiations, so nesting is counted across
    // types.
    static thread_local int d = 0;
    return d;
}
struct Nest {
    Nest() { ++depth(); }
    ~Nest() { --depth(); }
    // The constructor has already counted the current level, so levels 1 and 2 pass and level 3 is
    // the first to be cut.
    bool tooDeep() const { return depth() > 2; }
};
template<class T> struct IsList : std::false_type {};
template<class T> struct IsList<QList<T>> : std::true_type {};
template<class T> struct IsOpt : std::false_type {};
template<class T> struct IsOpt<std::optional<T>> : std::true_type {};
template<class T> struct IsMap : std::false_type {};
template<class K, class V> struct IsMap<EngineMap<K, V>> : std::true_type {};
template<class T> struct IsPair : std::false_type {};
template<class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};
} // namespace sample_detail

template<class T> T sampleOf(int variant)
{
    using namespace sample_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return variant == 1;
    } else if constexpr (std::is_same_v<T, QString>) {
        return variant == 1 ? QStringLiteral("héllo ✓ 🎨 \"x\"") : QString();
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        // The explicit length is needed because the literal starts with a zero byte, which would
        // otherwise end it at once.
        return variant == 1 ? QByteArray("\x00\xff\x7f", 3) : QByteArray();
    } else if constexpr (std::is_floating_point_v<T>) {
        return variant == 1 ? T(-1.25e3) : T(0.5);
    } else if constexpr (std::is_integral_v<T>) {
        if (variant == 0)
            return T(1);
        // Near the limits but not on them: qint32 gives -2147483645 and quint8 gives 252.
        if constexpr (std::is_signed_v<T>)
            return std::numeric_limits<T>::min() + 3;
        else
            return std::numeric_limits<T>::max() - 3; // above 2^63 for 64-bit values
    } else if constexpr (std::is_enum_v<T>) {
        const auto all = Sample<T>::all();
        return variant == 1 ? all.last() : all.first();
    } else if constexpr (IsOpt<T>::value) {
        // Built before the test so that it counts this optional itself, and alive during the
        // recursive call so that deeper levels see it.
        Nest n;
        if (variant == 0 || n.tooDeep())
            return std::nullopt;
        return sampleOf<typename T::value_type>(1);
    } else if constexpr (IsList<T>::value) {
        Nest n;
        if (variant == 0 || n.tooDeep())
            return T();
        return T{sampleOf<typename T::value_type>(1), sampleOf<typename T::value_type>(0)};
    } else if constexpr (IsMap<T>::value) {
        Nest n;
        T m;
        if (variant == 1 && !n.tooDeep()) {
            using Entry = typename T::Entry;
            // The keys come from different variants because an equal key would replace the first
            // entry instead of adding a second.
            m.insert(sampleOf<typename Entry::first_type>(0), sampleOf<typename Entry::second_type>(1));
            m.insert(sampleOf<typename Entry::first_type>(1), sampleOf<typename Entry::second_type>(0));
        }
        return m;
    } else if constexpr (IsPair<T>::value) {
        return T(sampleOf<typename T::first_type>(variant), sampleOf<typename T::second_type>(variant));
    } else {
        // A record adds a level but is not cut itself; the optionals, lists and maps inside it
        // stop the recursion.
        Nest n;
        const auto all = Sample<T>::all();
        // The modulo lets a type with a single sample answer variant 1 too: 1 % 1 is 0.
        return all[qsizetype(variant) % all.size()];
    }
}
