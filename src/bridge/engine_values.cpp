/*
 * Turns doubles and byte arrays into readable text, with fixed words for NaN and the infinities.
 */
#include "bridge/engine_values.h"

#include <cmath>

QString textOf(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // 3 would print as "3" and becomes "3.0"; "1e+30" already reads as a double.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString textOf(const QByteArray &v)
{
    QStringList parts;
    parts.reserve(v.size());
    // Without quint8 a byte such as 0xff could print as -1 instead of 255.
    for (char c : v)
        parts.append(QString::number(quint8(c)));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
