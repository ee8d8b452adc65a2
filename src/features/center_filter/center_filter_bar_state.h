// The filter bar above the grid: its kind buttons (the pinned kinds that open something), its
// chips (one per active center filter), the pinning menu's two lists, what a kind's click opens,
// and the menus' reports turned into chips through the center filters.
#pragma once

#include "core/models/center_filter.h"
#include "core/models/list_model.h"
#include "features/center_filter/logic/filter_kinds.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;
class CenterFiltersNotifier;
class Localization;
class PinnedFilters;
class SearchQuery;

struct KindButtonRow {
    QString kindId;
    QString label;
    QString icon;
    bool active = false;
    bool operator==(const KindButtonRow &) const = default;
};

struct FilterChipRow {
    QString chipId;
    QString caption;
    bool isColor = false;
    QStringList dots;  // at most four colour texts
    int moreDots = 0;  // colours beyond the four
    bool operator==(const FilterChipRow &) const = default;
};

struct PinRow {
    QString kindId;
    QString label;
    QString icon;
    bool operator==(const PinRow &) const = default;
};

class KindButtonListModel : public ListModel<KindButtonRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the filter bar")
public:
    explicit KindButtonListModel(QObject *parent);
};

class FilterChipListModel : public ListModel<FilterChipRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the filter bar")
public:
    explicit FilterChipListModel(QObject *parent);
};

class PinRowListModel : public ListModel<PinRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the filter bar")
public:
    explicit PinRowListModel(QObject *parent);
};

class CenterFilterBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(KindButtonListModel *kinds READ kinds CONSTANT)
    // The chips last first: the right run lays out from the bar's right edge (mirrored), so the
    // row reads in the list's order and an edited chip, moved to the end, stands rightmost.
    Q_PROPERTY(FilterChipListModel *chips READ chips CONSTANT)
    Q_PROPERTY(PinRowListModel *pinnedRows READ pinnedRows CONSTANT)
    Q_PROPERTY(PinRowListModel *availableRows READ availableRows CONSTANT)
    // The pinned rows as the reorderable list takes them: { id, label, icon }.
    Q_PROPERTY(QVariantList pinnedItems READ pinnedItems NOTIFY pinRowsChanged)
    Q_PROPERTY(bool pinsLoaded READ pinsLoaded NOTIFY pinsLoadedChanged)
    // Some chip or a search (not only spaces) is active: the chips' side of the bar shows.
    Q_PROPERTY(bool rightRegionShown READ rightRegionShown NOTIFY rightRegionShownChanged)
    Q_PROPERTY(QString pinSearch READ pinSearch WRITE setPinSearch NOTIFY pinSearchChanged)

public:
    explicit CenterFilterBarState(QObject *parent = nullptr);
    ~CenterFilterBarState() override;

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    KindButtonListModel *kinds() const { return m_kinds; }
    FilterChipListModel *chips() const { return m_chips; }
    PinRowListModel *pinnedRows() const { return m_pinnedRows; }
    PinRowListModel *availableRows() const { return m_availableRows; }
    bool pinsLoaded() const;
    QVariantList pinnedItems() const;
    bool rightRegionShown() const { return m_rightRegionShown; }
    const QString &pinSearch() const { return m_pinSearch; }
    void setPinSearch(const QString &text);
    PinnedFilters *pinnedFilters() const { return m_pins; }
    // The fixed kinds, then the custom fields of the tag group whose page is shown.
    QList<FilterDefinition> catalogue() const;
    // A "custom_" kind's field type from the catalogue; none for the other kinds and for a field
    // the shown page does not define.
    std::optional<QString> customFieldTypeOf(const QString &kindId) const;

    Q_INVOKABLE void removeChip(const QString &chipId);
    Q_INVOKABLE void togglePin(const QString &kindId);
    // Ignored while a search is entered: the rows shown are then not the whole pinned list.
    Q_INVOKABLE void reorderPins(int oldIndex, int newIndex);
    // The menu a kind's click opens: "favorite", "rating", "reaction", "color", "tags",
    // "folders", "shapes", "types", "generic", or the value dialog's type name ("" for none).
    Q_INVOKABLE QString menuOf(const QString &kindId) const;
    Q_INVOKABLE QString genericMenuText(const QString &kindId) const;
    // A select field's options in schema order (empty when it gives none).
    Q_INVOKABLE QStringList kindOptions(const QString &kindId) const;

    // ---- what the menus open with
    // "true", "false" or "" for none.
    Q_INVOKABLE QString favoriteValue() const;
    // { stars: int (0 for none), mode: text ("" for none) }
    Q_INVOKABLE QVariantMap ratingStart() const;
    // { reactions: list, mode: text }
    Q_INVOKABLE QVariantMap reactionStart() const;
    // { colors: list of "#RRGGBB", color: "#RRGGBB" or "", mode: text, tolerance: int }
    Q_INVOKABLE QVariantMap colorStart() const;
    // { any, all, excluded } of the "tag", "folder" or "shape" chip.
    Q_INVOKABLE QVariantMap setStart(const QString &type) const;
    // { includedExtensions, excludedExtensions, includedMimeTypes, excludedMimeTypes }
    Q_INVOKABLE QVariantMap typeStart() const;

    // ---- the menus' reports
    Q_INVOKABLE void applyFavorite(bool favoritesOnly);
    Q_INVOKABLE void applyRating(int stars, const QString &mode);
    Q_INVOKABLE void clearRating();
    Q_INVOKABLE void applyReaction(const QStringList &reactions, const QString &mode);
    Q_INVOKABLE void applyColors(const QList<QColor> &colors, const QString &mode, int tolerance);
    Q_INVOKABLE void applyTags(const QStringList &any, const QStringList &all, const QStringList &excluded);
    Q_INVOKABLE void applyFolders(const QStringList &any, const QStringList &all, const QStringList &excluded);
    Q_INVOKABLE void applyShapes(const QStringList &any, const QStringList &all, const QStringList &excluded);
    Q_INVOKABLE void applyTypes(const QStringList &included, const QStringList &excluded);

signals:
    void scopeChanged();
    void pinsLoadedChanged();
    void rightRegionShownChanged();
    void pinSearchChanged();
    void pinRowsChanged();

private:
    const AppLocalizations &texts() const;
    CenterFiltersNotifier *centerFilters() const;
    QList<ActiveCenterFilter> currentChips() const;
    void replaceChip(const QString &type, const std::optional<ActiveCenterFilter> &chip);
    void followLibrary();
    void rebuildKinds();
    void rebuildChips();
    void rebuildPinRows();
    void updateRightRegion();

    QPointer<AppScope> m_scope;
    QPointer<Localization> m_localization;
    PinnedFilters *m_pins = nullptr;
    KindButtonListModel *m_kinds;
    FilterChipListModel *m_chips;
    PinRowListModel *m_pinnedRows;
    PinRowListModel *m_availableRows;
    bool m_rightRegionShown = false;
    QString m_pinSearch;
};
