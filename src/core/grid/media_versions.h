// Per-asset change counters: a thumbnail or palette that watches a key reloads when it goes up.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class VersionCounter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const QHash<QString, int> &state() const { return m_counters; }
    Q_INVOKABLE int version(const QString &key) const { return m_counters.value(key, 0); }
    Q_INVOKABLE void trigger(const QString &key)
    {
        auto next = m_counters;
        next[key] = next.value(key, 0) + 1;
        m_counters = std::move(next);
        emit stateChanged(key);
    }

signals:
    void stateChanged(const QString &key);

private:
    QHash<QString, int> m_counters;
};
