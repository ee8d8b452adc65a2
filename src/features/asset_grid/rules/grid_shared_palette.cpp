/*
 * Turns an asset id into a palette, a plain colour list and one dominant colour, as three provider
 * families in a chain: the dominant colour reads the list, the list reads the palette, and each
 * watches the one before it. The palette itself comes from an engine call raced against a timer.
 * When that yields nothing usable, colours derived from a hash of the id stand in, so the same
 * asset gets the same tint each time, except for a spatial derived asset, which gets an empty
 * palette.
 */
#include "grid_shared_palette.h"

#include "core/providers/palette_source.h"

#include "api/colors.h"
#include "core/library/library_scope.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <cmath>

Q_LOGGING_CATEGORY(lcPalette, "quonta.grid.palette")

namespace AssetPalette {

quint64 stableHash(const QString &text)
{
    quint64 h = 5381;
    for (const QChar unit : text)
        h = h * 33 + unit.unicode();
    const qint64 asSigned = qint64(h);
    // Negating in unsigned arithmetic stays defined even for the lowest signed value, where a
    // signed negation would overflow. For "a" the hash is 5381 * 33 + 97 = 177670.
    return asSigned < 0 ? quint64(0) - h : h;
}

// One unreadable entry discards the whole list, so a caller gets either every colour or none. An
// empty input gives an empty list, not an absent one.
std::optional<QList<ParsedAssetPaletteColor>> parse(const QList<AssetPaletteColor> &entries)
{
    QList<ParsedAssetPaletteColor> out;
    out.reserve(entries.size());
    for (const AssetPaletteColor &entry : entries) {
        QString digits = entry.hex;
        const qsizetype sign = digits.indexOf(QLatin1Char('#'));
        if (sign >= 0)
            digits.remove(sign, 1);
        // QRgb is read as AARRGGBB, so six digits need an opaque alpha in front: "#336699" becomes
        // ff336699. Eight digits are taken with their own alpha.
        if (digits.size() == 6)
            digits.prepend(QLatin1String("ff"));
        bool ok = false;
        const uint argb = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty())
            return std::nullopt;
        out.append({QColor::fromRgba(QRgb(argb)), entry.hex, double(entry.percentage)});
    }
    return out;
}

AssetPaletteData madeUp(const QString &assetId)
{
    const int base = int(stableHash(assetId) % 360);
    AssetPaletteData data;
    data.madeUp = true;
    for (int i = 0; i < 4; ++i) {
        // The id "a" hashes to 177670, which gives base 190 and the hues 190, 280, 10 and 100.
        const int hue = (base + 90 * i) % 360;
        // The steps vary the four colours slightly. The lower clamp matters for the last one: 0.88
        // + 0.05 * sin(4.5) is about 0.831 and is raised to 0.85.
        const double saturation = std::clamp(0.88 + 0.05 * std::sin(1.5 * i), 0.85, 0.98);
        const double lightness = std::clamp(0.70 + 0.05 * std::cos(1.2 * i), 0.65, 0.80);
        const QColor hsl = QColor::fromHslF(float(hue / 360.0), float(saturation), float(lightness), 1.0f);
        // Rebuilt from the 8-bit channels so that the colour and its hex text describe exactly the
        // same value.
        const QColor rgb = QColor::fromRgb(hsl.red(), hsl.green(), hsl.blue());
        const QString hex = QStringLiteral("#%1%2%3")
                                .arg(rgb.red(), 2, 16, QLatin1Char('0'))
                                .arg(rgb.green(), 2, 16, QLatin1Char('0'))
                                .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
                                .toUpper();
        data.colors.append({rgb, hex, 25.0});
    }
    return data;
}

