// What the automations and extensions workspaces show besides their data: the search text of
// each, typed in their title bar, and what each has selected. Window state, kept while the user
// visits other workspaces and never stored.
#pragma once

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A copy of the notifier's five texts at one moment. Here a missing selection is nullopt, while
// the notifier holds an empty text for it. Two copies are equal when all five fields are.
struct AutomationWorkspacePresentation {
    QString automationQuery;
    QString extensionQuery;
    std::optional<QString> selectedAutomationId;
    std::optional<QString> selectedExtensionId;
    std::optional<QString> selectedCapabilityId;
    bool operator==(const AutomationWorkspacePresentation &) const = default;
};

// The selections are ids; an empty text means none is selected.
class AutomationWorkspacePresentationNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's workspace scope")
    Q_PROPERTY(QString automationQuery READ automationQuery NOTIFY automationQueryChanged BINDABLE bindableAutomationQuery)
    Q_PROPERTY(QString extensionQuery READ extensionQuery NOTIFY extensionQueryChanged BINDABLE bindableExtensionQuery)
    Q_PROPERTY(QString selectedAutomationId READ selectedAutomationId NOTIFY selectedAutomationIdChanged BINDABLE bindableSelectedAutomationId)
    Q_PROPERTY(QString selectedExtensionId READ selectedExtensionId NOTIFY selectedExtensionIdChanged BINDABLE bindableSelectedExtensionId)
    Q_PROPERTY(QString selectedCapabilityId READ selectedCapabilityId NOTIFY selectedCapabilityIdChanged BINDABLE bindableSelectedCapabilityId)

public:
    using QObject::QObject;

    // Reads through value(), so a property binding that calls state() depends on all five
    // properties and runs again when one of them changes.
    AutomationWorkspacePresentation state() const
    {
        // Turns the notifier's convention into the struct's: "" becomes nullopt and "a1" stays
        // "a1", so no optional returned here holds an empty id. The two queries are copied as they
        // are, empty or not.
        const auto some = [](const QString &id) { return id.isEmpty() ? std::nullopt : std::optional<QString>(id); };
        return {m_automationQuery.value(), m_extensionQuery.value(), some(m_selectedAutomationId.value()),
                some(m_selectedExtensionId.value()), some(m_selectedCapabilityId.value())};
    }
    QString automationQuery() const { return m_automationQuery.value(); }
    QString extensionQuery() const { return m_extensionQuery.value(); }
    QString selectedAutomationId() const { return m_selectedAutomationId.value(); }
    QString selectedExtensionId() const { return m_selectedExtensionId.value(); }
    QString selectedCapabilityId() const { return m_selectedCapabilityId.value(); }
    // A write through this handle sets the query alone. Clearing the selection along with it is
    // the work of setAutomationQuery.
    QBindable<QString> bindableAutomationQuery() { return &m_automationQuery; }
    QBindable<QString> bindableExtensionQuery() { return &m_extensionQuery; }
    QBindable<QString> bindableSelectedAutomationId() { return &m_selectedAutomationId; }
    QBindable<QString> bindableSelectedExtensionId() { return &m_selectedExtensionId; }
    QBindable<QString> bindableSelectedCapabilityId() { return &m_selectedCapabilityId; }

    // An empty id clears the selection.
    Q_INVOKABLE void selectAutomation(const QString &id) { m_selectedAutomationId = id; }
    // A new search closes the rule's inspector: the rule may no longer be listed.
    Q_INVOKABLE void setAutomationQuery(const QString &query)
    {
        // The group holds back bindings and change signals until it ends, so no watcher sees the
        // new query together with the old selection.
        Qt::beginPropertyUpdateGroup();
        m_automationQuery = query;
        m_selectedAutomationId = QString();
        // Each begin needs its end, or notifications stay held back. Properties given the value
        // they already had send no signal.
        Qt::endPropertyUpdateGroup();
    }
    Q_INVOKABLE void setExtensionQuery(const QString &query)
    {
        // Three properties change as one step: a capability is chosen within an extension, so it
        // is cleared with it and watchers get the final state of all three.
        Qt::beginPropertyUpdateGroup();
        m_extensionQuery = query;
        m_selectedExtensionId = QString();
        m_selectedCapabilityId = QString();
        Qt::endPropertyUpdateGroup();
    }
    // An identity keeps the chosen capability; none clears both.
    Q_INVOKABLE void selectExtension(const QString &identity)
    {
        // Grouped because an empty identity changes two properties, and a watcher must not see the
        // extension gone with its capability still chosen.
        Qt::beginPropertyUpdateGroup();
        m_selectedExtensionId = identity;
        // With "x" and capability "c" selected, selecting "y" leaves "c" in place; selecting ""
        // leaves both empty.
        if (identity.isEmpty())
            m_selectedCapabilityId = QString();
        Qt::endPropertyUpdateGroup();
    }
    // None keeps the capability chosen before.
    Q_INVOKABLE void selectCapability(const QString &capabilityId)
    {
        // An empty id is ignored here, unlike in selectAutomation. The capability is cleared
        // through selectExtension with an empty identity, or by a new extension query.
        if (!capabilityId.isEmpty())
            m_selectedCapabilityId = capabilityId;
    }

signals:
    // The bindable properties below emit these themselves, which is why the setters contain no
    // emit.
    void automationQueryChanged();
    void extensionQueryChanged();
    void selectedAutomationIdChanged();
    void selectedExtensionIdChanged();
    void selectedCapabilityIdChanged();

private:
    // Ties the stored text to its signal: assigning a different value emits it, assigning an equal
    // one does not. A plain assignment also removes a binding set on the property.
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_automationQuery,
                               &AutomationWorkspacePresentationNotifier::automationQueryChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_extensionQuery,
                               &AutomationWorkspacePresentationNotifier::extensionQueryChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_selectedAutomationId,
                               &AutomationWorkspacePresentationNotifier::selectedAutomationIdChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_selectedExtensionId,
                               &AutomationWorkspacePresentationNotifier::selectedExtensionIdChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AutomationWorkspacePresentationNotifier, QString, m_selectedCapabilityId,
                               &AutomationWorkspacePresentationNotifier::selectedCapabilityIdChanged)
};
