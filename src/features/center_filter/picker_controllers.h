// The controllers of the rating, type, shape, folder and reaction pickers. Each holds its
// picker's selection as one immutable value and lives while its picker is open (the picker's QML
// makes it); every change of the selection is reported through `changed`, which the filter bar
// turns into its chip.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "features/center_filter/logic/picker_counts.h"
#include "features/center_filter/logic/picker_selections.h"

#include "engine_types_filters.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The scope properties below need the complete type in moc's generated code, which Q_MOC_INCLUDE
// brings in there. The header itself gets by with a declaration.
class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;
class AssetGridNotifier;
class RecentReactions;

// ---- rating

struct RatingRow {
    int stars = 0;
    qint64 count = 0;
    bool selected = false;
    // Compares every field, so a row whose count alone moved is a different row.
    bool operator==(const RatingRow &) const = default;
};

// Carries the loading flag and the error text next to the rows. RatingPickerController keeps no
// copy of either and reads both from here.
class RatingRowListModel : public ListModel<RatingRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rating picker")
public:
    explicit RatingRowListModel(QObject *parent);
    // Drops no earlier error itself; showRows does that when the rows arrive.
    void showLoading() { setLoading(true); }
    // Loading ends before the error is set, so the two are not left standing together. The rows
    // are not touched here.
    void showError(const QString &message)
    {
        setLoading(false);
        setError(message);
    }
    // Loading and error are cleared before the rows go in, so whoever reacts to the new rows finds
    // both already settled. An empty list ends the loading like any other.
    void showRows(const QList<RatingRow> &rows)
    {
        setLoading(false);
        setError(QString());
        setItems(rows);
    }
};

