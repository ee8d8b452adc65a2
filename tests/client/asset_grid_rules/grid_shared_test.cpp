// The grid's shared pieces without the engine: palette texts, the made-up palette (the same in
// every process, flagged as made up, never for a region), dominant colours, the missing-file set
// that keeps its last answer when a check fails, and the sub-folder switch across a library switch.
#include "bridge/wait_for.h"
#include "core/assets/missing_assets.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "features/asset_grid/rules/grid_shared_palette.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>

namespace {

// `share` is a float, and 40.5 and 9.5 are exact in binary, so they compare equal after widening
// to double.
AssetPaletteColor entry(const QString &hex, float share)
{
    AssetPaletteColor c;
    c.hex = hex;
    c.percentage = share;
    return c;
}

// An id whose hash modulo 360 is `hue`, found by trying suffixes.
QString idWithHue(int hue)
{
    // The loop has no upper bound: `hue` must lie in 0 to 359, since no remainder of 360 could
    // match another value and the search would never end.
    for (int i = 0;; ++i) {
        const QString id = QStringLiteral("asset-%1").arg(i);
        // The cast keeps the comparison unsigned on both sides; a negative `hue` would turn into a
        // huge number and never match.
        if (AssetPalette::stableHash(id) % 360 == quint64(hue))
            return id;
    }
}

// A palette call that never answers.
QCoro::Task<QList<AssetPaletteColor>> never()
{
    // The timer is never started, so its timeout never fires and the coroutine stays suspended at
    // the await.
    QTimer idle;
    co_await qCoro(&idle, &QTimer::timeout);
    co_return {};
}

} // namespace

// The fixture has no members: each slot builds its own scope, fakes and data, so the cases can run
// alone or in any order.
class GridSharedTest : public QObject {
    Q_OBJECT

private slots:
    void paletteTexts()
    {
        // Eight digits put alpha first: #80FF0000 reads as alpha 0x80 = 128 and red 0xFF = 255.
        // Six digits mean an opaque colour.
        const auto parsed = AssetPalette::parse({entry(QStringLiteral("#1a2b3c"), 40.5f), entry(QStringLiteral("#80FF0000"), 9.5f)});
        QVERIFY(parsed);
        QCOMPARE(parsed->size(), 2);
        QCOMPARE((*parsed)[0].color, QColor::fromRgb(0x1a, 0x2b, 0x3c));
        QCOMPARE((*parsed)[0].color.alpha(), 255);
        QCOMPARE((*parsed)[0].hex, QStringLiteral("#1a2b3c"));
        QCOMPARE((*parsed)[0].percentage, 40.5);
        QCOMPARE((*parsed)[1].color.alpha(), 128);
        QCOMPARE((*parsed)[1].color.red(), 255);
        // A text that is no colour yields no value at all rather than an empty list. The three
        // cases are a non-hex digit, no digits, and nine digits.
        QVERIFY(!AssetPalette::parse({entry(QStringLiteral("#12345g"), 1)}));
        QVERIFY(!AssetPalette::parse({entry(QStringLiteral("#"), 1)}));
        QVERIFY(!AssetPalette::parse({entry(QStringLiteral("#123456789"), 1)}));
    }

