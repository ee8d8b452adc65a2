// The kinds of the center filter bar: the fixed catalogue, the custom-field kinds a tag group's
// schema declares, which filter type each kind makes, and the pinned kinds as a plain list
// (reading, toggling and reordering it).
#pragma once

#include "core/models/center_filter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

struct FilterDefinition {
    QString key;  // the kind id: "Tags", or "custom_" and a field id
    QString name; // the label, in the user's language
    QString icon; // a Material icon name
    QString type; // "system", or a custom field's type text
    std::optional<QStringList> options; // a select field's options

    bool operator==(const FilterDefinition &) const = default;
};

namespace FilterKinds {

// The fourteen fixed kinds in catalogue order. Without texts the labels are empty, except
// "Favorite", "Types" and "Dimensions", which read the same in every language.
QList<FilterDefinition> fixedDefinitions(const AppLocalizations *texts);

// The custom-field kinds of a schema text, in schema order; a later element with an id already
// seen replaces that definition in its place. `error` receives why the reading stopped (invalid
// JSON, a name or type that is not a text); what was read before stays.
QList<FilterDefinition> customFieldDefinitions(const QString &schemaJson, const AppLocalizations *texts,
                                               QString *error = nullptr);

// The whole catalogue: the fixed kinds, then the custom ones of `schemaJson` (none when absent).
QList<FilterDefinition> catalogue(const AppLocalizations *texts, const std::optional<QString> &schemaJson);
const FilterDefinition *find(const QList<FilterDefinition> &catalogue, const QString &key);

// The type of the filters a kind makes: "tag" for "Tags", "type" for "Types", the lower-case id
// for the other six quick and set kinds, the id itself for every other kind.
QString filterTypeOf(const QString &kindId);
// A kind button is active while a filter of its type is among the chips.
bool isActive(const QString &kindId, const QList<ActiveCenterFilter> &chips);

// ---- pinned kinds
QStringList defaultPinned();
// The stored text split at every "," (nothing trimmed); the default when absent or empty.
QStringList parsePinned(const std::optional<QString> &stored);
QString storedPinned(const QStringList &pinned);
// Removes the first occurrence of the id, or appends it.
QStringList togglePinned(QStringList pinned, const QString &id);
// With the reorderable list's convention: `newIndex` counts positions before the moved item is
// taken out. Indexes out of range leave the list as it is.
QStringList reorderPinned(QStringList pinned, int oldIndex, int newIndex);
// The pinning menu's search: the lower-case label (the id without a definition) contains the
// lower-case text; an empty text matches everything.
bool matchesPinSearch(const QList<FilterDefinition> &catalogue, const QString &kindId, const QString &search);

} // namespace FilterKinds
