// The one path by which what a write changed reaches what the window shows of the library: a
// settled change set (this window's writes, another window's, another process's) is applied in
// place to the grid, the selected asset (the details panel), the sidebar's counts and folder
// tree, the tag lists, the smart folder counts and the pictures; only "many" reloads.
#pragma once

#include "engine_types_events.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AppScope;

class ChangeSetApplier : public QObject {
    Q_OBJECT

public:
    explicit ChangeSetApplier(AppScope &scope, QObject *parent = nullptr);

    // Applies one settled change set; the records of changed assets shown are read once each.
    QCoro::Task<void> apply(LibraryChanges changes);
    // Whether a set is being applied (its records still being read).
    bool isApplying() const { return m_applying > 0; }
    // Merges `next` into `into`, as one burst's set.
    static void merge(LibraryChanges &into, const LibraryChanges &next);

signals:
    // After a set was applied, for views that follow what is not kept in the scope.
    void applied(const LibraryChanges &changes);

private:
    void applyMany();
    QCoro::Task<void> applyNow(LibraryChanges changes);
    AppScope &m_scope;
    int m_applying = 0;
};
