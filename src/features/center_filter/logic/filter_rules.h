// What narrows the grid, as smart-folder rules: the main filter and the bar's chips. Every rule
// joins with "and"; the values of one field and mode are one rule with a list operator and a
// JSON array of names (never ids). Chips that give no rule are named, so the user is told.
#pragma once

#include "core/models/center_filter.h"
#include "engine_types_filters.h"
#include "engine_types_smart_folders.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace FilterRules {

QList<SmartFolderRule> convertFilterToRules(const AssetFilter &filter, const QHash<QString, QString> &folderNames,
                                            const QHash<QString, QString> &tagNames);

struct ChipRules {
    QList<SmartFolderRule> rules;
    QStringList leftOut; // the labels of the chips that gave no rule
};
ChipRules convertCenterFiltersToRules(const QList<ActiveCenterFilter> &chips, const QHash<QString, QString> &tagNames,
                                      const QHash<QString, QString> &folderNames);

// A calendar date of a local date-time, "yyyy-MM-dd".
QString calendarDate(const QDateTime &time);
// The shortest text that reads back as the same number, with ".0" for whole numbers.
QString realText(double value);

} // namespace FilterRules
