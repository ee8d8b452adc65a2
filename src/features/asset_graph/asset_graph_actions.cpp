/*
 * Runs the graph's edits as chains of dialogs that end in one mutation. Attaching asks for an
 * asset and then a role, changing a role asks for the role alone, and both hand their repository
 * call to the controller through mutateAndRefresh. The context is checked between steps, because
 * the screen can change while a dialog is open. A successful mutation bumps the refresh counters
 * of both ends and has the grid read again.
 */
#include "asset_graph_actions.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/relationship_refresh.h"
#include "features/asset_picker/asset_picker_dialog.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

QList<GraphRoleChoice> graphRoleChoices(const AppLocalizations &texts, bool peer)
{
    QList<GraphRoleChoice> choices;
    const RelationshipRoleGroup wanted = peer ? RelationshipRoleGroup::reference : RelationshipRoleGroup::child;
    for (const RelationshipRoleDefinition &definition : RelationshipRoleCatalog::all())
        if (definition.group == wanted)
            choices.append({definition.role, definition.label(texts)});
    return choices;
}

void openAssetGraph(AppScope &scope, const QString &assetId)
{
    NavigationScope::of(scope).filterHistoryProvider()->pushAssetGraph(assetId);
}

void AssetGraphActions::open(AppScope *scope, const QString &assetId) const
{
    // QML can pass a null scope or an empty id; either does nothing.
    if (scope && !assetId.isEmpty())
        openAssetGraph(*scope, assetId);
}

// `texts` is only a reference, so it is read before the first suspension; using it after the
// co_await would need it to outlive the dialog.
QCoro::Task<std::optional<RelationshipRoleDefinition>> chooseRelationRole(QPointer<DialogHost> dialogs, const AppLocalizations &texts, bool peer)
{
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties{{QStringLiteral("choices"), QVariant::fromValue(graphRoleChoices(texts, peer))}};
    auto asking = dialogs->show(QStringLiteral("Quonta.AssetGraph"), QStringLiteral("GraphRoleDialog"), properties);
    const QVariant answer = co_await asking;
    // A dismissed dialog and an answer of another type are treated alike, as no choice.
    if (!answer.isValid() || answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const RelationshipRoleDefinition *definition = RelationshipRoleCatalog::forRole(answer.toString());
    // The answer is matched against the catalogue again. For a peer the role must be in the
    // reference group; otherwise it must be outside it.
    if (!definition || (definition->group == RelationshipRoleGroup::reference) != peer)
        co_return std::nullopt;
    co_return *definition;
}

void refreshGraphRelationships(AppScope &scope, const QStringList &assetIds)
{
    RelationshipRefresh::of(scope).bumpAssetRelationshipRefresh(assetIds);
    GridScope::of(scope).assetGridProvider()->refreshAssets();
}

namespace {

// The texts of the window the screen stands in.
const AppLocalizations &textsOf(const GraphActionContext &context)
{
    // The dialog host is preferred and the scope stands in without one; the cast gives both
    // branches a common pointer type.
    return Localization::textsFor(context.dialogs ? static_cast<const QObject *>(context.dialogs.data()) : context.scope.data());
}

// Runs `action` through the controller; a success raises the counters of both ends.
QCoro::Task<void> mutateAndRefresh(GraphActionContext context, std::shared_ptr<AssetGraphController> controller, AssetGraphController::Action action,
                                   QStringList ends)
{
    // The callback holds the scope weakly, so a mutation that succeeds after the scope is gone
    // skips the refresh.
    QPointer<AppScope> scope = context.scope;
    auto running = controller->mutate(std::move(action), [scope, ends] {
        if (scope)
            refreshGraphRelationships(*scope, ends);
    });
    co_await running;
}

} // namespace

// The parameters are taken by value so the coroutine owns them: AssetGraphViewState::attach does
// not await it, and the asset it passes lives in a projection that may be replaced meanwhile.
QCoro::Task<void> attachGraphRelation(GraphActionContext context, std::shared_ptr<AssetGraphController> controller, Asset selected,
                                      RelationDirection direction)
{
    if (!context.live())
        co_return;
    AssetPickerDialog::Dependencies picker{.scope = context.scope.data(), .dialogs = context.dialogs, .engine = {}};
    const QString title = textsOf(context).select(QStringLiteral("relationshipGraph"), QStringLiteral("graphPickAssetToLinkTitle"));
    auto picking = AssetPickerDialog::show(picker, {selected.id}, title);
    const std::optional<Asset> picked = co_await picking;
    if (!picked || !context.live())
        co_return;
    const bool peer = direction == RelationDirection::peer;
    auto choosing = chooseRelationRole(context.dialogs, textsOf(context), peer);
    const std::optional<RelationshipRoleDefinition> role = co_await choosing;
    if (!role || !context.live())
        co_return;
    // With A selected and B picked, parent links B to A, while child and peer both link A to B.
    const bool pickedIsSource = direction == RelationDirection::parent;
    const QString source = pickedIsSource ? picked->id : selected.id;
    const QString target = pickedIsSource ? selected.id : picked->id;
    // Read after the last live check, so the edit goes to the repository the screen is showing.
    // The action captures copies and needs nothing of this frame.
    const auto repository = controller->repository();
    const RelationshipRoleDefinition definition = *role;
    auto attaching = mutateAndRefresh(
        context, controller, [repository, source, target, definition]() { return repository->attach(source, target, definition.relationshipType, definition.role); },
        {source, target});
    co_await attaching;
}

QCoro::Task<void> editGraphRelationRole(GraphActionContext context, std::shared_ptr<AssetGraphController> controller, AssetRelation relation)
{
    if (!context.live())
        co_return;
    // Only a "related" relation is offered the peer roles; every other type gets the child
    // group's.
    auto choosing = chooseRelationRole(context.dialogs, textsOf(context), relation.relationshipType == QLatin1String("related"));
    const std::optional<RelationshipRoleDefinition> role = co_await choosing;
    if (!role || !context.live())
        co_return;
    const auto repository = controller->repository();
    // Only the role id is passed on; the chosen definition's own relationship type is left out.
    const QString roleId = role->role;
    auto editing = mutateAndRefresh(
        context, controller, [repository, relation, roleId]() { return repository->editRole(relation, roleId); },
        {relation.sourceAssetId, relation.targetAssetId});
    co_await editing;
}

bool GraphActionContext::live() const
{
    // Without an `isCurrent` callback the scope alone decides. The dialog host is not tested here;
    // chooseRelationRole returns nothing without one.
    return scope && (!isCurrent || isCurrent());
}
