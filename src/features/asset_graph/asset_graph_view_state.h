// The graph screen's state: the controller of the open library's relationship repository (made
// anew, with a fresh canvas, when the repository changes), the boxes at their slots and the lines
// between them, the selected box and what the inspector below the canvas lists for it. A walk
// starts on the next turn of the event loop and only while this screen and its controller are
// still the live ones; a refresh raised elsewhere walks again unless an edit of this screen runs
// (the edit reloads itself).
#pragma once

#include "core/utils/property_notifier.h"
#include "features/asset_graph/asset_graph_actions.h"
#include "features/asset_graph/logic/graph_controller.h"
#include "features/asset_graph/logic/graph_geometry.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
class DialogHost;
class RelationshipRepository;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

struct GraphBox {
    Q_GADGET
    QML_VALUE_TYPE(graphBox)
    Q_PROPERTY(QString assetId MEMBER assetId)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)

public:
    QString assetId;
    QString label; // the title, or the file name without one
    double x = 0;
    double y = 0;
    bool operator==(const GraphBox &) const = default;
};

struct GraphEdge {
    Q_GADGET
    QML_VALUE_TYPE(graphEdge)
    Q_PROPERTY(QPointF source MEMBER source)
    Q_PROPERTY(QPointF target MEMBER target)
    Q_PROPERTY(QString relationshipType MEMBER relationshipType)

public:
    QPointF source; // the boxes' top-left corners
    QPointF target;
    QString relationshipType;
    bool operator==(const GraphEdge &) const = default;
};

struct InspectorRelationRow {
    Q_GADGET
    QML_VALUE_TYPE(inspectorRelationRow)
    Q_PROPERTY(QString relationId MEMBER relationId)
    Q_PROPERTY(QString text MEMBER text)

public:
    QString relationId;
    QString text; // direction · role · the far end's file name
    bool operator==(const InspectorRelationRow &) const = default;
};

class AssetGraphViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)

    Q_PROPERTY(bool hasRepository READ hasRepository NOTIFY hasRepositoryChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int assetCount READ assetCount NOTIFY assetCountChanged)
    Q_PROPERTY(int relationCount READ relationCount NOTIFY relationCountChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY truncatedChanged)
    Q_PROPERTY(int unavailableCount READ unavailableCount NOTIFY unavailableCountChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool showNoRelations READ showNoRelations NOTIFY showNoRelationsChanged)
    Q_PROPERTY(QList<GraphBox> boxes READ boxes NOTIFY boxesChanged)
    Q_PROPERTY(QList<GraphEdge> edges READ edges NOTIFY edgesChanged)
    // The highlighted box: the pressed one, else the explored asset, while it is in the walk.
    Q_PROPERTY(QString selectedAssetId READ selectedAssetId NOTIFY selectedAssetIdChanged)
    Q_PROPERTY(QString inspectorTitle READ inspectorTitle NOTIFY inspectorTitleChanged)
    Q_PROPERTY(QList<InspectorRelationRow> inspectorRows READ inspectorRows NOTIFY inspectorRowsChanged)
    // Raised whenever the canvas starts afresh (another repository or asset): new slots, a new
    // first fit.
    Q_PROPERTY(int canvasGeneration READ canvasGeneration NOTIFY canvasGenerationChanged)

public:
    explicit AssetGraphViewState(QObject *parent = nullptr);
    ~AssetGraphViewState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);

    bool hasRepository() const { return m_controller != nullptr; }
    bool started() const { return m_controller && m_controller->assetId(); }
    bool loading() const { return m_controller && m_controller->loading(); }
    bool busy() const { return m_controller && (m_controller->loading() || m_controller->mutating()); }
    int assetCount() const { return m_controller ? int(m_controller->projection().assets.size()) : 0; }
    int relationCount() const { return m_controller ? int(m_controller->projection().relations.size()) : 0; }
    bool truncated() const { return m_controller && m_controller->projection().truncated; }
    int unavailableCount() const { return m_controller ? int(m_controller->projection().unavailableAssetIds.size()) : 0; }
    QString error() const { return m_controller ? m_controller->error().value_or(QString()) : QString(); }
    bool showNoRelations() const { return started() && !loading() && relationCount() == 0 && unavailableCount() == 0; }
    QList<GraphBox> boxes() const { return m_boxes; }
    QList<GraphEdge> edges() const { return m_edges; }
    QString selectedAssetId() const;
    QString inspectorTitle() const;
    QList<InspectorRelationRow> inspectorRows() const { return m_inspectorRows; }
    int canvasGeneration() const { return m_canvasGeneration; }

    // The window's language changed: the texts made here are made again.
    Q_INVOKABLE void relabel() { rebuild(); }
    // A box pressed.
    Q_INVOKABLE void select(const QString &assetId);
    // Walks again from the explored asset (the status line's Retry).
    Q_INVOKABLE void retry();
    // Asks the repository provider to build again (the notice without a repository).
    Q_INVOKABLE void retryRepository();
    // The scale of the first fit for a viewport; 0 when there is nothing to fit.
    Q_INVOKABLE double fitScale(double width, double height) const;

    // The inspector's actions, on the selected asset.
    Q_INVOKABLE void openSelected();
    Q_INVOKABLE void exploreSelected();
    Q_INVOKABLE void attach(const QString &direction); // "parent", "child" or "peer"
    Q_INVOKABLE void detach(const QString &relationId);
    Q_INVOKABLE void editRole(const QString &relationId);

    // The controller, for tests.
    std::shared_ptr<AssetGraphController> controller() const { return m_controller; }

signals:
    void scopeChanged();
    void dialogsChanged();
    void assetIdChanged();
    void hasRepositoryChanged();
    void startedChanged();
    void loadingChanged();
    void busyChanged();
    void assetCountChanged();
    void relationCountChanged();
    void truncatedChanged();
    void unavailableCountChanged();
    void errorChanged();
    void showNoRelationsChanged();
    void boxesChanged();
    void edgesChanged();
    void selectedAssetIdChanged();
    void inspectorTitleChanged();
    void inspectorRowsChanged();
    void canvasGenerationChanged();

private:
    void follow();
    void sync();
    void onRefresh();
    void rebuild();
    bool isCurrent(const std::shared_ptr<AssetGraphController> &controller) const;
    // Runs `fn` on the next turn while the controller is still the live one.
    void later(std::function<void(const std::shared_ptr<AssetGraphController> &)> fn);
    const Asset *selectedAsset() const;
    const AssetRelation *relationById(const QString &id) const;
    GraphActionContext actionContext() const;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QString m_assetId;
    QPointer<QObject> m_provider;
    std::shared_ptr<RelationshipRepository> m_repository;
    std::shared_ptr<AssetGraphController> m_controller;
    std::optional<QString> m_selectedId;
    quint64 m_seenRefresh = 0;
    GraphGeometry::GraphSlots m_slots;
    QList<GraphBox> m_boxes;
    QList<GraphEdge> m_edges;
    QList<InspectorRelationRow> m_inspectorRows;
    int m_canvasGeneration = 0;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
