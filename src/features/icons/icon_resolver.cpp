/*
 * Picks what to draw for an icon id: a font glyph, a Font Awesome glyph, a custom file or nothing.
 * plan takes the arguments QML passes, adds the resolver's library root and calls buildIcon, then
 * flattens the resulting IconDrawing into a map. buildIcon tries a custom path first and uses
 * glyphs when there is none or its file is not accepted. The library root is the one piece of
 * per-object state, so it has to be set before custom files can be drawn; the glyph table is
 * shared by all resolvers.
 */
#include "features/icons/icon_resolver.h"

#include "features/icons/icon_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Glyphs of the interface itself (arrows, checks, marks in dialogs and onboarding), drawn by
// QuontaIcon like any icon id as "ui:<Material icon name>". They are not in the registry, so the
// icon pickers never offer them and no library stores them.
const std::pair<const char *, quint32> kInterfaceGlyphs[] = {
    {"add_box", 0xE146},         {"arrow_back", 0xE5C4},        {"arrow_drop_down", 0xE5C5},
    {"auto_awesome", 0xE65F},    {"check", 0xE5CA},             {"chevron_right", 0xE5CC},
    {"data_object", 0xEAD3},     {"drive_file_rename", 0xE9A2}, {"edit", 0xE3C9},
    {"error_outline", 0xE001},   {"expand_more", 0xE5CF},       {"folder_open", 0xE2C8},
    {"image", 0xE3F4},           {"location_on", 0xE0C8},       {"manage_search", 0xF02F},
    {"moving", 0xE501},
    {"nightlight", 0xF03D},      {"wb_sunny", 0xE430},
};

const QHash<QString, IconGlyph> &glyphCache()
{
    // Filled on the first call and kept for the life of the process, so later lookups cost one
    // hash access.
    static const QHash<QString, IconGlyph> cache = [] {
        QHash<QString, IconGlyph> out;
        for (const IconEntry &e : IconRegistry::_all())
            out.insert(e.id, e.icon);
        // These go in under their own prefix, so "check" is found as "ui:check" with code point
        // 0xE5CA in the Material family.
        for (const auto &[name, codePoint] : kInterfaceGlyphs)
            out.insert(QStringLiteral("ui:") + QLatin1String(name), IconGlyph{codePoint, IconFontFamily::Material});
        return out;
    }();
    return cache;
}

std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

IconResolver::IconResolver(QObject *parent)
    : QObject(parent)
{
}

void IconResolver::setLibraryRoot(const std::optional<QString> &path)
{
    // Empty text becomes no value before the comparison, so going from no library to "" counts as
    // no change and emits nothing.
    const std::optional<QString> next = path ? present(*path) : std::nullopt;
    if (m_libraryRoot == next)
        return;
    // Stored before the signal, so a handler that reads the root sees the new one.
    m_libraryRoot = next;
    emit libraryRootChanged();
}

QString IconResolver::iconFolder(const QString &libraryRoot)
{
    return QDir(libraryRoot).filePath(QStringLiteral("assets/icons"));
}

IconGlyph IconResolver::folderOutlined()
{
    // The bundled Material font has no separate outlined style; this is its folder outline.
    return IconGlyph{0xE2C8, IconFontFamily::Material};
}

IconGlyph IconResolver::resolve(const std::optional<QString> &iconId)
{
    if (!iconId || iconId->isEmpty())
        return folderOutlined();
    // The match is exact, including case and prefix; the lenient lookup of getIconData is not used
    // here.
    return glyphCache().value(*iconId, folderOutlined());
}

CustomIconRef IconResolver::decodeCustomId(const std::optional<QString> &iconId,
                                           const std::optional<QString> &customPath)
{
    static const QString prefix = QStringLiteral("custom:");
    if (iconId && iconId->startsWith(prefix)) {
        // The search starts after the 7 characters of "custom:". In "custom:c:assets/icons/a.png"
        // the second colon is at 8, so the mode is "c" and the path starts at 9. In
        // "custom::a.png" it is at 7, which leaves an empty mode and a tinted icon. Further colons
        // stay part of the path.
        const qsizetype second = iconId->indexOf(QLatin1Char(':'), prefix.size());
        if (second >= 0) {
            const QString mode = iconId->mid(prefix.size(), second - prefix.size());
            return CustomIconRef{iconId->mid(second + 1), mode == QLatin1String("c")};
        }
    }
    // Also reached by a "custom:" id with no second colon, which then relies on customPath.
    return CustomIconRef{customPath, false};
}

bool IconResolver::staysInside(const QString &folder, const QString &path)
{
    // A missing icon folder has an empty canonical path. Without this test the base would become
    // "/" and accept any absolute path.
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The closing slash keeps a sibling such as "icons2" from passing as inside "icons"; the size
    // test below rules out the folder itself.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.size() > base.size() && path.startsWith(base);
}

