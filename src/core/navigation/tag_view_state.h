// The tags page sidebar selection; navigation resets it to all tags.
#pragma once

#include <QObject>
#include <QString>

class TagViewStateNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY stateChanged)
    Q_PROPERTY(bool allTags READ isAllTags NOTIFY stateChanged)

public:
    using QObject::QObject;
    // Empty means the all-tags entry.
    const QString &selectedKey() const { return m_key; }
    bool isAllTags() const { return m_key.isEmpty(); }
    void select(const QString &key)
    {
        if (key == m_key)
            return;
        m_key = key;
        emit stateChanged();
    }
    void selectAll() { select(QString()); }

signals:
    void stateChanged();

private:
    QString m_key;
};
