// Building SQL from fixed fragments and bound values.
//
// Fragments are string literals written in this code base (`const char *`); every value that
// comes from a caller is added with bind(), which writes a placeholder. Column and sort names
// that callers choose are mapped to literals through whitelists before they get here.
#pragma once

#include "store/database.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qe {

using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

class Sql {
public:
    Sql() = default;
    explicit Sql(const char *fixed) : m_text(fixed) {}

    Sql &operator<<(const char *fixed)
    {
        m_text += fixed;
        return *this;
    }
    Sql &operator<<(const Sql &other)
    {
        m_text += other.m_text;
        m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
        return *this;
    }
    Sql &bind(int64_t v) { return push(SqlValue(v)); }
    Sql &bind(int v) { return push(SqlValue(int64_t(v))); }
    Sql &bind(double v) { return push(SqlValue(v)); }
    Sql &bind(const std::string &v) { return push(SqlValue(v)); }
    Sql &bind(const char *v) { return push(SqlValue(std::string(v))); }
    Sql &bindNull() { return push(SqlValue()); }
    Sql &bindValue(const SqlValue &v) { return push(v); }

    bool empty() const { return m_text.empty(); }
    const std::string &text() const { return m_text; }
    const std::vector<SqlValue> &values() const { return m_values; }

    // A text that identifies the statement and its values, for caches.
    std::string cacheKey() const
    {
        std::string key = m_text;
        for (const auto &v : m_values) {
            key += '\x1f';
            if (std::holds_alternative<int64_t>(v))
                key += "i" + std::to_string(std::get<int64_t>(v));
            else if (std::holds_alternative<double>(v))
                key += "d" + std::to_string(std::get<double>(v));
            else if (std::holds_alternative<std::string>(v))
                key += "s" + std::get<std::string>(v);
            else
                key += "n";
        }
        return key;
    }

    Statement prepare(Database &db) const
    {
        Statement st = db.prepare(m_text.c_str());
        int i = 1;
        for (const auto &v : m_values) {
            if (std::holds_alternative<int64_t>(v))
                st.bind(i, std::get<int64_t>(v));
            else if (std::holds_alternative<double>(v))
                st.bind(i, std::get<double>(v));
            else if (std::holds_alternative<std::string>(v))
                st.bind(i, std::get<std::string>(v));
            else
                st.bindNull(i);
            ++i;
        }
        return st;
    }

private:
    Sql &push(SqlValue v)
    {
        m_text += '?';
        m_values.push_back(std::move(v));
        return *this;
    }
    std::string m_text;
    std::vector<SqlValue> m_values;
};

// A JSON array text of the given texts, for binding a list to one `json_each(?)` placeholder.
std::string jsonTextList(const std::vector<std::string> &items);
std::string jsonIntList(const std::vector<int64_t> &items);

} // namespace qe
