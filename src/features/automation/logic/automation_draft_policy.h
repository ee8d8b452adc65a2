// Whether a rule draft may be saved, and the actions it stores: both asked of the catalogue.
#pragma once

#include "engine_types_automations.h"

#include <QList>
#include <utility>

struct AutomationCatalogCalls;

// An action draft the catalogue cannot rebuild (a legacy action, a plug-in capability it no
// longer offers) that is stored again as it was.
bool automationDraftPreserved(const AutomationActionDraft &draft);

// A name that is not blank, at least one action, a trigger set without issues, every action that
// is not preserved valid, and every action compatible with the triggers, preserved ones excepted
// while the triggers are left as stored.
bool automationDraftCanSave(const AutomationCatalogCalls &calls, const QList<AutomationActionDraft> &actions,
                            bool triggersUnchanged, const QString &name, const QList<AutomationTriggerDraft> &triggers);

// One action per draft, in order: its own built action, else the catalogue's build. Fails
// (std::runtime_error) for a draft that does not build.
QList<RuleAction> buildPersistedActions(const AutomationCatalogCalls &calls, const QList<AutomationActionDraft> &actions);

// The list with the item at `from` moved to `to`; either out of range: the list unchanged.
template<class T>
QList<T> moveRuleEditorItem(QList<T> items, int from, int to)
{
    if (from < 0 || to < 0 || from >= items.size() || to >= items.size())
        return items;
    items.move(from, to);
    return items;
}
