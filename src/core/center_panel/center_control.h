// The presentation controls of the library view (sort, layout, zoom, 3D gallery, the tag group
// page's mode, the random order's seed), loaded from the open library's settings and written
// back on every choice. Library data: it lives in the open library's scope, so a switch drops
// it, with a zoom save still waiting, and the next reader loads the new library's choices.
#pragma once

#include "core/center_panel/center_control_state.h"
#include "core/providers/provider.h"
#include "core/settings/settings_store.h"
#include "engine_types_filters.h"

#include <QProperty>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppScope;

// SortField as QML reads it.
class SortFieldValue {
    Q_GADGET
    QML_VALUE_TYPE(sortFieldValue)
    Q_PROPERTY(bool custom READ isCustom CONSTANT)
    // The standard field; dateAdded for a custom property.
    Q_PROPERTY(StandardSortFieldNs::StandardSortField standardField READ standardField CONSTANT)
    // The custom property's id and label; empty for a standard field.
    Q_PROPERTY(QString customId READ customId CONSTANT)
    Q_PROPERTY(QString customName READ customName CONSTANT)

public:
    SortFieldValue() = default;
    explicit SortFieldValue(SortField field) : m_field(std::move(field)) {}
    const SortField &field() const { return m_field; }
    bool isCustom() const { return m_field.asCustom() != nullptr; }
    StandardSortField standardField() const { return isCustom() ? StandardSortField::dateAdded : m_field.asStandard()->field; }
    QString customId() const { return isCustom() ? m_field.asCustom()->id : QString(); }
    QString customName() const { return isCustom() ? m_field.asCustom()->name : QString(); }

private:
    SortField m_field;
};

class CenterControl : public AsyncProvider<CenterControlState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the center panel's scope for the open library")
    // The loaded state, or the defaults while it loads or after its load failed.
    Q_PROPERTY(double zoomLevel READ zoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(SortFieldValue sortField READ sortField NOTIFY sortFieldChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortAscendingChanged)
    Q_PROPERTY(LayoutModeNs::LayoutMode layoutMode READ layoutMode NOTIFY layoutModeChanged)
    Q_PROPERTY(bool is3dGalleryEnabled READ is3dGalleryEnabled NOTIFY is3dGalleryEnabledChanged)
    Q_PROPERTY(bool isTagGroupAssetView READ isTagGroupAssetView NOTIFY isTagGroupAssetViewChanged)
    Q_PROPERTY(int randomSeed READ randomSeed NOTIFY randomSeedChanged)

public:
    // Reads and writes through `store`; follows the window's current filter.
    CenterControl(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *library);

    // What every reader uses: the loaded state, or the defaults.
    CenterControlState current() const;
    double zoomLevel() const { return current().zoomLevel; }
    SortFieldValue sortField() const { return SortFieldValue(current().sortField); }
    bool sortAscending() const { return current().sortAscending; }
    LayoutMode layoutMode() const { return current().layoutMode; }
    bool is3dGalleryEnabled() const { return current().is3dGalleryEnabled; }
    bool isTagGroupAssetView() const { return current().isTagGroupAssetView; }
    int randomSeed() const { return current().randomSeed; }

    // The user's choices. Each publishes at once and starts its writes without waiting for
    // them; before the state has loaded (or after its load failed) each changes nothing and
    // answers false.
    bool setSortField(const SortField &field);
    Q_INVOKABLE bool setStandardSortField(StandardSortFieldNs::StandardSortField field) { return setSortField(SortField::standard(field)); }
    Q_INVOKABLE bool setCustomSortField(const QString &id, const QString &name) { return setSortField(SortField::custom(id, name)); }
    Q_INVOKABLE bool setSortOrder(bool ascending);
    // Clamped to 0..1 and rounded to a hundredth; stored 250 ms after the last change.
    Q_INVOKABLE bool setZoomLevel(double zoom);
    Q_INVOKABLE bool setLayoutMode(LayoutModeNs::LayoutMode mode);
    Q_INVOKABLE bool set3dGalleryEnabled(bool enabled);
    Q_INVOKABLE bool setTagGroupAssetView(bool assets);
    Q_INVOKABLE bool reshuffle();

    // Whether a zoom change waits to be stored.
    bool hasPendingZoomSave() const { return m_zoomSave.isActive(); }

    static bool isRecentFilter(const AssetFilter &filter);

signals:
    void zoomLevelChanged();
    void sortFieldChanged();
    void sortAscendingChanged();
    void layoutModeChanged();
    void is3dGalleryEnabledChanged();
    void isTagGroupAssetViewChanged();
    void randomSeedChanged();

private:
    static QCoro::Task<CenterControlState> load(std::shared_ptr<SettingsStore> store, QPointer<QObject> filter);
    // The loaded state, or nothing (logged) when `operation` comes too early.
    std::optional<CenterControlState> loaded(const char *operation) const;
    AssetFilter currentFilter() const;
    void publish(CenterControlState state);
    void publishNewestFirst(CenterControlState state);
    void publishLayout(const CenterControlState &state);
    void announce();
    void write(const char *key, QString text);
    void saveZoom();
    void followFilter(const AssetFilter &filter);
    void dispose();

    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    QTimer m_zoomSave;
    double m_pendingZoom = 0;
    // The library the state was made for: a save that fires once another one is open is dropped.
    QString m_libraryId;
    bool m_disposed = false;
    CenterControlState m_shown;
};

// True while the user is changing the grid zoom, and shortly after; hover previews keep quiet
// meanwhile. The zoom controls set it, the grid and the hover cards read it.
class GridZoomInteraction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the center panel's scope")
    Q_PROPERTY(bool state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    bool state() const { return m_state.value(); }
    void setState(bool interacting) { m_state = interacting; }
    QBindable<bool> bindableState() { return &m_state; }

signals:
    void stateChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(GridZoomInteraction, bool, m_state, &GridZoomInteraction::stateChanged)
};
