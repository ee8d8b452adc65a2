// The signal connections an object made to the providers it follows, undone together when it
// follows others or goes away.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <initializer_list>

class ConnectionList {
public:
    ConnectionList() = default;
    ConnectionList(std::initializer_list<QMetaObject::Connection> connections) : m_connections(connections) {}

    ConnectionList &operator<<(const QMetaObject::Connection &connection)
    {
        m_connections << connection;
        return *this;
    }
    void append(const QMetaObject::Connection &connection) { m_connections.append(connection); }

    void disconnectAll()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
        m_connections.clear();
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