// QML creates the controller, assigns the initial properties in no order to rely on, and then
// calls componentComplete. That is the first point at which the initial rating and the initial
// mode are both known.
class RatingPickerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int initialRating READ initialRating WRITE setInitialRating NOTIFY initialRatingChanged)
    Q_PROPERTY(QString initialMode READ initialMode WRITE setInitialMode NOTIFY initialModeChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    Q_PROPERTY(RatingRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit RatingPickerController(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    int initialRating() const { return m_initialRating; }
    void setInitialRating(int stars);
    const QString &initialMode() const { return m_initialMode; }
    void setInitialMode(const QString &mode);
    const QString &mode() const { return m_mode; }
    static QStringList modes();
    // The property is CONSTANT, so the pointer has to stay the same for the controller's whole
    // life; only the contents of the model may change.
    RatingRowListModel *rows() const { return m_rows; }
    // Read through the model, so this property and the rows cannot disagree. The change signal
    // still has to come from this class, since a NOTIFY signal belongs to the property's own
    // class.
    bool loading() const { return m_rows->loading(); }
    QString error() const { return m_rows->error(); }

    // A mode outside the menu reads as "min".
    Q_INVOKABLE QString modeLabel(const QString &mode) const;
    // Picking "unrated" reports 0 and "unrated" at once; the other modes wait for a row.
    Q_INVOKABLE void setMode(const QString &mode);
    // The row pick that every mode except "unrated" waits for.
    Q_INVOKABLE void choose(int stars);
    // The counts per rating, as the engine gives them (for a caller that has them already).
    void setCounts(const QMap<int, qint64> &counts);

signals:
    void initialRatingChanged();
    void initialModeChanged();
    void loadingChanged();
    void errorChanged();
    void modeChanged();
    // Stars and mode travel together because neither says enough alone: 0 stars goes with
    // "unrated". This picker has no `changed` signal; this one carries its outcome.
    void selected(int stars, const QString &mode);

private:
    // A coroutine: the picker can be closed while it is suspended, so code after a co_await may
    // touch members only once it has checked that the object still lives.
    QCoro::Task<void> loadCounts();
    void rebuild();

    int m_initialRating = 0;
    QString m_initialMode;
    QString m_mode = QStringLiteral("min");
    // Tells counts that came and were empty from counts that have not come yet; m_counts looks the
    // same in both cases.
    bool m_haveCounts = false;
    QMap<int, qint64> m_counts;
    // Has no initialiser, so the constructor must set it before anything asks for loading() or
    // error(), which both dereference it.
    RatingRowListModel *m_rows;
    PropertyNotifier m_notifier;
};

// ---- the pickers that count the grid's result

// Follows the window's grid, whichever notifier the grid feature installed.
class GridFollowingController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
public:
    using QObject::QObject;
    void classBegin() override {}
    // Runs after QML has assigned the starting properties, so a subclass's initial values are in
    // place by then.
    void componentComplete() override;
    // Defined in the source file because getting the object out of a QPointer needs the complete
    // type, which is only declared here.
    AppScope *scope() const;
    void setScope(AppScope *scope);

signals:
    void scopeChanged();

protected:
    // A concrete picker fills two hooks: this one for its starting selection and recount for its
    // figures. Both are pure virtual, so this class's own constructor must not call them.
    virtual void seed() = 0;
    virtual void recount() = 0;
    // The grid's result before its chips (what is shown when it has no other), and its criteria.
    QList<Asset> gridBaseAssets() const;
    // No value means that there are no criteria to read, which a caller has to tell apart from
    // criteria that filter nothing.
    std::optional<FilterCriteria> gridCriteria() const;
    // A paged grid holds a window of its listing, so the listing is counted by the engine: true
    // while the grid pages; then `listingCounts` holds the engine's answer once it came.
    bool gridPages() const;
    // Test it before dereferencing, and do not keep the reference across a change of listing,
    // since it points at the member itself.
    const std::optional<FacetCounts> &listingCounts() const { return m_listingCounts; }
    const AppLocalizations &texts() const;

    // The scope and the grid notifier belong to others. As guarded pointers they turn null when
    // their object is deleted, so each use needs a null check.
    QPointer<AppScope> m_scope;
    QPointer<AssetGridNotifier> m_grid;
    // Separates the time in which QML still assigns starting properties from the time after it. It
    // is protected because the subclasses' setters live through both.
    bool m_complete = false;

private:
    void followGrid();
    void gridChanged();
    // All arguments are taken by value: the coroutine's frame keeps its own copies, while
    // references could dangle after the first suspension.
    QCoro::Task<void> askListingCounts(AssetFilter filter, std::optional<QString> searchQuery,
                                       std::optional<QStringList> columns, QString key);

    // The coroutine carries its own copy of the key it asked for. If the grid moves from listing A
    // to listing B meanwhile, the two keys differ, which is how a late answer for A can be
    // recognised.
    QString m_listingKey; // the listing `m_listingCounts` counts (or is being asked for)
    std::optional<FacetCounts> m_listingCounts;
};

// Two flags give three states in use: included, excluded, and neither when both are false.
struct TypeCell {
    QString extension;
    qint64 count = 0;
    bool included = false;
    bool excluded = false;
    bool operator==(const TypeCell &) const = default;
};

// Registered so that QML knows the type behind `cells`; an attempt to create one in QML is refused
// with the text given above.
class TypeCellListModel : public ListModel<TypeCell> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the type picker")
public:
    explicit TypeCellListModel(QObject *parent);
};

// The search text is a part of TypeSelection, next to the picks. publish therefore takes a whole
// next selection instead of a single changed field.
class TypePickerController : public GridFollowingController {
    Q_OBJECT
    QML_ELEMENT
    // { includedExtensions, excludedExtensions, includedMimeTypes, excludedMimeTypes } of the chip.
    Q_PROPERTY(QVariantMap initial READ initial WRITE setInitial NOTIFY initialChanged)
    Q_PROPERTY(TypeCellListModel *cells READ cells CONSTANT)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)

public:
    explicit TypePickerController(QObject *parent = nullptr);
    const QVariantMap &initial() const { return m_initial; }
    void setInitial(const QVariantMap &initial);
    TypeCellListModel *cells() const { return m_cells; }
    // A reference into the current selection. Copy the text if it has to outlast the next change,
    // because a new selection overwrites it.
    const QString &searchQuery() const { return m_selection.searchQuery; }
    void setSearchQuery(const QString &text);
    const TypeSelection &selection() const { return m_selection; }

    Q_INVOKABLE void toggle(const QString &extension, bool rightClick);
    Q_INVOKABLE void clear();

signals:
    void initialChanged();
    void searchQueryChanged();
    // Carries the two lists of the selection and not the one extension that was clicked, so a
    // listener can replace what it held.
    void changed(const QStringList &included, const QStringList &excluded);

