#include "features/icons/icon_fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QRawFont>

Q_LOGGING_CATEGORY(lcIconFonts, "quonta.icons.fonts")

namespace {

struct FontFile {
    QString family;
    QString path;
};

// Installed by fonts-material-design-icons-iconfont and r-cran-fontawesome (Font Awesome Free 6).
// The other sets have no Debian font: their glyphs are SVG resources (IconGlyph::svg).
const QList<FontFile> &fontFiles()
{
    static const QString fa = QStringLiteral("/usr/lib/R/site-library/fontawesome/fontawesome/webfonts/");
    static const QList<FontFile> files = {
        {IconFontFamily::Material,
         QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")},
        {IconFontFamily::FontAwesomeSolid, fa + QStringLiteral("fa-solid-900.ttf")},
        {IconFontFamily::FontAwesomeRegular, fa + QStringLiteral("fa-regular-400.ttf")},
        {IconFontFamily::FontAwesomeBrands, fa + QStringLiteral("fa-brands-400.ttf")},
    };
    return files;
}

struct LoadedFace {
    IconFace face;
    QRawFont raw; // answers which code points the face holds
};

const QHash<QString, LoadedFace> &loadedFaces()
{
    static const QHash<QString, LoadedFace> faces = [] {
        QHash<QString, LoadedFace> out;
        QStringList missing;
        for (const FontFile &file : fontFiles()) {
            if (file.path.isEmpty() || !QFileInfo::exists(file.path)) {
                missing << file.family;
                continue;
            }
            const int id = QFontDatabase::addApplicationFont(file.path);
            const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
            if (id < 0 || family.isEmpty()) {
                qCWarning(lcIconFonts) << "Cannot load the icon font" << file.path;
                missing << file.family;
                continue;
            }
            QRawFont raw(file.path, 16);
            out.insert(file.family, LoadedFace{IconFace{family, raw.styleName(), true}, raw});
        }
        if (!missing.isEmpty()) {
            qCInfo(lcIconFonts).noquote() << "No font installed for" << missing.join(QStringLiteral(", "))
                                          << "- those icons draw in whatever font the system falls back to";
        }
        return out;
    }();
    return faces;
}

} // namespace

int IconFonts::load()
{
    return int(loadedFaces().size());
}

IconFace IconFonts::faceFor(const IconGlyph &glyph)
{
    const QHash<QString, LoadedFace> &faces = loadedFaces();
    auto it = faces.constFind(glyph.fontFamily);
    if (it == faces.constEnd())
        return IconFace{glyph.fontFamily, {}, false};
    // A few icons the data marks as regular exist in the free fonts in the solid style only;
    // the solid glyph is the same icon, where the regular face would draw a blank box.
    if (glyph.fontFamily == IconFontFamily::FontAwesomeRegular && !it->raw.supportsCharacter(char32_t(glyph.codePoint))) {
        auto solid = faces.constFind(IconFontFamily::FontAwesomeSolid);
        if (solid != faces.constEnd() && solid->raw.supportsCharacter(char32_t(glyph.codePoint)))
            return solid->face;
    }
    return it->face;
}
