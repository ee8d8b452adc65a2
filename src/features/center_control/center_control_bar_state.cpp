/*
 * Prepares what the centre bar displays: a count label, a sort field label, the rows of the sort
 * popup and the state of the zoom slider. CenterControlBarState follows the grid, selection and
 * control of its scope; their signals run recount or relabel, which emit only when the text really
 * differs. The popup rows are a snapshot taken by prepareSortPopup. GridZoomSliderState keeps a
 * drag value apart from the set value and surrounds changes with interaction(true) and, after a
 * delay, interaction(false).
 */
#include "center_control_bar_state.h"

#include "core/center_panel/center_control.h"
#include "core/center_panel/center_control_bar.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "sort_options.h"

#include <QQmlEngine>

// An empty selection means everything loaded: for sizes 10, 20 and 30 the total is 60, and with
// only the second selected it is 20. A selected id that is not loaded adds nothing.
qint64 gridTotalSize(const QList<Asset> &loaded, const QStringList &selectedIds)
{
    const QSet<QString> selected(selectedIds.cbegin(), selectedIds.cend());
    qint64 total = 0;
    for (const Asset &asset : loaded)
        if (selected.isEmpty() || selected.contains(asset.id))
            total += asset.fileSize;
    return total;
}

// A custom field shows its own name untranslated. Any other field is taken to be a standard one
// and dereferenced without a check.
QString sortFieldLabel(const AppLocalizations &texts, const SortField &field)
{
    if (const SortFieldCustom *custom = field.asCustom())
        return custom->name;
    return texts.select(QStringLiteral("sortFieldLabel"), valueName(field.asStandard()->field));
}

SortOptionListModel::SortOptionListModel(QObject *parent)
    : ListModel<SortOptionRow>(
          {{"label", [](const SortOptionRow &r) { return QVariant(r.label); }},
           {"custom", [](const SortOptionRow &r) { return QVariant(r.field.asCustom() != nullptr); }},
           {"standardField",
            [](const SortOptionRow &r) {
                // A custom row also reports dateAdded here, so readers must look at the custom
                // role before using this one.
                return QVariant(r.field.asStandard() ? int(r.field.asStandard()->field) : int(StandardSortField::dateAdded));
            }},
           {"customId", [](const SortOptionRow &r) { return QVariant(r.field.asCustom() ? r.field.asCustom()->id : QString()); }},
           {"customName", [](const SortOptionRow &r) { return QVariant(r.field.asCustom() ? r.field.asCustom()->name : QString()); }},
           {"selected", [](const SortOptionRow &r) { return QVariant(r.selected); }}},
          [](const SortOptionRow &r) { return r.field.toString(); }, parent)
{
}

CenterControlBarState::CenterControlBarState(QObject *parent)
    : QObject(parent), m_standard(new SortOptionListModel(this)), m_custom(new SortOptionListModel(this))
{
}

CenterControlBarState::~CenterControlBarState()
{
    // QObject would cut these connections only in its own destructor, after the members that
    // recount uses are gone.
    m_gridConnections.disconnectAll();
}

void CenterControlBarState::componentComplete()
{
    // A language change alters both texts without any signal from the grid or the control, so it
    // has to be followed separately.
    m_localization = quonta::providedToQml<Localization>(qmlEngine(this));
    if (m_localization)
        connect(m_localization, &Localization::changed, this, [this] {
            recount();
            relabel();
        });
    recount();
    relabel();
}

const AppLocalizations &CenterControlBarState::texts() const
{
    return Localization::textsFor(this);
}

void CenterControlBarState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // Covers only signals sent by the old scope. The grid, selection and control are other
    // senders, and followGrid and followControl drop those connections.
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &AppScope::centerControlChanged, this, &CenterControlBarState::followControl);
    followGrid();
    followControl();
    emit scopeChanged();
}

void CenterControlBarState::followGrid()
{
    // This runs again for each new scope and each replaced grid; connections left in place would
    // call recount more than once per change.
    m_gridConnections.disconnectAll();
    // Both pointers are cleared first, so that without a scope recount falls through to the label
    // for zero assets.
    m_grid = nullptr;
    m_selection = nullptr;
    if (m_scope) {
        GridScope &grid = GridScope::of(*m_scope);
        m_grid = grid.assetGridProvider();
        m_selection = grid.gridSelectionProvider();
        m_gridConnections << connect(m_grid, &AssetGridNotifier::stateChanged, this, &CenterControlBarState::recount)
                          << connect(m_selection, &GridSelectionNotifier::stateChanged, this, &CenterControlBarState::recount)
                          // The grid feature puts its own notifier in place of the first one:
                          // follow the new one once the old one is gone.
                          << connect(m_grid, &QObject::destroyed, this, &CenterControlBarState::followGrid, Qt::QueuedConnection);
    }
    recount();
}

void CenterControlBarState::followControl()
{
    // Keeps a single sort connection when the scope swaps its control. With no control, relabel
    // shows the default sort field.
    disconnect(m_controlConnection);
    m_control = m_scope ? m_scope->centerControl() : nullptr;
    if (m_control)
        m_controlConnection = connect(m_control, &CenterControl::sortFieldChanged, this, &CenterControlBarState::relabel);
    relabel();
}

