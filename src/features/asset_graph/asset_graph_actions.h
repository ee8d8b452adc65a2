// What the graph screen and the menus do with the graph: open it for an asset, and the edits of
// its inspector (attach through the asset picker and the role dialog, another role, the
// refresh every edit raises). Each edit checks `isCurrent` after every dialog, so an answer given
// after the screen went or its repository changed sends nothing.
#pragma once

#include "features/asset_graph/logic/graph_controller.h"
#include "features/asset_relationships/logic/relationship_roles.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// One row of the role dialog.
struct GraphRoleChoice {
    Q_GADGET
    QML_VALUE_TYPE(graphRoleChoice)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString role;
    QString label;
    bool operator==(const GraphRoleChoice &) const = default;
};

// The role dialog's rows: the reference group's for a peer, else the child group's, in
// catalogue order.
QList<GraphRoleChoice> graphRoleChoices(const AppLocalizations &texts, bool peer);

struct GraphActionContext {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    // The screen and its controller are still the live ones.
    std::function<bool()> isCurrent;
    bool live() const;
};

// Pushes the asset's graph onto the window's history; nothing else.
void openAssetGraph(AppScope &scope, const QString &assetId);

// The role dialog (340 wide, through the window's DialogHost); nothing when dismissed.
QCoro::Task<std::optional<RelationshipRoleDefinition>> chooseRelationRole(QPointer<DialogHost> dialogs, const AppLocalizations &texts, bool peer);

// Raises the relationship counters of these assets and has the grid read its result again.
void refreshGraphRelationships(AppScope &scope, const QStringList &assetIds);

// Picks an asset (not `selected`), a role, then attaches: the picked asset is the source for a
// parent, the selected one for a child or a peer.
QCoro::Task<void> attachGraphRelation(GraphActionContext context, std::shared_ptr<AssetGraphController> controller, Asset selected,
                                      RelationDirection direction);
// Another role for the relation; its type never changes.
QCoro::Task<void> editGraphRelationRole(GraphActionContext context, std::shared_ptr<AssetGraphController> controller, AssetRelation relation);

// QML's way to the graph (the rail header's button).
class AssetGraphActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void open(AppScope *scope, const QString &assetId) const;
};
