/*
 * Converts between the text stored for a colour and the QColor to paint. resolve() takes the text
 * apart by its prefix: a theme role goes to roleColor(), while "#" hexadecimal and plain integers
 * go through parseInteger() and fromArgb(). toStorageString() is the way back and writes the role
 * form or the "#" form. No state is kept, so a stored role follows the theme simply because the
 * current roles are passed in with each call.
 */
#include "core/utils/color_resolver.h"

#include <QRegularExpression>

namespace {

// An integer in decimal or "0x" hexadecimal, with an optional sign; nothing on any other text
// or on a value too large for 64 bits.
std::optional<qint64> parseInteger(const QString &text)
{
    // The pattern is checked first because the number conversion alone would accept other
    // spellings. A leading zero does not mean octal: "010" is ten.
    static const QRegularExpression form(QStringLiteral("^([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString digits = m.captured(2);
    bool ok = false;
    qint64 value = 0;
    // The conversion gets the digits without "0x" and an explicit base, so "0x1F" is read as "1F"
    // in base 16 and gives 31.
    if (digits.size() > 1 && (digits.at(1) == QLatin1Char('x') || digits.at(1) == QLatin1Char('X')))
        value = digits.mid(2).toLongLong(&ok, 16);
    else
        value = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

// Keeps the low 32 bits as alpha, red, green, blue, so a colour saved as a signed 32-bit number
// also works: -14575885 becomes 0xFF2196F3.
QColor fromArgb(qint64 value)
{
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFF)));
}

} // namespace

// Names are compared exactly, including case. An optional colour the theme lacks is replaced by a
// related required one, so a valid theme colour always comes back.
QColor ColorResolver::roleColor(const QString &role, const ThemeColorRoles &t)
{
    if (role == QLatin1String("secondary"))
        return t.secondary;
    if (role == QLatin1String("tertiary"))
        return t.tertiary.value_or(t.secondary);
    if (role == QLatin1String("error"))
        return t.error;
    if (role == QLatin1String("primaryContainer"))
        return t.primaryContainer.value_or(t.primary);
    if (role == QLatin1String("secondaryContainer"))
        return t.secondaryContainer.value_or(t.secondary);
    if (role == QLatin1String("surface"))
        return t.surface;
    if (role == QLatin1String("inverseSurface"))
        return t.inverseSurface.value_or(t.onSurface);
    if (role == QLatin1String("outline"))
        return t.outline.value_or(t.onBackground);
    if (role == QLatin1String("canvasColor"))
        return t.extensionCanvas.value_or(t.canvasColor);
    if (role == QLatin1String("sidebarBackgroundColor"))
        return t.extensionGlass.value_or(t.surface);
    if (role == QLatin1String("cardColor"))
        return t.cardColor;
    if (role == QLatin1String("dividerColor"))
        return t.dividerColor;
    if (role == QLatin1String("surfaceContainerHighest"))
        return t.surfaceContainerHighest.value_or(t.surface);
    // Serves "primary" itself and also any name not matched above, so an unknown role gives the
    // primary colour and not the fallback of resolve().
    return t.primary;
}

QColor ColorResolver::resolve(const std::optional<QString> &text, const ThemeColorRoles &theme, const QColor &fallback)
{
    if (!text || text->isEmpty())
        return fallback;
    if (text->startsWith(kThemePrefix))
        return roleColor(text->mid(kThemePrefix.size()), theme);
    if (text->startsWith(QLatin1Char('#'))) {
        QString hex = text->mid(1);
        // Six digits carry no alpha, so an opaque one is added: "#2196F3" is read as FF2196F3.
        // Eight digits already start with alpha and stay as they are.
        if (hex.size() == 6)
            hex.prepend(QStringLiteral("FF"));
        // Only hexadecimal digits follow the "#"; a sign would make it another colour.
        if (hex.isEmpty() || hex.front() == QLatin1Char('+') || hex.front() == QLatin1Char('-'))
            return fallback;
        const auto value = parseInteger(QStringLiteral("0x") + hex);
        return value ? fromArgb(*value) : fallback;
    }
    const auto value = parseInteger(*text);
    return value ? fromArgb(*value) : fallback;
}

std::optional<QString> ColorResolver::toStorageString(const std::optional<QColor> &color, const std::optional<QString> &role)
{
    if (role)
        return kThemePrefix + *role;
    if (!color)
        return std::nullopt;
    // Padding to eight digits keeps leading zeros, so dropping the first two removes exactly the
    // alpha: ff2196f3 is stored as "#2196f3", and resolve() adds FF again.
    const QString argb = QStringLiteral("%1").arg(quint32(color->rgba()), 8, 16, QLatin1Char('0')).toLower();
    return QLatin1Char('#') + argb.mid(2);
}
