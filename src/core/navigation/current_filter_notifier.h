// The grid filter, the search text over it and the folder highlighted through navigation.
#pragma once

#include "core/models/navigation_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QProperty>
#include <QTimer>
#include <optional>

class AppScope;
class FilterHistory;

// The free-text search on top of the filter; empty means no search (it is never an empty text).
class SearchQuery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)
    Q_PROPERTY(bool active READ isActive NOTIFY stateChanged)

public:
    using QObject::QObject;
    QString state() const { return m_state.value(); }
    std::optional<QString> query() const { return isActive() ? std::optional<QString>(m_state.value()) : std::nullopt; }
    bool isActive() const { return !m_state.value().isEmpty(); }
    void setState(const QString &query) { m_state = query.isEmpty() ? QString() : query; }
    void clear() { setState(QString()); }
    QBindable<QString> bindableState() { return &m_state; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(SearchQuery, QString, m_state, &SearchQuery::stateChanged)
};

struct FolderSelectionState {
    std::optional<QString> selectedFolderId;
    bool isPending = false;

    FolderSelectionState withSelectedFolderId(std::optional<QString> v) const { auto c = *this; c.selectedFolderId = std::move(v); return c; }
    FolderSelectionState withIsPending(bool v) const { auto c = *this; c.isPending = v; return c; }
    bool operator==(const FolderSelectionState &) const = default;
};

class FolderSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(QString selectedFolderId READ selectedFolderIdText NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ isPending NOTIFY stateChanged)

public:
    explicit FolderSelection(QObject *parent = nullptr);

    const FolderSelectionState &state() const { return m_state; }
    QString selectedFolderIdText() const { return m_state.selectedFolderId.value_or(QString()); }
    bool isPending() const { return m_state.isPending; }

    // Clears the highlighted folder. It never touches the history: the entry shown stays the
    // entry the history points at.
    void selectFolder();
    void clearSelection() { selectFolder(); }
    void selectFolderFromNavigation(const QString &folderId);
    void reset();

signals:
    void stateChanged();

private:
    void setState(FolderSelectionState state);

    FolderSelectionState m_state;
    QTimer m_pendingTimer;
};

// The one entry point that changes the grid filter. Its state always equals the filter of the
// history's current entry whenever that entry is a filter entry.
class CurrentFilterNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(AssetFilter state READ state NOTIFY stateChanged BINDABLE bindableState)

public:
    // Follows the moves made straight on `history`, its own domain's.
    CurrentFilterNotifier(AppScope &scope, FilterHistory *history, QObject *parent = nullptr);

    AssetFilter state() const { return m_state.value(); }
    QBindable<AssetFilter> bindableState() { return &m_state; }

    void setFilter(const AssetFilter &filter);
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void showRecentlyUsed();
    Q_INVOKABLE void showHighlyRated();
    Q_INVOKABLE void showFavorites();
    Q_INVOKABLE void showTrash();
    Q_INVOKABLE void showRandom();
    Q_INVOKABLE void showUntagged();
    Q_INVOKABLE void showUncategorized();
    Q_INVOKABLE void showAllTags();
    Q_INVOKABLE void filterByFolder(const QString &folderId);
    Q_INVOKABLE void filterByTag(const QString &tagId);
    Q_INVOKABLE void filterByFileType(const QString &fileTypeKey);
    Q_INVOKABLE void showTagGroup(const QString &groupId, const QString &groupName);
    Q_INVOKABLE void search(const QString &query);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void returnToGrid();

    // Back to the initial filter (the library switch).
    void reset();

signals:
    void stateChanged();
    // A new filter is about to apply: what was chosen under the previous one (the grid's
    // selection) lets go first. The grid, above navigation, listens.
    void filterReplacing();

private:
    void applyLanded(const NavigationState &entry);
    void followHistory();

    AppScope &m_scope;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(CurrentFilterNotifier, AssetFilter, m_state, AssetFilter::all(),
                                         &CurrentFilterNotifier::stateChanged)
};
