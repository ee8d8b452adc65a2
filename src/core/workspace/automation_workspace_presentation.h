// What the automations and extensions workspaces show besides their data: the search text of
// each, typed in their title bar. Window state, kept while the user visits other workspaces and
// never stored. The selections of those workspaces join it when they exist.
#pragma once

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct AutomationWorkspacePresentation {
    QString automationQuery;
    QString extensionQuery;
    bool operator==(const AutomationWorkspacePresentation &) const = default;
};

class AutomationWorkspacePresentationNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's workspace scope")
    Q_PROPERTY(QString automationQuery READ automationQuery NOTIFY automationQueryChanged BINDABLE bindableAutomationQuery)
    Q_PROPERTY(QString extensionQuery READ extensionQuery NOTIFY extensionQueryChanged BINDABLE bindableExtensionQuery)

public:
    using QObject::QObject;

    AutomationWorkspacePresentation state() const { return {m_automationQuery.value(), m_extensionQuery.value()}; }
    QString automationQuery() const { return m_automationQuery.value(); }
    QString extensionQuery() const { return m_extensionQuery.value(); }
    QBindable<QString> bindableAutomationQuery() { return &m_automationQuery; }
    QBindable<QString> bindableExtensionQuery() { return &m_extensionQuery; }

    Q_INVOKABLE void setAutomationQuery(const QString &query) { m_automationQuery = query; }
    Q_INVOKABLE void setExtensionQuery(const QString &query) { m_extensionQuery = query; }

signals:
    void automationQueryChanged();
    void extensionQueryChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_automationQuery,
                               &AutomationWorkspacePresentationNotifier::automationQueryChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_extensionQuery,
                               &AutomationWorkspacePresentationNotifier::extensionQueryChanged)
};
