// The sidebar's folders section as rows: its header, the tree's loading, error and empty rows,
// the search field and lifecycle chips, and one row per folder the tree shows. It keeps the
// folders last shown and what a rebuild would otherwise walk every folder for: the forest laid
// out for flattening, each folder's row as first made from it, and the folders' total.
#pragma once

#include "core/providers/async_value.h"
#include "core/settings/library_panel_settings.h"
#include "engine_types_filters.h"
#include "library_panel_rows.h"
#include "logic/folder_tree_logic.h"

#include <QSet>
#include <optional>

class AppLocalizations;

class FolderSectionRows {
public:
    struct Inputs {
        const AsyncValue<QList<FolderWithCount>> &forest;
        const LibraryPanelSettingsState &settings;
        const FolderTree::State &tree;
        // The section is open.
        bool expanded = true;
        const AssetFilter &current;
        bool tagGroupView = false;
        QSet<QString> unlockedIds;
        const AppLocalizations &texts;
    };
    // Appends the section's rows; true when they show the tree (it has folders and is open).
    bool append(QList<LibraryPanelRow> &rows, const Inputs &in);
    // A switch, a lock or an unlock: no folder shows from before it until the list is read again.
    void dropShown() { m_shown.reset(); }

private:
    // A reload of the same library keeps these rows (and the scroll) until the new list arrives.
    std::optional<QList<FolderWithCount>> m_shown;
    FolderTree::PreparedForest m_prepared;
    QList<std::optional<LibraryPanelRow>> m_folderRows;
    PerForest<int> m_total;
};
