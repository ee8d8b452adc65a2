// The smart-folder state that edits elsewhere touch: the refresh counter the match counts watch,
// and the smart folder whose results the grid shows.
#pragma once

#include "engine_types_smart_folders.h"

#include <QObject>
#include <QProperty>
#include <optional>

class SmartFolderRefreshTrigger : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    int state() const { return m_state.value(); }
    QBindable<int> bindableState() { return &m_state; }
    void trigger() { m_state = m_state.value() + 1; }
    // A library switch starts the counter again.
    void reset() { m_state = 0; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(SmartFolderRefreshTrigger, int, m_state, &SmartFolderRefreshTrigger::stateChanged)
};

class ActiveSmartFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY stateChanged)

public:
    using QObject::QObject;
    const std::optional<SmartFolder> &state() const { return m_state; }
    bool isActive() const { return m_state.has_value(); }
    void setState(std::optional<SmartFolder> folder)
    {
        const bool changed = m_state.has_value() != folder.has_value() || (folder && !(*folder == *m_state));
        m_state = std::move(folder);
        if (changed)
            emit stateChanged();
    }

signals:
    void stateChanged();

private:
    std::optional<SmartFolder> m_state;
};