    void madeUpPaletteAndDominantColour()
    {
        // djb2 over UTF-16 units, wrapping in 64 bits.
        QCOMPARE(AssetPalette::stableHash(QString()), quint64(5381));
        // Each unit does hash × 33 + unit, starting from 5381: "a" gives 177573 + 97 = 177670, and
        // "ab" gives 177670 × 33 + 98 = 5863208.
        QCOMPARE(AssetPalette::stableHash(QStringLiteral("a")), quint64(5381 * 33 + 97));
        QCOMPARE(AssetPalette::stableHash(QStringLiteral("ab")), quint64((5381 * 33 + 97) * 33 + 98));

        // The four hues are 90 degrees apart, here 10, 100, 190 and 280. A starting hue below 90
        // keeps the last one under 360, so the check needs no wrap-around.
        const QString id = idWithHue(10);
        const AssetPaletteData data = AssetPalette::madeUp(id);
        QVERIFY(data.madeUp);
        QCOMPARE(data.colors.size(), 4);
        QCOMPARE(AssetPalette::madeUp(id), data);
        const double saturations[] = {0.88, 0.9299, 0.8871, 0.85};
        const double lightnesses[] = {0.75, 0.7181, 0.6631, 0.6552};
        for (int i = 0; i < 4; ++i) {
            const QColor c = data.colors[i].color;
            QVERIFY2(qAbs(c.hslHueF() * 360 - (10 + 90 * i)) < 1.0, qPrintable(QString::number(c.hslHueF() * 360)));
            QVERIFY2(qAbs(c.hslSaturationF() - saturations[i]) < 0.01, qPrintable(QString::number(c.hslSaturationF())));
            QVERIFY2(qAbs(c.lightnessF() - lightnesses[i]) < 0.005, qPrintable(QString::number(c.lightnessF())));
            QCOMPARE(data.colors[i].percentage, 25.0);
            QCOMPARE(data.colors[i].hex, c.name(QColor::HexRgb).toUpper());
        }

        QList<QColor> colors;
        for (const auto &c : data.colors)
            colors.append(c.color);
        // The third colour wins although the second is more saturated (0.9299 against 0.8871) and
        // the first is lighter, so neither list order nor saturation alone decides.
        QCOMPARE(AssetPalette::pickDominantAssetColor(colors), std::optional<QColor>(colors[2]));
        QVERIFY(!AssetPalette::pickDominantAssetColor({}));
        const QColor grey = QColor::fromRgb(128, 128, 128);
        // Colours without any saturation still give an answer; only the empty list gives none.
        QCOMPARE(AssetPalette::pickDominantAssetColor({grey, grey}), std::optional<QColor>(grey));

        // The fallback takes its hue from the id as the palette does, but with its own fixed
        // saturation and lightness.
        const QColor fallback = AssetPalette::fallbackDominantColor(id);
        QVERIFY(qAbs(fallback.hslHueF() * 360 - 10) < 1.0);
        QVERIFY(qAbs(fallback.hslSaturationF() - 0.6) < 0.01);
        QVERIFY(qAbs(fallback.lightnessF() - 0.45) < 0.01);
    }

