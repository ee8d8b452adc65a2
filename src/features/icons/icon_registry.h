// The fixed catalogue of built-in icons that folders, smart folders, tag groups and the library
// can carry. Icons are stored as text ids ("material:folder", "fa:camera_retro", ...); the
// registry turns a built-in id into a glyph of its set's icon font and answers the lenient
// lookup that ids stored without a set prefix need. Custom icon files are the resolver's job.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One character of an icon font. The family is the name the icon data uses; IconFonts maps it
// to the face actually loaded. The sets Debian has no font for draw from an SVG resource
// instead (`svg`, a ":/quonta/icon-glyphs/..." path built from the sets' npm data); their code
// point and family stay as stored ids were made with, so ids and lookups are unchanged.
struct IconGlyph {
    quint32 codePoint = 0;
    QString fontFamily;
    QString svg;

    friend bool operator==(const IconGlyph &, const IconGlyph &) = default;
};

namespace IconFontFamily {
inline const QString Material = QStringLiteral("MaterialIcons");
inline const QString FontAwesomeSolid = QStringLiteral("FontAwesomeSolid");
inline const QString FontAwesomeRegular = QStringLiteral("FontAwesomeRegular");
inline const QString FontAwesomeBrands = QStringLiteral("FontAwesomeBrands");
inline const QString Fluent = QStringLiteral("FluentSystemIcons-Regular");
inline const QString Line = QStringLiteral("Awesome Line Icons 1.3.0");
inline const QString Ionicons = QStringLiteral("Ionicons");
inline const QString Iconsax = QStringLiteral("iconsax");
inline const QString Simple = QStringLiteral("SimpleIcons");
} // namespace IconFontFamily

struct IconEntry {
    QString id;                       // set prefix and icon name
    IconGlyph icon;                   // what plain glyph drawing uses
    std::optional<IconGlyph> faIcon;  // only on "fa:" entries: the same glyph, drawn the Font Awesome way
    QString label;
    QString category;                 // the set's label
};

class IconRegistry {
public:
    IconRegistry() = delete;

    // The entry's glyph for `id`, tolerant of ids stored without a prefix or in another case;
    // `fallback` when nothing matches (custom ids never do).
    static IconGlyph getIconData(const std::optional<QString> &id, const IconGlyph &fallback);
    // Whether an id names an icon that can be drawn: a custom icon, or one the catalogue knows.
    static bool isDrawable(const QString &id);
    // Exact id only: the Font Awesome glyph of an "fa:" entry, nothing for every other id.
    static std::optional<IconGlyph> getFontAwesomeData(const std::optional<QString> &id);

    // The seven set labels, in table order.
    static QStringList categories();
    static QList<IconEntry> byCategory(const QString &category);

    // The whole table, in order. Built on first use, never changed afterwards.
    static const QList<IconEntry> &_all();
    // The label of an icon name: "_" becomes a blank, every word starts upper-case.
    static QString _humanize(const QString &name);

private:
    static IconEntry _m(const QString &name, const IconGlyph &glyph);
    static IconEntry _fa(const QString &name, const IconGlyph &glyph);
    static IconEntry _fl(const QString &name, const IconGlyph &glyph);
    static IconEntry _ln(const QString &name, const IconGlyph &glyph);
    static IconEntry _io(const QString &name, const IconGlyph &glyph);
    static IconEntry _ix(const QString &name, const IconGlyph &glyph);
    static IconEntry _si(const QString &name, const IconGlyph &glyph);
};
