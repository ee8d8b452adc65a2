/*
 * Builds the flow graph from a rule draft without keeping any state between calls.
 * projectQuontaFlowGraph() lays out the trigger nodes in a column, then the condition node, then
 * the actions in a row, and finally links them by node id. Each action first goes through
 * flowActionPresentation(), which settles its texts, icon and availability from the plug-in
 * record, the catalogue descriptor or the bare key. Ids carry the weight: positions are looked up
 * by them and connections name their ends with them, so both places that spell an id must agree.
 */
#include "flow_graph_projection.h"

#include "features/automation/logic/automation_labels.h"
#include "features/automation/logic/automation_rule_draft_controller.h"
#include "features/automation/logic/automation_rule_summary.h"
#include "localization/app_localizations.h"

namespace {

QString text(const AppLocalizations &texts, const QString &key, const QHash<QString, QString> &args = {})
{
    return texts.select(QStringLiteral("automationEditorLabel"), key, args);
}

// Material's light-blue and orange accents (A200) for the trigger and condition nodes.
const QColor kTriggerAccent(0x40, 0xC4, 0xFF);
const QColor kConditionAccent(0xFF, 0xAB, 0x40);

} // namespace

QColor flowActionAccent(const QString &presentationId, const QColor &primary) { return capabilityAccent(presentationId, primary); }

// Three cases run through these fields: a built-in action has no identity, a known plug-in has an
// identity and a record, and an unknown one has an identity alone. A draft without an action
// counts as having no identity.
FlowActionPresentation flowActionPresentation(const AppLocalizations &texts, const AutomationActionDraft &draft,
                                              const std::optional<AutomationActionDescriptor> &descriptor,
                                              const QHash<QString, LocalPlugin> &plugins)
{
    const std::optional<QString> identity = draft.action ? actionPluginIdentity(*draft.action) : std::nullopt;
    // Points into `plugins` itself, so it holds only while that map is alive and unchanged, which
    // the const reference keeps true within this function.
    const LocalPlugin *record = identity && plugins.contains(*identity) ? &*plugins.constFind(*identity) : nullptr;
    const QString label = automation::actionCatalogLabel(texts, draft.actionKey);
    FlowActionPresentation p;
    // Also picks the node's accent, so a plug-in's colour follows its exact capability and a
    // built-in's follows its action key.
    p.id = identity.value_or(draft.actionKey);
    p.title = record ? record->displayName : label;
    p.description = record ? record->description : text(texts, QStringLiteral("builtIn"), {{QStringLiteral("title"), label}});
    p.provider = record ? record->publisherDisplayName
                        : identity ? QStringLiteral("Extension") : text(texts, QStringLiteral("core"));
    p.category = descriptor ? descriptor->category : QStringLiteral("extensions");
    // The installed record outranks the catalogue, and with neither the risk is "unknown".
    p.risk = record ? record->risk : descriptor ? descriptor->risk : QStringLiteral("unknown");
    // A built-in needs only `supported`. A plug-in also needs a record that is enabled and waits
    // for no approval, so an enabled record with approvalRequired set still gives false, as does a
    // missing record.
    p.available = draft.supported && (!identity || (record && record->enabled() && !record->approvalRequired));
    const automation::CatalogIcon icon = descriptor ? automation::catalogIcon(descriptor->icon) : automation::CatalogIcon{QStringLiteral("extension")};
    p.icon = icon.name;
    p.iconOutlined = icon.outlined;
    return p;
}

