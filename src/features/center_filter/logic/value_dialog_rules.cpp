/*
 * Converts between the text typed in a value dialog and the numbers a filter stores. Sizes go from
 * text through readDecimal and bytesOf to bytes, and return through unitFor and sizeText;
 * sizeFactor serves both directions, so they agree on the units.
 */
#include "value_dialog_rules.h"

#include "filter_rules.h"

#include <QRegularExpression>
#include <cmath>

namespace ValueDialogRules {

Bound readDecimal(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return {false, std::nullopt};
    return {true, v};
}

std::optional<int> readWhole(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

double sizeFactor(const QString &unit)
{
    if (unit == QLatin1String("KB"))
        return 1024.0;
    if (unit == QLatin1String("MB"))
        return 1048576.0;
    if (unit == QLatin1String("GB"))
        return 1073741824.0;
    return 0;
}

std::optional<qint64> bytesOf(double value, const QString &unit)
{
    const double bytes = std::round(value * sizeFactor(unit));
    // The limit is 2^63, the first double too large for qint64; converting it would be undefined.
    // 1.5 "KB" passes as 1536.
    if (!std::isfinite(bytes) || std::abs(bytes) >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(bytes);
}

QString unitFor(std::optional<qint64> minBytes, std::optional<qint64> maxBytes)
{
    const std::optional<qint64> b = maxBytes ? maxBytes : minBytes;
    if (!b)
        return QStringLiteral("MB");
    if (*b < 1048576)
        return QStringLiteral("KB");
    if (*b < 1073741824)
        return QStringLiteral("MB");
    return QStringLiteral("GB");
}

QString sizeText(qint64 bytes, const QString &unit)
{
    QString text = QString::number(double(bytes) / sizeFactor(unit), 'f', 2);
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    // Zeros are cut only behind a point: 1536 bytes in "KB" go from "1.50" to "1.5", and 10240
    // from "10.00" to "10".
    if (text.contains(QLatin1Char('.')))
        text.remove(trailing);
    return text;
}

QString secondsText(double seconds)
{
    return FilterRules::realText(seconds);
}

} // namespace ValueDialogRules