void CenterControlBarState::recount()
{
    QString label;
    if (m_grid && m_selection) {
        const AssetGridState &state = m_grid->state();
        const QList<Asset> loaded = state.assets.value_or(QList<Asset>{});
        // The engine's total when it knows one, else what has been loaded.
        std::optional<qsizetype> total;
        // The total counts only once assets are present; before that it stays empty, even if a
        // count is already known.
        if (state.assets && state.totalCount)
            total = qsizetype(*state.totalCount);
        label = centerControlCountLabel(texts(), m_selection->count(), total, loaded.size(),
                                        gridTotalSize(loaded, m_selection->selectedIds()));
    } else {
        label = centerControlCountLabel(texts(), 0, std::nullopt, 0, 0);
    }
    // The grid and selection also report changes that do not affect the label, and those end here
    // without a signal.
    if (label == m_countLabel)
        return;
    m_countLabel = label;
    emit countLabelChanged();
}

void CenterControlBarState::relabel()
{
    const SortField field = m_control ? m_control->current().sortField : CenterControlState{}.sortField;
    const QString label = sortFieldLabel(texts(), field);
    if (label == m_sortFieldLabel)
        return;
    m_sortFieldLabel = label;
    emit sortFieldLabelChanged();
}

// Nothing else fills these two lists, so call it before each opening of the popup; later changes
// to filters, tags or sort order do not reach rows already built.
void CenterControlBarState::prepareSortPopup()
{
    if (!m_scope)
        return;
    NavigationScope &navigation = NavigationScope::of(*m_scope);
    const AsyncValue<QList<TagGroup>> &groups = TagsScope::of(*m_scope).tagGroupProvider()->peek();
    // Tag groups without a value are passed as nullopt, which keeps "not known" apart from an
    // empty list.
    const SortPopupOptions options = sortPopupOptions(navigation.filterProvider()->state(),
                                                      navigation.filterHistoryProvider()->currentState(),
                                                      groups.hasValue() ? std::optional(groups.value()) : std::nullopt);
    const SortField current = m_control ? m_control->current().sortField : CenterControlState{}.sortField;
    const AppLocalizations &language = texts();
    QList<SortOptionRow> standard;
    for (StandardSortField field : options.standard) {
        const SortField option = SortField::standard(field);
        standard.append({option, sortFieldLabel(language, option), option == current});
    }
    QList<SortOptionRow> custom;
    for (const SortFieldCustom &field : options.custom) {
        const SortField option(field);
        custom.append({option, field.name, option == current});
    }
    m_standard->setItems(standard);
    m_custom->setItems(custom);
}

GridZoomSliderState::GridZoomSliderState(QObject *parent) : QObject(parent)
{
    m_end.setSingleShot(true);
    m_end.setInterval(kInteractionEndMs);
    connect(&m_end, &QTimer::timeout, this, [this] { emit interaction(false); });
}

// A running timer or an open drag means interaction(true) was sent without its false. Sending it
// now keeps listeners from waiting for an end that the destroyed timer cannot deliver.
GridZoomSliderState::~GridZoomSliderState()
{
    if (m_end.isActive() || m_drag) {
        m_end.stop();
        emit interaction(false);
    }
}

// Leaves m_drag alone, so a value that arrives in the middle of a drag does not end it.
void GridZoomSliderState::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_notifier.publish(*this);
}

bool GridZoomSliderState::canZoomOut() const { return GridZoomSteps::canZoomOut(shown()); }
bool GridZoomSliderState::canZoomIn() const { return GridZoomSteps::canZoomIn(shown()); }
QString GridZoomSliderState::percentLabel() const { return GridZoomSteps::percentLabel(shown()); }
double GridZoomSliderState::step() const { return GridZoomSteps::step; }

void GridZoomSliderState::beginDrag()
{
    // Stops the end still pending from an earlier change, which would otherwise send
    // interaction(false) during this drag.
    m_end.stop();
    m_drag = m_value;
    emit interaction(true);
    m_notifier.publish(*this);
}

void GridZoomSliderState::dragTo(double value)
{
    // A drag that arrives without beginDrag is started here, so m_drag holds a value when it is
    // read below.
    if (!m_drag)
        beginDrag();
    if (*m_drag == value)
        return;
    m_drag = value;
    m_notifier.publish(*this);
}

void GridZoomSliderState::endDrag(double value)
{
    finish(value);
}

void GridZoomSliderState::stepBy(double delta)
{
    const double target = GridZoomSteps::stepped(shown(), delta);
    // No drag is opened for a step; the timer started in finish sends the matching
    // interaction(false).
    emit interaction(true);
    finish(target);
}

void GridZoomSliderState::finish(double value)
{
    // Remembered before the reset, because only the end of a drag needs a publish here.
    const bool hadDrag = m_drag.has_value();
    // Reset before committed is emitted, so a listener that answers with setValue finds the drag
    // already over.
    m_drag.reset();
    emit committed(value);
    // Restarting the timer merges quick changes: two steps closer together than kInteractionEndMs
    // give one interaction(false), counted from the second.
    m_end.stop();
    m_end.start();
    if (hadDrag)
        m_notifier.publish(*this);
}

AppScope *CenterControlBarState::scope() const { return m_scope; }
