// Small pieces of the asset grid that other views read: whether folder views take in their
// sub-folders and the one way to open a folder in the grid. (The card being renamed in place is
// the window's hover state: AssetHoverScope::assetRenameIdProvider.)
#pragma once

#include "core/folders/folder_with_count.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <functional>

class AppScope;

// Folder views take the folder's sub-folders in while this is on. Off at start; it outlives a
// library switch like the rest of the window's view settings.
class IncludeSubfolders : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    bool state() const { return m_state.value(); }
    void setState(bool on) { m_state = on; }
    QBindable<bool> bindableState() { return &m_state; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(IncludeSubfolders, bool, m_state, &IncludeSubfolders::stateChanged)
};

// The grid's shared pieces of one window, made on first use.
class GridSharedScope : public QObject {
    Q_OBJECT

public:
    static GridSharedScope &of(AppScope &scope);
    explicit GridSharedScope(AppScope &scope);

    IncludeSubfolders *includeSubfoldersProvider() const { return m_includeSubfolders; }

private:
    IncludeSubfolders *m_includeSubfolders = nullptr;
};

namespace FolderNavigationHelper {

// Asks for a locked folder's password and unlocks it for the session; answers whether it is
// open now. The view that owns the grid supplies it (the rules show no dialog of their own).
using UnlockStep = std::function<QCoro::Task<bool>(const FolderWithCount &folder)>;

// Shows a folder of the sidebar's tree in the grid: clears the active smart folder and filters
// by the folder (which also clears the search, the grid selection and the highlighted folder).
// An id the tree does not hold (or a tree still loading) does nothing. A locked folder that this
// session has not unlocked first goes through `unlock`, unless `skipDialog` (a folder card opens
// it as it is, to its locked screen); without `unlock`, a refused or dismissed unlock, or the
// scope going away meanwhile, the grid stays as it was. Answers whether the folder is now shown.
QCoro::Task<bool> navigateToFolder(AppScope &scope, QString folderId, bool skipDialog = false, UnlockStep unlock = {});

} // namespace FolderNavigationHelper
