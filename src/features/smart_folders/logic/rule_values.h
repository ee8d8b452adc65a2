// The two rule values that are JSON documents: a colour rule's list of colours with their
// tolerance, and a search-text rule's query with its search columns. Both are read leniently
// (hand-made and older values still work) and written compactly.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SmartFolderColorRuleEntry {
    QString hex;       // six upper-case hexadecimal digits, no "#"
    int tolerance = 0; // 0..100
    bool operator==(const SmartFolderColorRuleEntry &) const = default;
};

// The empty text for no entry (never "[]"); the entries as they are, in order.
QString encodeSmartFolderColorRuleValue(const QList<SmartFolderColorRuleEntry> &entries);
// Never fails: unreadable items are skipped, the first of two equal colours wins.
QList<SmartFolderColorRuleEntry> parseSmartFolderColorRuleValue(const QString &value);
// Trimmed, its first "#" removed, upper case; only six hexadecimal digits are a colour.
std::optional<QString> normalizeSmartFolderColorHex(const QString &text);

struct SmartFolderSearchRuleValue {
    QString query;
    QStringList scopes;

    static SmartFolderSearchRuleValue fromJson(const QString &value);
    QString encode() const;
    SmartFolderSearchRuleValue copyWith(std::optional<QString> query, std::optional<QStringList> scopes) const;
    bool operator==(const SmartFolderSearchRuleValue &) const = default;
};

// The 19 search columns in their table order.
QStringList allSmartFolderSearchScopes();
// The columns, in table order, that the scope map has on or does not name.
QStringList activeSmartFolderSearchScopes(const QHash<QString, bool> &scopeMap);
