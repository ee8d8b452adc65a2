// What the details panel inspects: the selected asset and the contextual selection around it.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_semantic_media.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>
#include <variant>

class AppScope;

struct AssetContextualSelection {
    bool operator==(const AssetContextualSelection &) const = default;
};
struct SpatialSelectionContextualSelection {
    SpatialSelection selection;
    bool operator==(const SpatialSelectionContextualSelection &) const = default;
};
struct TemporalSelectionContextualSelection {
    TemporalSelection selection;
    bool operator==(const TemporalSelectionContextualSelection &) const = default;
};
struct TemporalEventContextualSelection {
    TemporalEventAggregate aggregate;
    bool operator==(const TemporalEventContextualSelection &) const = default;
};
struct TemporalLandmarkContextualSelection {
    TemporalEventAggregate aggregate;
    TemporalLandmark landmark;
    bool operator==(const TemporalLandmarkContextualSelection &) const = default;
};
using ContextualSelection =
    std::variant<AssetContextualSelection, SpatialSelectionContextualSelection, TemporalSelectionContextualSelection,
                 TemporalEventContextualSelection, TemporalLandmarkContextualSelection>;

class ContextualSelectionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY stateChanged)
    Q_PROPERTY(bool isAsset READ isAsset NOTIFY stateChanged)

public:
    using QObject::QObject;
    const std::optional<ContextualSelection> &state() const { return m_state; }
    bool hasSelection() const { return m_state.has_value(); }
    bool isAsset() const { return m_state && std::holds_alternative<AssetContextualSelection>(*m_state); }
    const ContextualSelection &select(const ContextualSelection &selection);
    void clear();

signals:
    void stateChanged();

private:
    std::optional<ContextualSelection> m_state;
};

class SelectedAsset : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY stateChanged)
    Q_PROPERTY(QString assetId READ assetId NOTIFY stateChanged)

public:
    explicit SelectedAsset(AppScope &scope, QObject *parent = nullptr);

    const std::optional<Asset> &state() const { return m_state; }
    bool hasSelection() const { return m_state.has_value(); }
    QString assetId() const { return m_state ? m_state->id : QString(); }
    bool isSelected(const QString &assetId) const { return m_state && m_state->id == assetId; }

    // Marks the asset opened in the engine without waiting, corrects its missing-file flag
    // and makes it the inspected thing.
    void selectAsset(const Asset &asset);
    // The selected asset's record as a write left it: replaces it while it stays selected,
    // without opening it again (opening is itself a write).
    void refreshSelected(const Asset &asset);
    Q_INVOKABLE void clearSelection();
    // Drops the selection without touching the contextual selection (the library switch).
    void reset();

signals:
    void stateChanged();

private:
    void setState(std::optional<Asset> asset);

    AppScope &m_scope;
    std::optional<Asset> m_state;
};
