// The active chips of the center filter bar, in order.
#pragma once

#include "core/models/center_filter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class CenterFiltersNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    using QObject::QObject;

    const QList<ActiveCenterFilter> &state() const { return m_state; }
    int count() const { return int(m_state.size()); }
    // Dialogs may publish a filtered copy of the list directly.
    void setState(QList<ActiveCenterFilter> chips);

    // A chip of a single-instance kind replaces the chip of its kind and moves to the end.
    void addFilter(const ActiveCenterFilter &chip);
    Q_INVOKABLE void removeFilter(const QString &id);
    Q_INVOKABLE void clear() { setState({}); }

    static bool isSingleInstanceKind(const QString &type);

signals:
    void stateChanged();

private:
    QList<ActiveCenterFilter> m_state;
};
