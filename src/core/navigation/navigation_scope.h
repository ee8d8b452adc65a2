// Where the window is: the filter and the search over it, the history behind Back and Forward,
// the highlighted folder, the center panel's chips, the tags page selection. Window state, a
// child of the AppScope; a library switch returns all of it to its start.
#pragma once

#include "engine_types_filters.h"

#include <QLocale>
#include <QObject>
#include <optional>

class AppScope;
class CenterFiltersNotifier;
class CurrentFilterNotifier;
class FilterHistory;
class FolderSelection;
class SearchFocusNode;
class SearchQuery;
class TagSelectionNotifier;
class TagViewStateNotifier;

class NavigationScope : public QObject {
    Q_OBJECT

public:
    static NavigationScope &of(const AppScope &scope);
    // Made by the AppScope, which owns it.
    explicit NavigationScope(AppScope &scope);

    FilterHistory *filterHistoryProvider() const { return m_history; }
    CurrentFilterNotifier *filterProvider() const { return m_filter; }
    SearchQuery *searchQueryProvider() const { return m_search; }
    FolderSelection *folderSelectionProvider() const { return m_folderSelection; }
    CenterFiltersNotifier *centerFiltersProvider() const { return m_centerFilters; }
    TagViewStateNotifier *tagViewStateProvider() const { return m_tagView; }
    // Not tied to the library: a switch leaves it as it is.
    TagSelectionNotifier *tagSelectionProvider() const { return m_tagSelection; }
    SearchFocusNode *searchFocusNodeProvider() const { return m_searchFocus; }

    // The label of a filter in the view's language; nothing for filters without one.
    std::optional<QString> localizedLabel(const AssetFilter &filter, const QLocale &locale) const;

private:
    void resetForLibrarySwitch();

    AppScope &m_scope;
    FilterHistory *m_history = nullptr;
    SearchQuery *m_search = nullptr;
    FolderSelection *m_folderSelection = nullptr;
    TagViewStateNotifier *m_tagView = nullptr;
    TagSelectionNotifier *m_tagSelection = nullptr;
    CurrentFilterNotifier *m_filter = nullptr;
    CenterFiltersNotifier *m_centerFilters = nullptr;
    SearchFocusNode *m_searchFocus = nullptr;
};