std::optional<QColor> pickDominantAssetColor(const QList<QColor> &colors)
{
    std::optional<QColor> best;
    double bestScore = 0;
    for (const QColor &c : colors) {
        // Distance from mid lightness costs double: saturation 0.9 at lightness 0.5 scores 0.9,
        // while saturation 1.0 at lightness 0.8 scores only 0.4. Black scores -1.
        const double score = c.hslSaturationF() - 2.0 * std::abs(c.lightnessF() - 0.5);
        // Scores can be negative, so the first colour is taken whatever its score; comparing with
        // the initial 0 alone could leave a dark or grey palette without a result.
        if (!best || score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

QColor fallbackDominantColor(const QString &assetId)
{
    return QColor::fromHslF(float((stableHash(assetId) % 360) / 360.0), 0.6f, 0.45f, 1.0f).toRgb();
}

} // namespace AssetPalette

namespace {

// One engine call raced against a time limit: the timer fires at the limit, or at once when the
// call settles first.
struct TimedPaletteCall {
    // The race is held through a shared pointer by both the waiting side and feed, so the timer
    // still exists when a late answer arrives after the limit.
    std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
    std::optional<QList<AssetPaletteColor>> value;
    QString error;
    bool settled = false;
};

// Both parameters are taken by value so that they live in the coroutine frame for as long as the
// call runs. Exceptions end up in `error` because nobody awaits this task.
QCoro::Task<void> feed(std::shared_ptr<TimedPaletteCall> race, QCoro::Task<QList<AssetPaletteColor>> call)
{
    try {
        race->value = co_await call;
    } catch (const std::exception &e) {
        race->error = errorText(e);
    } catch (...) {
        race->error = QStringLiteral("Unknown error");
    }
    // Set before the timer is restarted, so the woken side can tell an answer from a timeout.
    race->settled = true;
    race->timer->start(0);
}

QColor dominantOf(const QString &assetId, const QList<QColor> &colors)
{
    return AssetPalette::pickDominantAssetColor(colors).value_or(AssetPalette::fallbackDominantColor(assetId));
}

} // namespace

namespace {
// The kit's palette backdrop reads the palettes through the core, below the features: handed in
// as the program (or a test) that links the palettes starts.
const bool kPaletteSourceInstalled = [] {
    // The lookup of the palettes is made per request, so each call reaches those of the library
    // open in that scope.
    PaletteSource::install([](AppScope &s, const QString &assetId) { return AssetPalettes::of(s).assetPaletteProvider().get(assetId); });
    return true;
}();
} // namespace

AssetPalettes &AssetPalettes::of(AppScope &scope)
{
    QObject *library = scope.library();
    if (auto *existing = library->findChild<AssetPalettes *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AssetPalettes(scope, {}, library);
}

AssetPalettes::AssetPalettes(AppScope &scope, Dependencies deps, QObject *library)
    : QObject(library), m_scope(scope), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("assetPalettes"));
    // Only empty dependencies are filled in, so a caller can replace one call and keep the default
    // of the other.
    if (!m_deps.getAssetColors)
        m_deps.getAssetColors = [](QString id) { return api::getAssetColors(std::move(id)); };
    if (!m_deps.isSpatialDerived) {
        m_deps.isSpatialDerived = [this](QString id) -> QCoro::Task<bool> {
            // The entry stays in a local across the wait, and nothing after the wait touches
            // `this`.
            auto entry = PicturesScope::of(m_scope).derivedAssetPresentationProvider().get(id);
            const auto presentation = co_await entry->future();
            co_return presentation && presentation->kind == DerivedAssetPresentation::Kind::spatial;
        };
    }

    m_data = std::make_unique<ProviderFamily<QString, DataProvider>>(
        QStringLiteral("assetPaletteDataProvider"),
        [this](const QString &id) {
            // A new colour version of the asset recomputes its palette.
            auto version = PicturesScope::of(m_scope).colorVersionForAssetProvider().get(id);
            // The loader captures the version entry as well, which keeps the watched object alive
            // as long as the loader.
            auto *provider = new DataProvider(QStringLiteral("assetPaletteDataProvider(%1)").arg(id),
                                              [this, id, version]() { return loadPalette(id); });
            version->state();
            provider->watch(version.get(), &DerivedProviderBase::stateChanged);
            return provider;
        },
        FamilyLifetime::Kept, this);
    m_colors = std::make_unique<ProviderFamily<QString, ColorsProvider>>(
        QStringLiteral("assetPaletteProvider"),
        [this](const QString &id) {
            auto data = m_data->get(id);
            auto *provider = new ColorsProvider(QStringLiteral("assetPaletteProvider(%1)").arg(id),
                                                [data]() -> QCoro::Task<QList<QColor>> {
                                                    const AssetPaletteData palette = co_await data->future();
                                                    QList<QColor> colors;
                                                    // Order is kept and the shares are dropped, so the
                                                    // dominant colour is chosen without regard to how
                                                    // much of the picture a colour covers.
                                                    for (const auto &c : palette.colors)
                                                        colors.append(c.color);
                                                    co_return colors;
                                                });
            provider->watch(data.get(), &AsyncProviderBase::stateChanged);
            return provider;
        },
        FamilyLifetime::Kept, this);
    m_dominant = std::make_unique<ProviderFamily<QString, DominantProvider>>(
        QStringLiteral("dominantAssetColorProvider"),
        [this](const QString &id) {
            auto colors = m_colors->get(id);
            auto *provider = new DominantProvider(QStringLiteral("dominantAssetColorProvider(%1)").arg(id),
                                                  [colors, id]() -> QCoro::Task<QColor> {
                                                      const QList<QColor> list = co_await colors->future();
                                                      co_return dominantOf(id, list);
                                                  });
            provider->watch(colors.get(), &AsyncProviderBase::stateChanged);
            return provider;
        },
        FamilyLifetime::Kept, this);
}

AssetPalettes::~AssetPalettes() = default;

QCoro::Task<AssetPaletteData> AssetPalettes::loadPalette(QString assetId)
{
    QPointer<AssetPalettes> self(this);
    // A failing lookup fails the palette: it says nothing about colours.
    auto derivedCall = m_deps.isSpatialDerived(assetId);
    const bool spatial = co_await derivedCall;
    // The object may have been destroyed during the lookup, and the code below reads its members.
    if (!self)
        co_return AssetPaletteData();

    auto race = std::make_shared<TimedPaletteCall>();
    race->timer->setSingleShot(true);
    // Started before the engine call is made, so the limit also covers the time spent in starting
    // it.
    race->timer->start(m_deps.timeLimitMs);
    feed(race, m_deps.getAssetColors(assetId));
    // A call that finishes without suspending has settled by the time feed returns, so there is
    // nothing to wait for.
    if (!race->settled)
        co_await qCoro(race->timer.get(), &QTimer::timeout);
    race->timer->stop();

    QString failure;
    // Three outcomes set a failure text: no answer in time, a thrown error, and colours that do
    // not parse. An answered but empty list sets none, so it reaches the fallback below without a
    // warning.
    if (!race->settled)
        failure = QStringLiteral("timed out after %1 ms").arg(m_deps.timeLimitMs);
    else if (!race->value)
        failure = race->error;
    else if (!race->value->isEmpty()) {
        if (auto parsed = AssetPalette::parse(*race->value)) {
            AssetPaletteData data;
            data.colors = *parsed;
            co_return data;
        }
        failure = QStringLiteral("unreadable colour text");
    }
    if (!failure.isEmpty())
        qCWarning(lcPalette).noquote() << "Error fetching palette for" << assetId << ":" << failure;
    // A region's palette is its own or none; any other asset still gets a tint.
    if (spatial)
        co_return AssetPaletteData();
    co_return AssetPalette::madeUp(assetId);
}
