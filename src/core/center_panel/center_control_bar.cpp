/*
 * Turns byte totals, item counts and zoom values into the bar's texts and steps. The functions
 * keep no state; the count label passes its byte total through the size formatter.
 */
#include "core/center_panel/center_control_bar.h"

#include "localization/app_localizations.h"

#include <algorithm>
#include <array>
#include <cmath>

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static constexpr std::array<const char *, 5> units{"B", "KB", "MB", "GB", "TB"};
    double size = double(bytes);
    std::size_t divisions = 0;
    // The bound on divisions keeps the index inside the array, ending at TB; 5242880 divides twice
    // and gives "5.0 MB".
    while (size >= 1024 && divisions < units.size() - 1) {
        size /= 1024;
        ++divisions;
    }
    // The same digits in every language: the label puts the size in parentheses as it is.
    return QString::number(size, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[divisions]);
}

QString centerControlCountLabel(const AppLocalizations &texts, qsizetype selectedCount, std::optional<qsizetype> gridTotal,
                                qsizetype loadedCount, qint64 totalBytes)
{
    const MessageArgs size{{QStringLiteral("size"), formatBytes(totalBytes)}};
    if (selectedCount > 0)
        return texts.selectionSummary(double(selectedCount), size);
    // A known total of 0 counts as known; only an absent one falls back to the loaded count.
    return texts.itemSummary(double(gridTotal.value_or(std::max<qsizetype>(loadedCount, 0))), size);
}

namespace GridZoomSteps {

double stepped(double shown, double delta)
{
    const double target = std::clamp(shown + delta, 0.0, 1.0);
    // Rounding in twentieths brings an off-step zoom back onto a step: 0.43 + 0.05 is 0.48, times
    // 20 is 9.6, rounded 10, so 0.5.
    return std::round(target * divisions) / divisions;
}

bool canZoomOut(double shown) { return shown > 0; }
bool canZoomIn(double shown) { return shown < 1; }

QString percentLabel(double value)
{
    return QString::number(qRound(value * 100)) + QLatin1Char('%');
}

} // namespace GridZoomSteps