std::optional<QString> IconResolver::customIconFile(const QString &libraryRoot, const QString &relativePath)
{
    // Ids come from library data, which may be shared or hand-edited: whatever the text says,
    // the file drawn is one that really lies in the icon folder.
    const QString folder = QFileInfo(iconFolder(libraryRoot)).canonicalFilePath();
    // filePath returns an absolute relativePath unchanged, so joining confines nothing; the check
    // on the canonical path does.
    const QFileInfo joined(QDir(libraryRoot).filePath(relativePath));
    const QString real = joined.canonicalFilePath(); // empty when missing or a dangling link
    if (real.isEmpty() || !staysInside(folder, real) || !QFileInfo(real).isFile())
        return std::nullopt;
    return real;
}

IconDrawing IconResolver::buildIcon(const std::optional<QString> &root, const std::optional<QString> &iconId,
                                    const std::optional<QColor> &color, const std::optional<QString> &customPath)
{
    const CustomIconRef ref = decodeCustomId(iconId, customPath);
    if (ref.path && !ref.path->isEmpty()) {
        // With a custom path but no library the result is Nothing, not a substitute glyph.
        if (!root)
            return IconDrawing{};
        // If the file is refused, control drops to the glyph part below, where a custom id ends as
        // the outlined folder and a registry id passed with customPath shows its own glyph.
        if (const std::optional<QString> file = customIconFile(*root, *ref.path)) {
            IconDrawing drawing;
            drawing.kind = IconDrawing::Kind::File;
            drawing.file = *file;
            // Decided on the stored name, as the user imported it, not on a link's target.
            const QString lower = ref.path->toLower();
            drawing.svg = lower.endsWith(QLatin1String(".svg"));
            drawing.animated = lower.endsWith(QLatin1String(".gif")) || lower.endsWith(QLatin1String(".webp"));
            // A full-colour icon drops the caller's colour here, which plan later reports as not
            // tinted.
            if (!ref.fullColor)
                drawing.color = color;
            return drawing;
        }
    }
    IconDrawing drawing;
    drawing.color = color;
    if (const std::optional<IconGlyph> fa = IconRegistry::getFontAwesomeData(iconId)) {
        drawing.kind = IconDrawing::Kind::FontAwesome;
        drawing.glyph = *fa;
    } else {
        drawing.kind = IconDrawing::Kind::Glyph;
        drawing.glyph = resolve(iconId);
    }
    return drawing;
}

QVariantMap IconResolver::plan(const QString &iconId, const QString &customPath, const QVariant &color) const
{
    std::optional<QColor> tint;
    // QML undefined arrives as an invalid variant and null as a null one; both must leave the tint
    // unset rather than turn into an invalid QColor.
    if (color.isValid() && !color.isNull())
        tint = color.value<QColor>();
    const IconDrawing drawing = buildIcon(present(iconId), tint, present(customPath));
    QVariantMap out;
    // The keys present depend on the kind, so a reader must look at "kind" first. The colour
    // itself is not in the map.
    switch (drawing.kind) {
    case IconDrawing::Kind::Nothing:
        out.insert(QStringLiteral("kind"), QStringLiteral("nothing"));
        break;
    case IconDrawing::Kind::Glyph:
    case IconDrawing::Kind::FontAwesome: {
        const IconFace face = IconFonts::faceFor(drawing.glyph);
        // fromUcs4 needs a char32_t pointer, hence the copy; it also writes code points above
        // 0xFFFF as surrogate pairs.
        const char32_t codePoint = drawing.glyph.codePoint;
        out.insert(QStringLiteral("kind"), drawing.kind == IconDrawing::Kind::Glyph ? QStringLiteral("glyph")
                                                                                   : QStringLiteral("fontAwesome"));
        out.insert(QStringLiteral("text"), QString::fromUcs4(&codePoint, 1));
        out.insert(QStringLiteral("family"), face.family);
        out.insert(QStringLiteral("styleName"), face.styleName);
        // Sets without a font draw the glyph's SVG, tinted like a mask.
        out.insert(QStringLiteral("glyphSvg"), drawing.glyph.svg);
        break;
    }
    case IconDrawing::Kind::File:
        out.insert(QStringLiteral("kind"), QStringLiteral("file"));
        out.insert(QStringLiteral("file"), drawing.file);
        out.insert(QStringLiteral("svg"), drawing.svg);
        out.insert(QStringLiteral("animated"), drawing.animated);
        out.insert(QStringLiteral("tinted"), drawing.color.has_value());
        break;
    }
    return out;
}
