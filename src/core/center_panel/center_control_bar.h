// What the control bar above the grid computes: the size text, the count label and the steps of
// the zoom slider. Kept apart from the bar's view so each rule is checked on its own.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class AppLocalizations;

// "0 B" for nothing; else one decimal and the largest unit up to TB that keeps the number at
// least 1 ("500.0 B", "1.5 KB"; 1024 TB and more stay in TB).
QString formatBytes(qint64 bytes);

// The bar's label: the selection's count when something is selected, else the grid's total
// (its known total, else the number of loaded assets), each with `totalBytes` formatted.
QString centerControlCountLabel(const AppLocalizations &texts, qsizetype selectedCount, std::optional<qsizetype> gridTotal,
                                qsizetype loadedCount, qint64 totalBytes);

// The zoom slider: steps of 0.05 between 0 and 1.
namespace GridZoomSteps {
inline constexpr double step = 0.05;
inline constexpr int divisions = 20;
// Where a zoom button moves `shown` (by +step or -step): clamped to 0..1, then onto the nearest
// multiple of the step (0.43 up goes to 0.5, 0.97 up to 1).
double stepped(double shown, double delta);
bool canZoomOut(double shown);
bool canZoomIn(double shown);
// The label shown while dragging: "45%".
QString percentLabel(double value);
} // namespace GridZoomSteps
