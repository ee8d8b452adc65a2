// The rules a row of the rule editor changes: the smart folder being edited, or the conditions of
// an automation rule being edited. The rows and their value inputs work through this alone.
#pragma once

#include "engine_types_smart_folders.h"

#include <QList>
#include <QString>

class SmartFolderRuleList {
public:
    virtual ~SmartFolderRuleList() = default;
    virtual QList<SmartFolderRule> editedRules() const = 0;
    virtual void replaceRule(int index, const SmartFolderRule &rule) = 0;
    virtual void removeRuleAt(int index) = 0;
    // A change the rows asked for that the rules refuse, in the user's words.
    virtual void refuse(const QString &message) = 0;
};

// The rows' edits of one rule; an unknown key or a place out of range changes nothing.
namespace SmartFolderRuleEdits {
void setField(SmartFolderRuleList &list, int index, const QString &fieldKey);
void setOperator(SmartFolderRuleList &list, int index, const QString &operatorKey);
void setValue(SmartFolderRuleList &list, int index, const QString &value);
void setOperatorAndValue(SmartFolderRuleList &list, int index, const QString &operatorKey, const QString &value);
} // namespace SmartFolderRuleEdits
