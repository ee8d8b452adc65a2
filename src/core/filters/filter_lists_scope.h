// The open library's sidebar filter lists: the main filters with their counts and one filter per
// tag. Library data, a child of the LibraryScope: a switch builds a new one.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_filters.h"

#include <QObject>

class AppScope;
class FolderUnlockState;

class FilterListsScope : public QObject {
    Q_OBJECT

public:
    // The open library's filter lists.
    static FilterListsScope &of(const AppScope &scope);
    // The counts read again when folders are unlocked or locked.
    FilterListsScope(FolderUnlockState *unlockState, QObject *library);

    AsyncProvider<QList<FilterWithCount>> *mainFiltersProvider() const { return m_mainFilters; }
    AsyncProvider<QList<FilterWithCount>> *tagFiltersProvider() const { return m_tagFilters; }

private:
    AsyncProvider<QList<FilterWithCount>> *m_mainFilters = nullptr;
    AsyncProvider<QList<FilterWithCount>> *m_tagFilters = nullptr;
};
