// The picker inputs of a rule: tag and folder rules store names, the pickers work on ids; a
// reaction rule stores reactions and its operator follows the picker's condition.
#pragma once

#include "engine_types_smart_folders.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace SmartFolderPickers {

// The entries the chips show: a JSON array of texts, or the whole value as one entry.
QStringList chipEntries(const QString &value);
// The entries the picker is seeded with: nothing for an empty value or an unreadable array
// (the texts before a non-text element are kept).
QStringList pickerEntries(const QString &value);
// A JSON array of the texts, or the empty text for none.
QString namesValue(const QStringList &names);

struct NamedItem {
    QString id;
    QString name;
};
// Tag entries to ids: by id, or by name ignoring case; an unknown entry goes on as it is.
QStringList tagIdsFor(const QStringList &entries, const QList<NamedItem> &tags);
// Folder entries to ids (`folders` in depth-first order): by exact name, else a root's id.
QStringList folderIdsFor(const QStringList &entries, const QList<NamedItem> &folders, const QStringList &rootIds);
// Picked ids back to names (any, all, excluded in that order, each once; unknown ids dropped).
QStringList namesFor(const QStringList &ids, const QList<NamedItem> &items);

struct PickerLists {
    QStringList any, all, exclude;
};
// Where a rule's ids go in the picker: listAll to all, listNone and neq to exclude, else any.
PickerLists seedLists(Operator op, const QStringList &ids);
// The operator a picker's answer writes: only excluded gives listNone, only all listAll, only
// any listAny (an eq rule stays eq); a mix of included and excluded is refused (nothing).
std::optional<Operator> operatorForPick(Operator current, const PickerLists &picked);

// Reaction rules.
QStringList reactionEntries(const QString &value);
QString reactionCondition(Operator op);
Operator operatorForReactionCondition(const QString &condition, Operator current);

} // namespace SmartFolderPickers
