// The smart folder editor's face for QML: the window's editor state and the conversions its
// value inputs need (names and ids for the pickers, colour and search values, units, dates).
#pragma once

#include "core/utils/property_notifier.h"
#include "smart_folder_hud.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class SmartFolderEditor : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(SmartFolderHud *hud READ hud NOTIFY hudChanged)

public:
    explicit SmartFolderEditor(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    SmartFolderHud *hud() const;
    // The rules the rows change; none: the window's smart folder editor.
    void setRuleList(SmartFolderRuleList *list) { m_list = list; }
    SmartFolderRuleList *ruleList() const;

    void classBegin() override {}
    void componentComplete() override;

    // The rows' edits of one rule.
    Q_INVOKABLE void setRuleField(int index, const QString &fieldKey);
    Q_INVOKABLE void setRuleOperator(int index, const QString &operatorKey);
    Q_INVOKABLE void setRuleValue(int index, const QString &value);
    Q_INVOKABLE void removeRule(int index);
    // Field menu: [{key, label}] in menu order.
    Q_INVOKABLE QVariantList fieldMenu() const;
    // Tag and folder inputs.
    Q_INVOKABLE QStringList chipEntries(const QString &value) const;
    Q_INVOKABLE QVariantMap tagSeed(const QString &value, const QString &operatorKey) const;
    Q_INVOKABLE QVariantMap folderSeed(const QString &value, const QString &operatorKey) const;
    // Writes the picker's answer into the rule; a mix of included and excluded items is refused
    // with a message and writes nothing.
    Q_INVOKABLE bool applyTagPick(int index, const QStringList &any, const QStringList &all, const QStringList &excluded);
    Q_INVOKABLE bool applyFolderPick(int index, const QStringList &any, const QStringList &all, const QStringList &excluded);
    Q_INVOKABLE QString withoutEntry(const QString &value, const QString &entry) const;
    // Reactions.
    Q_INVOKABLE QStringList reactionEntries(const QString &value) const;
    Q_INVOKABLE QString reactionCondition(const QString &operatorKey) const;
    Q_INVOKABLE void applyReactionPick(int index, const QStringList &reactions, const QString &condition);
    // Colours: [{hex, tolerance}].
    Q_INVOKABLE QVariantList colorEntries(const QString &value) const;
    // The picker's colours, each {hex, tolerance}, in its order; the operator stays.
    Q_INVOKABLE void applyColorSelections(int index, const QVariantList &selections);
    Q_INVOKABLE QString withoutColor(const QString &value, const QString &hex) const;
    // Search: {query, scopes}; the scope catalogue in table order.
    Q_INVOKABLE QVariantMap searchValue(const QString &value) const;
    Q_INVOKABLE QString searchText(const QString &query, const QStringList &scopes) const;
    Q_INVOKABLE QStringList allSearchScopes() const;
    // Size and duration: [text, unit]; the written value of a text in a unit.
    Q_INVOKABLE QStringList decompose(const QString &value, bool size) const;
    Q_INVOKABLE QString writeInUnit(const QString &text, const QString &unit) const;
    // Dates: the local day a value names ("yyyy-MM-dd", today when it does not read) and the
    // value of a picked day (its local midnight in milliseconds).
    Q_INVOKABLE QDate dayOf(const QString &value) const;
    Q_INVOKABLE QString dayValue(const QDate &day) const;
    Q_INVOKABLE QStringList extensionSuggestions(const QString &typed) const;
    // The icon and colour picker over the window; a chosen icon and a chosen colour go to the editor.
    Q_INVOKABLE void chooseIcon();

signals:
    void hudChanged();
    void scopeChanged();

private:
    QPointer<AppScope> m_scope;
    SmartFolderRuleList *m_list = nullptr;
    bool m_completed = false;
    PropertyNotifier m_notifier;
};
