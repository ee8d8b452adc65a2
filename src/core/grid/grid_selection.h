// The grid's multi-selection of asset ids.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class GridSelectionNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    using QObject::QObject;
    const QSet<QString> &state() const { return m_selected; }
    int count() const { return int(m_selected.size()); }
    void setSelection(QSet<QString> ids);
    void deselectAll() { setSelection({}); }

signals:
    void stateChanged();

private:
    QSet<QString> m_selected;
};