    void paletteProvidersFlagWhatIsMadeUp()
    {
        AppScope scope;
        const QString failing = QStringLiteral("fails"), slow = QStringLiteral("slow"), empty = QStringLiteral("empty"),
                      region = QStringLiteral("region"), real = QStringLiteral("real");
        AssetPalettes::Dependencies deps;
        // Short, because the "slow" id has to run into this limit before its made-up palette
        // arrives.
        deps.timeLimitMs = 50;
        // The outer lambda is a plain function that picks a task; it does not suspend, so its
        // reference captures are read only during the call.
        deps.getAssetColors = [&](QString id) -> QCoro::Task<QList<AssetPaletteColor>> {
            if (id == slow)
                return never();
            // This coroutine captures nothing and takes the id by value. The lambda object is a
            // temporary that may be gone before the task finishes, while parameters are copied
            // into the coroutine's own frame.
            return [](QString id) -> QCoro::Task<QList<AssetPaletteColor>> {
                if (id == QLatin1String("fails") || id == QLatin1String("region"))
                    throw AppException(QStringLiteral("no colours"));
                if (id == QLatin1String("empty"))
                    co_return {};
                co_return {entry(QStringLiteral("#102030"), 60), entry(QStringLiteral("#C04040"), 40)};
            }(id);
        };
        deps.isSpatialDerived = [&](QString id) -> QCoro::Task<bool> { co_return id == QLatin1String("region"); };
        auto *palettes = new AssetPalettes(scope, deps, scope.library());

        // Three ways to have no colours, an exception, a timeout and an empty answer, must end in
        // the same palette that the id alone gives.
        for (const QString &id : {failing, slow, empty}) {
            const AssetPaletteData data = quonta::waitFor(palettes->assetPaletteDataProvider().get(id)->future());
            QVERIFY2(data.madeUp, qPrintable(id));
            QCOMPARE(data, AssetPalette::madeUp(id));
        }
        const AssetPaletteData own = quonta::waitFor(palettes->assetPaletteDataProvider().get(real)->future());
        QVERIFY(!own.madeUp);
        QCOMPARE(own.colors.size(), 2);
        // #C04040 is chosen with a share of 40 over #102030 with 60, so the larger share does not
        // win by itself.
        QCOMPARE(quonta::waitFor(palettes->dominantAssetColorProvider().get(real)->future()), QColor::fromRgb(0xC0, 0x40, 0x40));

        // A region without its palette shows none and takes the fallback tint.
        const AssetPaletteData regionData = quonta::waitFor(palettes->assetPaletteDataProvider().get(region)->future());
        // The colour call throws for this id just as it does for "fails"; only the answer of
        // `isSpatialDerived` separates the two results.
        QVERIFY(regionData.colors.isEmpty());
        QVERIFY(!regionData.madeUp);
        QCOMPARE(quonta::waitFor(palettes->dominantAssetColorProvider().get(region)->future()), AssetPalette::fallbackDominantColor(region));
        QCOMPARE(quonta::waitFor(palettes->assetPaletteProvider().get(failing)->future()).size(), 4);
    }

    void missingAssetsKeepTheLastAnswer()
    {
        // The repeated "a" must collapse, as the provider's value is a set.
        QStringList answer{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
        bool fail = false;
        int calls = 0;
        // The lambda holds references to `answer`, `fail` and `calls`, so these must be declared
        // before `missing` in order to outlive it.
        MissingAssets missing({.verify = [&]() -> QCoro::Task<QList<QString>> {
            ++calls;
            if (fail)
                throw AppException(QStringLiteral("engine gone"));
            co_return answer;
        }});
        QCOMPARE(quonta::waitFor(missing.future()), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

        fail = true;
        quonta::waitFor(missing.verifyReferencedAssets());
        QCOMPARE(missing.peek().value(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
        // Invalidating forces a new check, which fails too; the earlier set has to survive even
        // this rebuild.
        missing.invalidate();
        QCOMPARE(quonta::waitFor(missing.future()), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

        fail = false;
        answer = {QStringLiteral("c")};
        quonta::waitFor(missing.verifyReferencedAssets());
        // A successful check replaces the set instead of adding to it: "a" and "b" are gone.
        QCOMPARE(missing.peek().value(), QSet<QString>{QStringLiteral("c")});
        QVERIFY(missing.clear().isEmpty());
        QVERIFY(missing.peek().value().isEmpty());
        // One check for the first read, one failed, one after the invalidation and one successful;
        // `clear` and `peek` ask for none.
        QCOMPARE(calls, 4);
    }

    void windowFlagsAcrossASwitch()
    {
        AppScope scope;
        auto &shared = GridSharedScope::of(scope);
        QCOMPARE(&GridSharedScope::of(scope), &shared);
        QVERIFY(!shared.includeSubfoldersProvider()->state());
        // The default is false, so only a value of true can show whether the switch resets the
        // flag.
        shared.includeSubfoldersProvider()->setState(true);
        scope.resetForLibrarySwitch();
        QVERIFY2(shared.includeSubfoldersProvider()->state(), "the switch keeps the view setting");
    }
};

// The timers and coroutines need an event loop but no window system, and QColor works as a plain
// value without a GUI application.
QTEST_GUILESS_MAIN(GridSharedTest)
#include "grid_shared_test.moc"
