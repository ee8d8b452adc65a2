// The presentation's source for its title bar: what the navigation history shows under the
// viewer (a tag group, a page, or the grid's filter), named in the user's language.
#pragma once

#include "core/folders/folder_with_count.h"
#include "core/models/navigation_state.h"
#include "engine_types_filters.h"

#include <QList>
#include <QString>

class AppLocalizations;

// `entries` and `current` are the history's; `gridFilter` is the grid's filter (All when it has
// none). `tags` and `folders` are absent while they load or after they failed.
QString presentationSourceLabel(const QList<NavigationState> &entries, int current, const AssetFilter &gridFilter,
                                const QList<FilterWithCount> *tags, const QList<FolderWithCount> *folders,
                                const AppLocalizations &texts);
