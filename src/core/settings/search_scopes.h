// Which asset columns the library search looks in. Each column has its own per-library switch.
#pragma once

#include "core/settings/settings_store.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QProperty>

struct SearchScopeMeta {
    QString settingKey;
    QString column;
    QString label;
    QString description;

    // The 19 search columns in their fixed order; also the vocabulary of the smart-folder rule.
    static const QList<SearchScopeMeta> &all();
};

// Column to switch, every column of the table, in its order.
using SearchScopeMap = QList<QPair<QString, bool>>;

class SearchScopes : public QObject {
    Q_OBJECT
    Q_PROPERTY(SearchScopeMap state READ state NOTIFY stateChanged BINDABLE bindableState)
    Q_PROPERTY(QStringList enabledColumns READ enabledColumns NOTIFY stateChanged)

public:
    explicit SearchScopes(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    SearchScopeMap state() const { return m_state.value(); }
    QBindable<SearchScopeMap> bindableState() { return &m_state; }
    // Every column on again; the stored switches apply after the next `loadScopes`.
    void invalidate();

    QCoro::Task<void> loadScopes();
    // An unknown column fails before anything is stored.
    QCoro::Task<void> setScope(QString column, bool enabled);
    QCoro::Task<void> setAll(bool enabled);
    // Empty when every column is on (no restriction), ["none"] when none is.
    QStringList enabledColumns() const;

signals:
    void stateChanged();

private:
    static SearchScopeMap allOn();

    std::shared_ptr<SettingsStore> m_store;
    quint64 m_generation = 0;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SearchScopes, SearchScopeMap, m_state, allOn(), &SearchScopes::stateChanged)
};
