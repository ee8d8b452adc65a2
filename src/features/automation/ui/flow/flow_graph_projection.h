// A rule draft as a left-to-right graph: every trigger ("WHEN") feeds the one condition node
// ("IF"), which feeds the actions ("THEN") in their order. Pure: positions survive only through
// the map handed in, so a node keeps its place while its id lives.
#pragma once

#include "engine_types_automations.h"
#include "plugin_records.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class AppLocalizations;
struct AutomationCatalogState;

enum class FlowSelectionKind { trigger, selector, action };

struct FlowSelection {
    FlowSelectionKind kind = FlowSelectionKind::trigger;
    int index = 0;
    bool operator==(const FlowSelection &) const = default;
};

enum class FlowNodeShape { hexagon, diamond, rectangle };

struct FlowNode {
    QString id;
    QPointF position;
    QSizeF size;
    FlowNodeShape shape = FlowNodeShape::rectangle;
    bool hasInput = true;
    QString title;
    QString subtitle;
    QString badge;
    QString icon;
    bool iconOutlined = false;
    QColor accent;
    FlowSelection selection;
    bool selected = false;
    bool operator==(const FlowNode &) const = default;
};

// Every connection is locked: the canvas never detaches or redraws one.
struct FlowConnection {
    QString id;
    QString from;
    QString to;
    QString label;
    bool operator==(const FlowConnection &) const = default;
};

struct FlowGraph {
    QList<FlowNode> nodes;
    QList<FlowConnection> connections;
};

// What an action node shows of its action.
struct FlowActionPresentation {
    QString id;
    QString title;
    QString description;
    QString provider;
    QString category;
    QString risk;
    bool available = false;
    QString icon;
    bool iconOutlined = false;
};

FlowActionPresentation flowActionPresentation(const AppLocalizations &texts, const AutomationActionDraft &draft,
                                              const std::optional<AutomationActionDescriptor> &descriptor,
                                              const QHash<QString, LocalPlugin> &plugins);

// The accent of an action node: the palette entry its id's UTF-16 units pick, 18 % toward `primary`.
QColor flowActionAccent(const QString &presentationId, const QColor &primary);

struct FlowProjectionInput {
    QString flowKey;
    QList<AutomationTriggerDraft> triggers;
    QList<SmartFolderRule> conditions;
    QList<AutomationActionDraft> actions;
    const AutomationCatalogState *catalog = nullptr;
    QHash<QString, LocalPlugin> plugins;
    QHash<QString, QPointF> positions;
    std::optional<FlowSelection> selection;
    QColor primary;
};

FlowGraph projectQuontaFlowGraph(const AppLocalizations &texts, const FlowProjectionInput &input);
