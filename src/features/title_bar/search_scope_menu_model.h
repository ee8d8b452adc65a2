// The rows of the search scope menu: the 19 search columns in their fixed order, each with its
// icon, its label in the window's language and whether the search looks in it; a column with
// no stored switch counts as on. Tapping a row or the header switches through SearchScopes.
#pragma once

#include "core/utils/connection_list.h"
#include "core/models/list_model.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class SearchScopes;

struct SearchScopeRow {
    QString column;
    QString label;
    QString icon; // a Material icon name with its style, as "folder_outlined"
    bool on = true;

    bool operator==(const SearchScopeRow &) const = default;
};

class SearchScopeMenuModel : public ListModel<SearchScopeRow>, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // Every column on: the header offers "Unselect all".
    Q_PROPERTY(bool allOn READ allOn NOTIFY allOnChanged)

public:
    explicit SearchScopeMenuModel(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language);
    bool allOn() const { return m_allOn; }

    // The row's column switched to the opposite of its state.
    Q_INVOKABLE void toggle(const QString &column);
    Q_INVOKABLE void setAll(bool on);

    // The icon of a column's row: the file-like columns have their own, every other one the
    // search glyph.
    static QString iconForColumn(const QString &column);

signals:
    void scopeChanged();
    void languageChanged();
    void allOnChanged();

private:
    void attach();
    void rebuildRows();
    SearchScopes *scopes() const;

    QPointer<AppScope> m_scope;
    bool m_complete = false;
    QString m_language = QStringLiteral("en");
    bool m_allOn = true;
    ConnectionList m_connections;
};
