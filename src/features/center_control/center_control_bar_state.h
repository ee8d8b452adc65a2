// What the control bar above the grid shows besides the center control state itself: the count
// and size of the grid or of its selection, the current sort field's label, and the choices of
// the sort popup, built when the popup opens.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"
#include "core/center_panel/center_control_state.h"
#include "core/models/list_model.h"
#include "engine_types_assets.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;
class AssetGridNotifier;
class CenterControl;
class GridSelectionNotifier;
class Localization;

// The summed file size the bar shows: of the selected loaded assets when some are selected
// (selected ids that are not loaded do not count), else of every loaded asset.
qint64 gridTotalSize(const QList<Asset> &loaded, const QStringList &selectedIds);

// A sort field's label: a custom property's name, else the standard field's text.
QString sortFieldLabel(const AppLocalizations &texts, const SortField &field);

struct SortOptionRow {
    SortField field;
    QString label;
    bool selected = false;
    bool operator==(const SortOptionRow &) const = default;
};

class SortOptionListModel : public ListModel<SortOptionRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the control bar")
public:
    explicit SortOptionListModel(QObject *parent);
};

class CenterControlBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY countLabelChanged)
    Q_PROPERTY(QString sortFieldLabel READ currentSortFieldLabel NOTIFY sortFieldLabelChanged)
    // The popup's rows, as of the last `prepareSortPopup`.
    Q_PROPERTY(SortOptionListModel *standardSortOptions READ standardSortOptions CONSTANT)
    Q_PROPERTY(SortOptionListModel *customSortOptions READ customSortOptions CONSTANT)

public:
    explicit CenterControlBarState(QObject *parent = nullptr);
    ~CenterControlBarState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString countLabel() const { return m_countLabel; }
    QString currentSortFieldLabel() const { return m_sortFieldLabel; }
    SortOptionListModel *standardSortOptions() const { return m_standard; }
    SortOptionListModel *customSortOptions() const { return m_custom; }

    // Reads the filter, the navigation entry, the loaded tag groups and the current sort field
    // once, as the popup opens.
    Q_INVOKABLE void prepareSortPopup();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void countLabelChanged();
    void sortFieldLabelChanged();

private:
    const AppLocalizations &texts() const;
    void followGrid();
    void followControl();
    void recount();
    void relabel();

    QPointer<AppScope> m_scope;
    QPointer<Localization> m_localization;
    QPointer<AssetGridNotifier> m_grid;
    QPointer<GridSelectionNotifier> m_selection;
    QPointer<CenterControl> m_control;
    ConnectionList m_gridConnections;
    QMetaObject::Connection m_controlConnection;
    SortOptionListModel *m_standard = nullptr;
    SortOptionListModel *m_custom = nullptr;
    QString m_countLabel;
    QString m_sortFieldLabel;
};

// The zoom slider's own state: the value being dragged (none outside a drag), the value shown,
// the buttons' steps, and the end of a zoom interaction 400 ms after the last committed value.
class GridZoomSliderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The zoom shown when no drag is under way.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY canZoomOutChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY canZoomInChanged)
    Q_PROPERTY(QString percentLabel READ percentLabel NOTIFY percentLabelChanged)
    Q_PROPERTY(double step READ step CONSTANT)

public:
    static constexpr int kInteractionEndMs = 400;
    explicit GridZoomSliderState(QObject *parent = nullptr);
    // A slider that goes while an interaction is still open closes it, so the hover previews
    // do not stay quiet.
    ~GridZoomSliderState() override;

    double value() const { return m_value; }
    void setValue(double value);
    double shown() const { return m_drag.value_or(m_value); }
    bool dragging() const { return m_drag.has_value(); }
    bool canZoomOut() const;
    bool canZoomIn() const;
    QString percentLabel() const;
    double step() const;

    Q_INVOKABLE void beginDrag();
    // Only the local value follows the slider; nothing is committed.
    Q_INVOKABLE void dragTo(double value);
    Q_INVOKABLE void endDrag(double value);
    // +step or -step from the shown value, onto the nearest multiple of the step.
    Q_INVOKABLE void stepBy(double delta);

signals:
    void valueChanged();
    void draggingChanged();
    void canZoomOutChanged();
    void canZoomInChanged();
    void percentLabelChanged();
    void shownChanged();
    void interaction(bool active);
    void committed(double value);

private:
    void finish(double value);
    double m_value = 0.45;
    std::optional<double> m_drag;
    QTimer m_end;
    PropertyNotifier m_notifier;
};