FlowGraph projectQuontaFlowGraph(const AppLocalizations &texts, const FlowProjectionInput &in)
{
    FlowGraph g;
    const QString &k = in.flowKey;
    // The fallback counts only for an id that has no stored place, such as a newly added node.
    const auto placed = [&](const QString &id, QPointF fallback) { return in.positions.value(id, fallback); };
    // An empty selection equals no value, so with nothing selected no node is marked. Kind and
    // index must both match.
    const auto selected = [&](FlowSelectionKind kind, int index) { return in.selection == FlowSelection{kind, index}; };
    const QString selector = k + QStringLiteral(":selector");

    for (qsizetype i = 0; i < in.triggers.size(); ++i) {
        const AutomationTriggerDraft &d = in.triggers.at(i);
        const std::optional<AutomationTriggerDescriptor> descriptor = in.catalog ? in.catalog->triggerByKey(d.triggerKey) : std::nullopt;
        FlowNode n;
        // Built on the draft's own id rather than its index, so removing one trigger leaves the
        // places of the others alone.
        n.id = k + QStringLiteral(":trigger:") + d.draftId;
        // Default places step down by 190: the third trigger starts at y 470. With a height of 132
        // that leaves a gap of 58 between neighbours.
        n.position = placed(n.id, QPointF(100, 90 + 190 * i));
        n.size = QSizeF(190, 132);
        n.shape = FlowNodeShape::hexagon;
        n.hasInput = false;
        // A kind the catalogue does not list reads as its key.
        n.title = descriptor ? automation::triggerCatalogLabel(texts, descriptor->trigger) : d.triggerKey;
        n.subtitle = descriptor ? descriptor->group : QString();
        n.badge = text(texts, QStringLiteral("when"));
        const automation::CatalogIcon icon = automation::catalogIcon(descriptor ? descriptor->icon : std::nullopt);
        n.icon = icon.name;
        n.iconOutlined = icon.outlined;
        n.accent = kTriggerAccent;
        n.selection = {FlowSelectionKind::trigger, int(i)};
        n.selected = selected(FlowSelectionKind::trigger, int(i));
        g.nodes.append(n);
    }

    // Added even when there are no conditions, because the trigger connections and the first
    // action's connection end or start here.
    FlowNode c;
    c.id = selector;
    c.position = placed(c.id, QPointF(410, 170));
    c.size = QSizeF(210, 160);
    c.shape = FlowNodeShape::diamond;
    c.title = text(texts, QStringLiteral("assetConditions"));
    c.subtitle = automation::conditionSummary(texts, in.conditions);
    c.badge = text(texts, QStringLiteral("if"));
    c.icon = QStringLiteral("filter_alt");
    c.accent = kConditionAccent;
    c.selection = {FlowSelectionKind::selector, 0};
    // The condition node is matched with index 0, so a selector selection has to carry index 0 to
    // mark it.
    c.selected = selected(FlowSelectionKind::selector, 0);
    g.nodes.append(c);

    for (qsizetype i = 0; i < in.actions.size(); ++i) {
        const AutomationActionDraft &d = in.actions.at(i);
        const std::optional<AutomationActionDescriptor> descriptor = in.catalog ? in.catalog->action(d.actionKey) : std::nullopt;
        const FlowActionPresentation p = flowActionPresentation(texts, d, descriptor, in.plugins);
        FlowNode n;
        // Built on the index, unlike a trigger's id: a place belongs to the position in the order,
        // so after a reorder the actions swap contents while the nodes stay where they are.
        n.id = k + QStringLiteral(":action:") + QString::number(i);
        // Default places step right by 250, so the second action starts at x 970, 60 past the
        // first one's right edge.
        n.position = placed(n.id, QPointF(720 + 250 * i, 170));
        n.size = QSizeF(190, 132);
        n.title = p.title;
        n.subtitle = p.provider;
        n.badge = text(texts, QStringLiteral("then"));
        n.icon = p.icon;
        n.iconOutlined = p.iconOutlined;
        n.accent = flowActionAccent(p.id, in.primary);
        n.selection = {FlowSelectionKind::action, int(i)};
        n.selected = selected(FlowSelectionKind::action, int(i));
        g.nodes.append(n);
    }

    // Triggers are alternatives, so the second and later connections read "or" while the first has
    // no label.
    for (qsizetype i = 0; i < in.triggers.size(); ++i) {
        const QString &draftId = in.triggers.at(i).draftId;
        g.connections.append({draftId + QStringLiteral(":selector"), k + QStringLiteral(":trigger:") + draftId, selector,
                              i == 0 ? QString() : text(texts, QStringLiteral("or"))});
    }
    // Chains the actions in order: two of them give selector to action 0, then action 0 to action
    // 1. Without actions nothing leaves the condition node.
    for (qsizetype i = 0; i < in.actions.size(); ++i)
        g.connections.append({k + QStringLiteral(":path:") + QString::number(i),
                              i == 0 ? selector : k + QStringLiteral(":action:") + QString::number(i - 1),
                              k + QStringLiteral(":action:") + QString::number(i), QString()});
    return g;
}
