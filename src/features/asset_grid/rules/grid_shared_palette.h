// An asset's colour palette and its dominant colour. A palette the engine cannot give in time is
// replaced by made-up colours so a card still has a tint; the list says so, and a view shows no
// percentages for it.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_assets.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppScope;

struct ParsedAssetPaletteColor {
    QColor color;
    QString hex;       // as the engine gave it, or "#RRGGBB" for a made-up colour
    double percentage; // the share of the picture it covers
    bool operator==(const ParsedAssetPaletteColor &) const = default;
};

struct AssetPaletteData {
    QList<ParsedAssetPaletteColor> colors;
    // Invented after a failed, slow or empty answer: the colours tint, their shares mean nothing.
    bool madeUp = false;
    bool operator==(const AssetPaletteData &) const = default;
};

namespace AssetPalette {

// The same for a text in every process: 5381, then × 33 + each UTF-16 unit, wrapping in 64 bits;
// the absolute value.
quint64 stableHash(const QString &text);
// The engine's entries in order; absent when a colour text does not read.
std::optional<QList<ParsedAssetPaletteColor>> parse(const QList<AssetPaletteColor> &entries);
// Four pastel colours 90 degrees of hue apart, from the id's hash.
AssetPaletteData madeUp(const QString &assetId);
// The colour whose saturation stands out most from mid lightness; the first on a tie.
std::optional<QColor> pickDominantAssetColor(const QList<QColor> &colors);
// Hue from the id's hash, saturation 0.6, lightness 0.45.
QColor fallbackDominantColor(const QString &assetId);

} // namespace AssetPalette

// The open library's palettes, one entry per asset id, kept until the asset's colour version
// rises or the entry is invalidated. A child of the library's scope, made on first use.
class AssetPalettes : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The engine's palette of an asset; empty: the engine's own.
        std::function<QCoro::Task<QList<AssetPaletteColor>>(QString)> getAssetColors;
        // Whether an id is a region of another asset (its palette is never made up); empty: the
        // library's derived-asset lookup.
        std::function<QCoro::Task<bool>(QString)> isSpatialDerived;
        int timeLimitMs = 5000;
    };

    static AssetPalettes &of(AppScope &scope);
    AssetPalettes(AppScope &scope, Dependencies deps, QObject *library);
    ~AssetPalettes() override;

    using DataProvider = AsyncProvider<AssetPaletteData>;
    using ColorsProvider = AsyncProvider<QList<QColor>>;
    using DominantProvider = AsyncProvider<QColor>;
    ProviderFamily<QString, DataProvider> &assetPaletteDataProvider() const { return *m_data; }
    ProviderFamily<QString, ColorsProvider> &assetPaletteProvider() const { return *m_colors; }
    ProviderFamily<QString, DominantProvider> &dominantAssetColorProvider() const { return *m_dominant; }

private:
    QCoro::Task<AssetPaletteData> loadPalette(QString assetId);

    AppScope &m_scope;
    Dependencies m_deps;
    std::unique_ptr<ProviderFamily<QString, DataProvider>> m_data;
    std::unique_ptr<ProviderFamily<QString, ColorsProvider>> m_colors;
    std::unique_ptr<ProviderFamily<QString, DominantProvider>> m_dominant;
};