protected:
    void seed() override;
    void recount() override;

private:
    void publish(TypeSelection next);
    void rebuildCells();

    QVariantMap m_initial;
    TypeSelection m_selection;
    // Kept between rebuilds, so that the cells can be filtered by a new search text without
    // counting the grid again.
    QList<PickerCounts::ExtensionStat> m_stats;
    TypeCellListModel *m_cells;
    PropertyNotifier m_notifier;
};

// toggle takes the key; the label is only text for display, so do not look a shape up by it.
struct ShapeRow {
    QString key;
    QString label;
    qint64 count = 0;
    bool selected = false;
    bool operator==(const ShapeRow &) const = default;
};

class ShapeRowListModel : public ListModel<ShapeRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shape picker")
public:
    explicit ShapeRowListModel(QObject *parent);
};

// The starting shapes arrive as two lists, but after seeding there is one ShapeSelection, from
// which customActive and hasSelection are read. Changing the initial lists later is not the same
// as changing the selection.
class ShapePickerController : public GridFollowingController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList initialAny READ initialAny WRITE setInitialAny NOTIFY initialAnyChanged)
    Q_PROPERTY(QStringList initialAll READ initialAll WRITE setInitialAll NOTIFY initialAllChanged)
    Q_PROPERTY(ShapeRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool customActive READ customActive NOTIFY customActiveChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)

public:
    explicit ShapePickerController(QObject *parent = nullptr);
    const QStringList &initialAny() const { return m_initialAny; }
    void setInitialAny(const QStringList &keys);
    const QStringList &initialAll() const { return m_initialAll; }
    void setInitialAll(const QStringList &keys);
    ShapeRowListModel *rows() const { return m_rows; }
    bool customActive() const { return m_selection.customActive(); }
    // Looks at included shapes only, unlike the folder picker's hasSelection, which counts
    // excluded folders as well.
    bool hasSelection() const { return !m_selection.included.isEmpty(); }
    const ShapeSelection &selection() const { return m_selection; }

    Q_INVOKABLE void toggle(const QString &key);
    Q_INVOKABLE void clearAll();
    // The custom ratio row: Enter in a field, or ticking it. Inputs that are not positive whole
    // numbers change nothing; a new ratio replaces the one this opening applied.
    Q_INVOKABLE void applyCustomRatio(const QString &width, const QString &height);
    // Unticking drops the ratio this opening applied.
    Q_INVOKABLE void setCustomTicked(bool ticked, const QString &width, const QString &height);

signals:
    void initialAnyChanged();
    void initialAllChanged();
    void customActiveChanged();
    void hasSelectionChanged();
    void changed(const QStringList &any, const QStringList &all, const QStringList &excluded);

protected:
    void seed() override;
    void recount() override;

private:
    void publish(ShapeSelection next);
    void rebuildRows();

    QStringList m_initialAny;
    QStringList m_initialAll;
    ShapeSelection m_selection;
    PickerCounts::ShapeCounts m_counts;
    // Empty while this opening has applied no ratio. The selection holds plain keys and does not
    // say who added them, so this one is remembered: when 4 by 3 follows 16 by 9, it names the
    // ratio to take out.
    QString m_appliedCustomKey;
    ShapeRowListModel *m_rows;
    PropertyNotifier m_notifier;
};

// ---- folders

struct FolderPickRow {
    QString folderId;
    QString name;
    QString icon;
    QString color; // "#RRGGBB" or empty
    // The row has no parent id, so in this flat list the nesting shows only through the depth and
    // the order of the rows.
    int depth = 0;
    qint64 count = 0;
    int state = 0; // 0 neutral, 1 included, 2 excluded
    bool operator==(const FolderPickRow &) const = default;
};

class FolderPickRowListModel : public ListModel<FolderPickRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the folder picker")
public:
    explicit FolderPickRowListModel(QObject *parent);
    // Sets both parts in one call, so a caller who passes an empty error also clears an old one.
    // The rows stay as they are.
    void showState(bool loading, const QString &error)
    {
        setLoading(loading);
        setError(error);
    }
};

