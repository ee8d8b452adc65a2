// What a rule row offers: the fields in menu order, the operators each field allows, the label
// of an operator for its field, the operator a row shows, and the rule a field change makes.
// Also the size and duration inputs' units and the sidebar's smart-folder tree.
#pragma once

#include "engine_types_smart_folders.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SmartFolderRules {

// The enumeration's own names ("rating", "extension_", "listAny", "and").
QString fieldKey(FieldType field);
QString operatorKey(Operator op);
std::optional<FieldType> fieldFromKey(const QString &key);
std::optional<Operator> operatorFromKey(const QString &key);

// "searchText" first, then the others in their enumeration order.
QList<FieldType> fieldMenu();
QList<Operator> allowedOperators(FieldType field);
// The key of the operator's label in the "smartFolderOperator" texts for this field.
QString operatorLabelKey(Operator op, FieldType field);
// The operator the menu shows: the rule's own when allowed, else `listNone` for `neq`, else the first.
Operator shownOperator(const SmartFolderRule &rule);
Operator defaultOperator(FieldType field);
// The rule after choosing `field`: the field's seed value and operator, the conjunction kept.
SmartFolderRule withField(const SmartFolderRule &rule, FieldType field);
// A new rule: tag, eq, empty value.
SmartFolderRule defaultRule(Conjunction conjunction);
// Whether the value input is shown (not for isEmpty and isNotEmpty).
bool showsValue(Operator op);

// ---- size and duration inputs

struct UnitValue {
    QString text;
    QString unit;
    bool operator==(const UnitValue &) const = default;
};
// Bytes as the input shows them (the largest unit the number is a whole multiple of, else one
// decimal in MB or KB); a value that does not read, or is 0 or less, is empty in "MB".
UnitValue decomposeBytes(const QString &value);
UnitValue decomposeSeconds(const QString &value);
// The factor of a unit code ("B", "KB", "MB", "GB", "sec", "min", "hr"); 0 for none.
double unitFactor(const QString &unit);
// The typed text in `unit` as whole base units; text that is no finite number, or a product
// beyond what a 64-bit integer holds, writes "0".
QString writeInUnit(const QString &text, const QString &unit);

// ---- the sidebar's tree of smart folders

struct TreeLine {
    SmartFolder folder;
    int depth = 0;
};
// Parent before children, siblings in list order; folders whose chain never reaches the top
// (missing parent, cycle) follow, flat, at depth 0.
QList<TreeLine> flattenSmartFolderTree(const QList<SmartFolder> &folders);

} // namespace SmartFolderRules
