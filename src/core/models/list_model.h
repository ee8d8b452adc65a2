// The one shape of every list a view shows: a QAbstractListModel with named roles, and
// `loading` / `error` beside the rows so a view shows a spinner or an inline error with Retry
// without reading a second object. docs/architecture.md ("Application state") shows the asset
// grid built on it.
#pragma once

#include "core/providers/provider.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QPointer>
#include <functional>

class ListModelBase : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    bool loading() const { return m_loading; }
    // The message of the failed load; empty while loading or once rows arrived.
    QString error() const { return m_error; }

signals:
    void countChanged();
    void loadingChanged();
    void errorChanged();

protected:
    void setLoading(bool loading);
    void setError(const QString &error);
    // Call after every change of the row count.
    void rowsSettled();

private:
    bool m_loading = false;
    QString m_error;
    int m_lastCount = 0;
};

// Rows of `T`, each with a stable key. Roles are declared once as name and reader; a model
// either follows an AsyncProvider<QList<T>> (loading, error and rows come from its state) or is
// fed rows and deltas by its owner.
template<class T>
class ListModel : public ListModelBase {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const T &)> read;
    };
    using Key = std::function<QString(const T &)>;

    ListModel(QList<Role> roles, Key key, QObject *parent = nullptr)
        : ListModelBase(parent), m_roles(std::move(roles)), m_key(std::move(key))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int column = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= m_items.size() || column < 0 || column >= m_roles.size())
            return {};
        return m_roles.at(column).read(m_items.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + i, m_roles.at(i).name);
        return names;
    }

    const QList<T> &items() const { return m_items; }
    int indexOf(const QString &key) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_key(m_items.at(i)) == key)
                return i;
        return -1;
    }

    // Replaces every row. Rows keep their place when the keys are the same in the same order
    // (a view keeps its scroll position and delegates); otherwise the model resets.
    void setItems(QList<T> items)
    {
        bool sameKeys = items.size() == m_items.size();
        for (int i = 0; sameKeys && i < items.size(); ++i)
            sameKeys = m_key(items.at(i)) == m_key(m_items.at(i));
        if (sameKeys) {
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i) == m_items.at(i))
                    continue;
                m_items[i] = items.at(i);
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginResetModel();
            m_items = std::move(items);
            endResetModel();
        }
        rowsSettled();
    }

    // Goes to `next` by removing, inserting and changing rows in place, never by a reset, so the
    // rows that stay keep their delegates (a focused field, the scroll position). Neighbouring
    // removals and insertions go as one range each, and only a row that changed place costs a
    // search: a keystroke that filters thousands of rows stays linear.
    void updateInPlace(const QList<T> &next)
    {
        QSet<QString> wanted;
        wanted.reserve(next.size());
        for (const T &row : next)
            wanted.insert(m_key(row));
        for (qsizetype last = m_items.size() - 1; last >= 0;) {
            if (wanted.contains(m_key(m_items.at(last)))) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !wanted.contains(m_key(m_items.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_items.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
        QSet<QString> present;
        present.reserve(m_items.size());
        for (const T &row : m_items)
            present.insert(m_key(row));
        for (qsizetype j = 0; j < next.size();) {
            const QString key = m_key(next.at(j));
            if (j < m_items.size() && m_key(m_items.at(j)) == key) {
                if (!(m_items.at(j) == next.at(j))) {
                    m_items[j] = next.at(j);
                    emit dataChanged(index(int(j)), index(int(j)));
                }
                ++j;
                continue;
            }
            if (present.contains(key)) {
                // A row that moved goes out and comes back in its new place.
                const int from = indexOf(key);
                beginRemoveRows({}, from, from);
                m_items.removeAt(from);
                endRemoveRows();
                beginInsertRows({}, int(j), int(j));
                m_items.insert(j, next.at(j));
                endInsertRows();
                ++j;
                continue;
            }
            qsizetype end = j + 1;
            while (end < next.size() && !present.contains(m_key(next.at(end))))
                ++end;
            beginInsertRows({}, int(j), int(end - 1));
            for (qsizetype k = j; k < end; ++k) {
                m_items.insert(k, next.at(k));
                present.insert(m_key(next.at(k)));
            }
            endInsertRows();
            j = end;
        }
        rowsSettled();
    }

    // A delta: the row with the same key changes in place, a new one goes at `position` (the
    // end when it is out of range).
    void upsert(const T &item, int position = -1)
    {
        const int at = indexOf(m_key(item));
        if (at >= 0) {
            if (m_items.at(at) == item)
                return;
            m_items[at] = item;
            emit dataChanged(index(at), index(at));
            return;
        }
        const int row = position < 0 || position > m_items.size() ? int(m_items.size()) : position;
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        endInsertRows();
        rowsSettled();
    }

    // A delta: the row with `key` goes; an unknown key changes nothing.
    void remove(const QString &key)
    {
        const int at = indexOf(key);
        if (at < 0)
            return;
        beginRemoveRows({}, at, at);
        m_items.removeAt(at);
        endRemoveRows();
        rowsSettled();
    }

    // The provider the model follows; null when its owner feeds it (or before the first follow).
    AsyncProvider<QList<T>> *source() const { return m_source; }

    // Loading, error and rows follow `source` from now on; it is read at once. A failed load
    // keeps the rows shown before it.
    void follow(AsyncProvider<QList<T>> *source)
    {
        if (m_source)
            QObject::disconnect(m_source, nullptr, this, nullptr);
        m_source = source;
        if (!source)
            return;
        QObject::connect(source, &AsyncProviderBase::stateChanged, this, [this] { apply(); });
        source->read();
        apply();
    }

private:
    void apply()
    {
        if (!m_source)
            return;
        const AsyncValue<QList<T>> &state = m_source->peek();
        if (state.hasValue())
            setItems(state.value());
        setError(state.hasError() ? state.errorMessage() : QString());
        setLoading(state.isLoading());
    }

    QList<Role> m_roles;
    Key m_key;
    QList<T> m_items;
    QPointer<AsyncProvider<QList<T>>> m_source;
};