// Derives from QObject directly, so it holds its own scope and has no grid hooks. The initial
// lists are MEMBER properties: moc's code writes the member and emits the signal without running a
// setter, so assigning one does not by itself reach m_selection.
class FolderPickerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList initialAny MEMBER m_initialAny NOTIFY initialAnyChanged)
    Q_PROPERTY(QStringList initialAll MEMBER m_initialAll NOTIFY initialAllChanged)
    Q_PROPERTY(QStringList initialExcluded MEMBER m_initialExcluded NOTIFY initialExcludedChanged)
    Q_PROPERTY(FolderPickRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool allLogic READ allLogic WRITE setAllLogic NOTIFY allLogicChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(bool treeEmpty READ treeEmpty NOTIFY treeEmptyChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)

public:
    explicit FolderPickerController(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    AppScope *scope() const;
    void setScope(AppScope *scope);
    FolderPickRowListModel *rows() const { return m_rows; }
    // QML sees the logic as a flag; false stands for any value other than SetLogic::all.
    bool allLogic() const { return m_selection.logic == SetLogic::all; }
    void setAllLogic(bool all);
    // An exclusion is enough: one excluded folder with none included gives true.
    bool hasSelection() const { return !m_selection.included.isEmpty() || !m_selection.excluded.isEmpty(); }
    bool treeEmpty() const { return m_treeEmpty; }
    bool loading() const { return m_rows->loading(); }
    QString error() const { return m_rows->error(); }
    const QString &searchQuery() const { return m_selection.searchQuery; }
    void setSearchQuery(const QString &text);
    const SetSelection &selection() const { return m_selection; }

    Q_INVOKABLE void toggle(const QString &folderId, bool rightClick);
    Q_INVOKABLE void clearAll();

signals:
    void initialAnyChanged();
    void initialAllChanged();
    void initialExcludedChanged();
    void allLogicChanged();
    void hasSelectionChanged();
    void treeEmptyChanged();
    void loadingChanged();
    void errorChanged();
    void searchQueryChanged();
    void scopeChanged();
    void changed(const QStringList &any, const QStringList &all, const QStringList &excluded);

private:
    void publish(SetSelection next);
    void rebuildRows();

    QPointer<AppScope> m_scope;
    QStringList m_initialAny;
    QStringList m_initialAll;
    QStringList m_initialExcluded;
    SetSelection m_selection;
    // Starts false, so a tree that has not been read yet is not announced as empty.
    bool m_treeEmpty = false;
    FolderPickRowListModel *m_rows;
    PropertyNotifier m_notifier;
};

// ---- reactions

class ReactionFilterPickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList reactions READ reactions NOTIFY reactionsChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    Q_PROPERTY(QStringList recent READ recent NOTIFY recentChanged)

public:
    // This picker has no componentComplete step as the others do; its starting condition is handed
    // over through start().
    explicit ReactionFilterPickerController(QObject *parent = nullptr);
    // Defined in the source file because the unique_ptr must see the complete RecentReactions to
    // delete it, and here it is only declared.
    ~ReactionFilterPickerController() override;
    AppScope *scope() const;
    void setScope(AppScope *scope);
    const QStringList &reactions() const { return m_condition.reactions; }
    const QString &mode() const { return m_condition.mode; }
    static QStringList modes();
    // m_recent starts out null, so this can be asked before there is anything to read from.
    QStringList recent() const;

    // Seeds without reporting.
    Q_INVOKABLE void start(const QStringList &reactions, const QString &mode);
    Q_INVOKABLE QString modeLabel(const QString &mode) const;
    Q_INVOKABLE void pick(const QString &emoji);
    // Whether `reactions` holds `reaction` (the list passed in, so a binding follows it).
    Q_INVOKABLE static bool holds(const QStringList &reactions, const QString &reaction) { return reactions.contains(reaction); }
    Q_INVOKABLE void setMode(const QString &mode);

signals:
    void reactionsChanged();
    void modeChanged();
    void scopeChanged();
    void recentChanged();
    // Reports the whole condition, list and mode, after a change by the user; start() stays
    // silent, so opening the picker does not rewrite the chip.
    void changed(const QStringList &reactions, const QString &mode);

private:
    QPointer<AppScope> m_scope;
    std::unique_ptr<RecentReactions> m_recent;
    // Begins with no reactions and a mode from the start, so mode() is not empty before start() is
    // called.
    ReactionCondition m_condition{{}, QStringLiteral("contains")};
    PropertyNotifier m_notifier;
};
