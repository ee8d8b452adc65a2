// The grid's multi-selection: the selected asset cards in the order they were selected, the
// anchor a Shift-click extends a range from, or one selected folder card. Cards, the keyboard,
// the rubber band and removals change it through GridSelectionNotifier; a library switch clears
// it, so no action can reach the previous library's assets through it.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One immutable selection. Two selections are equal when they hold the same ids in any order,
// the same anchor and the same folder.
class GridSelectionState {
public:
    GridSelectionState() = default;
    // Repeated ids are kept once, at their first place.
    GridSelectionState(const QStringList &ids, std::optional<QString> lastSelectedId,
                       std::optional<QString> selectedFolderId = std::nullopt);

    const QStringList &selectedIds() const { return m_ids; }
    bool contains(const QString &id) const { return m_index.contains(id); }
    qsizetype count() const { return m_ids.size(); }
    const std::optional<QString> &lastSelectedId() const { return m_anchor; }
    const std::optional<QString> &selectedFolderId() const { return m_folder; }
    // The anchor alone does not make a selection.
    bool isEmpty() const { return m_ids.isEmpty() && !m_folder; }
    // Equal and in the same order: whether a change is worth announcing.
    bool isSameAs(const GridSelectionState &other) const;

    bool operator==(const GridSelectionState &other) const;

private:
    QStringList m_ids;
    QSet<QString> m_index;
    std::optional<QString> m_anchor;
    std::optional<QString> m_folder;
};

// Agrees with ==: the number of ids, the anchor and the folder.
size_t qHash(const GridSelectionState &state, size_t seed = 0);

// The selection each operation leads to, without publishing it.
namespace GridSelection {
GridSelectionState select(const GridSelectionState &current, const QString &id, bool multi);
GridSelectionState selectRange(const GridSelectionState &current, const QString &id, const QStringList &orderedIds,
                               bool additive);
// Absent when none of the ids was selected.
std::optional<GridSelectionState> deselectIds(const GridSelectionState &current, const QStringList &ids);
// What a click on an asset card does: Shift extends from the anchor (adding to the selection with
// Control or Meta as well), Control or Meta alone toggles, a plain click selects the card alone.
GridSelectionState click(const GridSelectionState &current, const QString &id, const QStringList &orderedIds,
                         Qt::KeyboardModifiers modifiers);
} // namespace GridSelection

class GridSelectionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's grid selection is made by its scope")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectedIdsChanged)
    Q_PROPERTY(QString lastSelectedId READ lastSelectedId NOTIFY lastSelectedIdChanged)
    Q_PROPERTY(QString selectedFolderId READ selectedFolderId NOTIFY selectedFolderIdChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    using QObject::QObject;
    const GridSelectionState &state() const { return m_state; }
    int count() const { return int(m_state.count()); }
    QStringList selectedIds() const { return m_state.selectedIds(); }
    QString lastSelectedId() const { return m_state.lastSelectedId().value_or(QString()); }
    QString selectedFolderId() const { return m_state.selectedFolderId().value_or(QString()); }
    bool isEmpty() const { return m_state.isEmpty(); }
    Q_INVOKABLE bool isSelected(const QString &assetId) const { return m_state.contains(assetId); }

    Q_INVOKABLE void select(const QString &assetId, bool multi = false);
    Q_INVOKABLE void selectRange(const QString &assetId, const QStringList &orderedIds, bool additive);
    Q_INVOKABLE void selectAll(const QStringList &ids);
    void selectMultiple(const QSet<QString> &ids);
    Q_INVOKABLE void selectMultiple(const QStringList &ids);
    Q_INVOKABLE void selectFolder(const QString &folderId);
    Q_INVOKABLE void deselectIds(const QStringList &ids);
    Q_INVOKABLE void deselectAll();
    // A click or tap on an asset card, with the grid's asset ids in display order.
    Q_INVOKABLE void click(const QString &assetId, const QStringList &orderedIds, Qt::KeyboardModifiers modifiers);

signals:
    // The selection was replaced (C++ followers of the whole selection); each property below
    // also tells its own change.
    void stateChanged();
    void countChanged();
    void selectedIdsChanged();
    void lastSelectedIdChanged();
    void selectedFolderIdChanged();
    void isEmptyChanged();

private:
    void publish(GridSelectionState next);
    GridSelectionState m_state;
};
