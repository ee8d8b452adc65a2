// The rules behind the settings window's rows and reorderable lists, kept pure so they can be
// checked without a window.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether a setting row stays visible for the settings search: an empty query shows every row,
// otherwise the title or the description must contain it (both compared lower-cased).
bool settingRowMatches(const QString &query, const QString &title, const QString &description);

// Where a row dragged in a reorderable list lands. `rowCentres` are the rows' vertical centres as
// laid out before the drag, `from` the dragged row and `draggedCentre` its centre now. The answer
// is the drop gap counted before the dragged row is removed (so a row moved down reports one more
// than its final index), or `from` itself when the row lands where it was.
int reorderTargetIndex(const QList<qreal> &rowCentres, int from, qreal draggedCentre);

// One entry of a reorderable settings list: its id keys the row, label and icon (a Material
// icon name) are what the row shows.
struct ReorderableItem {
    Q_GADGET
    QML_VALUE_TYPE(reorderableItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QString id;
    QString label;
    QString icon;
    friend bool operator==(const ReorderableItem &, const ReorderableItem &) = default;
};

// The rules above for the kit's QML controls.
class SettingsControlRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;
    Q_INVOKABLE bool rowMatches(const QString &query, const QString &title, const QString &description) const
    {
        return settingRowMatches(query, title, description);
    }
    Q_INVOKABLE int reorderTarget(const QList<qreal> &rowCentres, int from, qreal draggedCentre) const
    {
        return reorderTargetIndex(rowCentres, from, draggedCentre);
    }
};
