/*
 * Holds the built-in icons as one constant table and answers lookups by id and by category. Each
 * row is written through a builder for its set, which turns a short name and a glyph into an entry
 * with a prefixed id, a readable name and a category; sets drawn from SVG also get a resource
 * path. The table and its list of lower-cased ids are built on first use and only read after that.
 * Lookups walk from the top, so row order decides which icon a loosely written id finds.
 * isDrawable asks getIconData, so both accept the same registry ids.
 */
#include "features/icons/icon_registry.h"

namespace {

// These helpers tie a code point to its font family. The number alone does not identify an icon,
// because the sets reuse the same values: 0xF198 is Fluent's "arrow_trending" and also the Font
// Awesome brand glyph used for "slack".
IconGlyph material(quint32 cp) { return {cp, IconFontFamily::Material}; }
IconGlyph faSolid(quint32 cp) { return {cp, IconFontFamily::FontAwesomeSolid}; }
// The family given here is a preference: IconFonts::faceFor draws the glyph from the solid face
// when the regular one lacks the code point and the solid one has it.
IconGlyph faRegular(quint32 cp) { return {cp, IconFontFamily::FontAwesomeRegular}; }
// Used by a single row, "slack", which belongs to the Simple set but is drawn from this font.
IconGlyph faBrands(quint32 cp) { return {cp, IconFontFamily::FontAwesomeBrands}; }
// Code points need the full 32 bits: Fluent's "calendar" is 0xF0285, which does not fit in 16 bits
// and takes two UTF-16 units in a QString.
IconGlyph fluent(quint32 cp) { return {cp, IconFontFamily::Fluent}; }
IconGlyph line(quint32 cp) { return {cp, IconFontFamily::Line}; }
IconGlyph ionicons(quint32 cp) { return {cp, IconFontFamily::Ionicons}; }
IconGlyph iconsax(quint32 cp) { return {cp, IconFontFamily::Iconsax}; }
// For the five sets from fluent() to simple(), the family also serves as the mark svgEntry
// compares to decide whether a row gets an SVG path.
IconGlyph simple(quint32 cp) { return {cp, IconFontFamily::Simple}; }

// The common part of every row. The prefix brings its own colon, so "material:" and "folder_open"
// give the id "material:folder_open" and the readable name "Folder Open". The loose lookup in
// getIconData relies on that colon to find where the short name begins.
IconEntry entry(const QString &prefix, const QString &category, const QString &name, const IconGlyph &glyph)
{
    // The values go in by position, and the last two are both strings, so swapping them would pass
    // the compiler unnoticed. The empty optional is the Font Awesome glyph, which only _fa fills
    // in afterwards.
    return IconEntry{prefix + name, glyph, std::nullopt, IconRegistry::_humanize(name), category};
}

// An entry of a set drawn from SVG: the glyph built for it from the set's data, named after the
// entry (extract_glyphs.py writes exactly these files). A row drawn from another font (the
// Simple set's Font Awesome brand) keeps its font.
IconEntry svgEntry(const QString &folder, const QString &ownFamily, const QString &prefix, const QString &category,
                   const QString &name, const IconGlyph &glyph)
{
    // Built like any other row first, so the id, name and category follow the same rules in the
    // SVG sets as in the font sets; only the path is added.
    IconEntry e = entry(prefix, category, name, glyph);
    // "figma" carries the Simple family and gets ":/quonta/icon-glyphs/simple/figma.svg"; "slack"
    // carries the brands family and gets no path. The file is named after the raw short name,
    // underscores included, so changing a name changes both the stored id and the file that is
    // looked for.
    if (glyph.fontFamily == ownFamily)
        e.icon.svg = QStringLiteral(":/quonta/icon-glyphs/%1/%2.svg").arg(folder, name);
    return e;
}

// Lower-cased ids, in table order, for the case-blind step of the lenient lookup.
const QStringList &lowerIds()
{
    // Built once, on the first loose lookup, so that later ones need not lower-case the whole
    // table again.
    static const QStringList ids = [] {
        QStringList out;
        // Exactly one string per row, in the same order: getIconData finds a position in this list
        // and uses it as an index into _all(). Skipping, sorting or merging ids here would make it
        // return the wrong icon.
        for (const IconEntry &e : IconRegistry::_all())
            out << e.id.toLower();
        return out;
    }();
    return ids;
}

} // namespace

// The "material:" prefix is written out a second time in getIconData, which puts it before bare
// names. The two must stay the same, or bare names would no longer be found by that step.
IconEntry IconRegistry::_m(const QString &name, const IconGlyph &glyph)
{
    return entry(QStringLiteral("material:"), QStringLiteral("Material"), name, glyph);
}

// Takes a glyph of any Font Awesome style; the id and the category do not show which. "fa:heart"
// is a regular glyph and "fa:film" a solid one, and the difference lies only in the glyph's
// family.
IconEntry IconRegistry::_fa(const QString &name, const IconGlyph &glyph)
{
    IconEntry e = entry(QStringLiteral("fa:"), QStringLiteral("FontAwesome"), name, glyph);
    // The glyph is stored twice: `icon` serves the general lookup, while `faIcon` marks the row as
    // Font Awesome and is what getFontAwesomeData returns. No other builder sets it.
    e.faIcon = glyph;
    return e;
}

// The first of the builders for SVG sets. The lower-case word is used for the resource folder and,
// with a colon, for the id prefix; the capitalised one is the category and must match the text in
// categories().
IconEntry IconRegistry::_fl(const QString &name, const IconGlyph &glyph)
{
    return svgEntry(QStringLiteral("fluent"), IconFontFamily::Fluent, QStringLiteral("fluent:"), QStringLiteral("Fluent"), name, glyph);
}

// Short names are unique only within their set, and the prefix keeps them apart: "heart" exists as
// "fa:heart", "fluent:heart", "line:heart", "ion:heart" and "iconsax:heart".
IconEntry IconRegistry::_ln(const QString &name, const IconGlyph &glyph)
{
    return svgEntry(QStringLiteral("line"), IconFontFamily::Line, QStringLiteral("line:"), QStringLiteral("Line"), name, glyph);
}

// Here the short form and the category differ: the folder and prefix are "ion", the category is
// "Ionicons". "musical_notes" becomes "ion:musical_notes", reads
// ":/quonta/icon-glyphs/ion/musical_notes.svg" and is listed under "Ionicons". A category cannot
// therefore be worked out from an id's prefix.
IconEntry IconRegistry::_io(const QString &name, const IconGlyph &glyph)
{
    return svgEntry(QStringLiteral("ion"), IconFontFamily::Ionicons, QStringLiteral("ion:"), QStringLiteral("Ionicons"), name, glyph);
}

// "magic_star" becomes "iconsax:magic_star", with the readable name "Magic Star" and the file
// "iconsax/magic_star.svg" below the glyph folder.
IconEntry IconRegistry::_ix(const QString &name, const IconGlyph &glyph)
{
    return svgEntry(QStringLiteral("iconsax"), IconFontFamily::Iconsax, QStringLiteral("iconsax:"), QStringLiteral("Iconsax"), name, glyph);
}

// The one set whose rows may bring a glyph of a foreign family. Such a row still gets the
// "simple:" prefix and the "Simple" category, so the picker lists it with its set whatever font
// draws it.
IconEntry IconRegistry::_si(const QString &name, const IconGlyph &glyph)
{
    return svgEntry(QStringLiteral("simple"), IconFontFamily::Simple, QStringLiteral("simple:"), QStringLiteral("Simple"), name, glyph);
}

// The ids and code points are stored in users' libraries: entries are only ever appended to a
// set, never renamed or renumbered. Material and Font Awesome code points are those of the
// bundled fonts; a trailing comment names the font's icon where it differs from the id.
const QList<IconEntry> &IconRegistry::_all()
{
    // Filled on the first call and shared by all later ones. The builders run during this
    // initialisation, so they must not call _all() or anything that does: re-entering a static
    // that is still being initialised is undefined behaviour. Order matters across sets too. The
    // bare name "heart" has no Material row and finds "fa:heart", the first row ending in
    // ":heart"; a "heart" appended to Material would take over that name, although no existing row
    // had changed.
    static const QList<IconEntry> table = {
        // Material
        _m(QStringLiteral("folder"), material(0xE2C7)),
        _m(QStringLiteral("folder_open"), material(0xE2C8)),
        _m(QStringLiteral("folder_special"), material(0xE617)),
        _m(QStringLiteral("star"), material(0xE838)),
        _m(QStringLiteral("favorite"), material(0xE87D)),
        _m(QStringLiteral("image"), material(0xE3F4)),
        _m(QStringLiteral("movie"), material(0xE02C)),
        _m(QStringLiteral("music_note"), material(0xE405)),
        _m(QStringLiteral("work"), material(0xE8F9)),
        _m(QStringLiteral("school"), material(0xE80C)),
        _m(QStringLiteral("palette"), material(0xE40A)),
        _m(QStringLiteral("camera"), material(0xE3B0)), // camera_alt
        _m(QStringLiteral("code"), material(0xE86F)),
        _m(QStringLiteral("archive"), material(0xE149)),
        _m(QStringLiteral("bookmark"), material(0xE866)),
        _m(QStringLiteral("home"), material(0xE88A)),
        _m(QStringLiteral("pets"), material(0xE91D)),
        _m(QStringLiteral("sports_esports"), material(0xEA28)),
        _m(QStringLiteral("travel"), material(0xE539)), // flight
        _m(QStringLiteral("restaurant"), material(0xE56C)),
        _m(QStringLiteral("shopping"), material(0xF1CC)), // shopping_bag
        _m(QStringLiteral("science"), material(0xEA4B)),
        _m(QStringLiteral("build"), material(0xE869)),
        _m(QStringLiteral("bolt"), material(0xEA0B)),
        _m(QStringLiteral("brush"), material(0xE3AE)),
        _m(QStringLiteral("cloud"), material(0xE2BD)),
        _m(QStringLiteral("diamond"), material(0xEAD5)),
        _m(QStringLiteral("trophy"), material(0xEA23)), // emoji_events
        _m(QStringLiteral("explore"), material(0xE87A)),
        _m(QStringLiteral("flag"), material(0xE153)),
        _m(QStringLiteral("landscape"), material(0xE3F7)),
        _m(QStringLiteral("fire"), material(0xEF55)), // local_fire_department
        _m(QStringLiteral("rocket"), material(0xEB9B)), // rocket_launch
        _m(QStringLiteral("savings"), material(0xE2EB)),
        _m(QStringLiteral("shield"), material(0xE9E0)),
        _m(QStringLiteral("smartphone"), material(0xE32C)),
        _m(QStringLiteral("sun"), material(0xE430)), // wb_sunny
        _m(QStringLiteral("sparkle"), material(0xE65F)), // auto_awesome
        _m(QStringLiteral("grain"), material(0xE3EA)),
        _m(QStringLiteral("eco"), material(0xEA35)),
        _m(QStringLiteral("fingerprint"), material(0xE90D)),
        _m(QStringLiteral("person"), material(0xE7FD)),
        _m(QStringLiteral("face"), material(0xE87C)),
        _m(QStringLiteral("group"), material(0xE7EF)),
        _m(QStringLiteral("chat"), material(0xE0CA)), // chat_bubble
        _m(QStringLiteral("mail"), material(0xE158)),
        _m(QStringLiteral("phone"), material(0xE0CD)),
        _m(QStringLiteral("lock"), material(0xE897)),
        _m(QStringLiteral("key"), material(0xE73C)),
        _m(QStringLiteral("visibility"), material(0xE8F4)),
        _m(QStringLiteral("settings"), material(0xE8B8)),
        _m(QStringLiteral("notifications"), material(0xE7F4)),
        _m(QStringLiteral("calendar"), material(0xE935)), // calendar_today
        _m(QStringLiteral("clock"), material(0xE192)), // access_time
        _m(QStringLiteral("map"), material(0xE55B)),
        _m(QStringLiteral("location"), material(0xE0C8)), // location_on
        _m(QStringLiteral("bar_chart"), material(0xE26B)),
        _m(QStringLiteral("pie_chart"), material(0xE6C4)),
        _m(QStringLiteral("trending_up"), material(0xE8E5)),
        _m(QStringLiteral("tag"), material(0xE892)), // label
        _m(QStringLiteral("attach_file"), material(0xE226)),
        _m(QStringLiteral("download"), material(0xF090)),
        _m(QStringLiteral("upload"), material(0xF09B)),
        _m(QStringLiteral("link"), material(0xE157)),
        _m(QStringLiteral("grid"), material(0xE9B0)), // grid_view
        _m(QStringLiteral("layers"), material(0xE53B)),
        _m(QStringLiteral("copyright"), material(0xE90C)),
        // Font Awesome
        _fa(QStringLiteral("camera_retro"), faSolid(0xF083)),
        _fa(QStringLiteral("film"), faSolid(0xF008)),
        _fa(QStringLiteral("paintbrush"), faSolid(0xF1FC)),
        _fa(QStringLiteral("pen_nib"), faSolid(0xF5AD)),
        _fa(QStringLiteral("gamepad"), faSolid(0xF11B)),
        _fa(QStringLiteral("headphones"), faRegular(0xF025)),
        _fa(QStringLiteral("guitar"), faSolid(0xF7A6)),
        _fa(QStringLiteral("globe"), faSolid(0xF0AC)),
        _fa(QStringLiteral("heart"), faRegular(0xF004)),
        _fa(QStringLiteral("star"), faRegular(0xF005)),
        _fa(QStringLiteral("bolt"), faSolid(0xF0E7)),
        _fa(QStringLiteral("fire"), faSolid(0xF06D)),
        _fa(QStringLiteral("leaf"), faSolid(0xF06C)),
        _fa(QStringLiteral("gem"), faRegular(0xF3A5)),
        _fa(QStringLiteral("crown"), faSolid(0xF521)),
        _fa(QStringLiteral("wand_sparkles"), faSolid(0xE2CA)), // wand-magic-sparkles
        _fa(QStringLiteral("feather"), faSolid(0xF52D)),
        _fa(QStringLiteral("compass"), faRegular(0xF14E)),
        _fa(QStringLiteral("mountain"), faSolid(0xF6FC)),
        _fa(QStringLiteral("mug_hot"), faSolid(0xF7B6)),
        _fa(QStringLiteral("paw"), faSolid(0xF1B0)),
        _fa(QStringLiteral("puzzle"), faSolid(0xF12E)), // puzzle-piece
        _fa(QStringLiteral("seedling"), faSolid(0xF4D8)),
        _fa(QStringLiteral("shield"), faSolid(0xF3ED)), // shield-halved
        _fa(QStringLiteral("trophy"), faSolid(0xF091)),
        _fa(QStringLiteral("umbrella"), faSolid(0xF0E9)),
        _fa(QStringLiteral("astronaut"), faSolid(0xF4FB)), // user-astronaut
        _fa(QStringLiteral("yin_yang"), faSolid(0xF6AD)),
        _fa(QStringLiteral("skull"), faSolid(0xF54C)),
        _fa(QStringLiteral("spider"), faSolid(0xF717)),
        _fa(QStringLiteral("dragon"), faSolid(0xF6D5)),
        _fa(QStringLiteral("fish"), faSolid(0xF578)),
        _fa(QStringLiteral("frog"), faSolid(0xF52E)),
        _fa(QStringLiteral("dog"), faSolid(0xF6D3)),
        _fa(QStringLiteral("cat"), faSolid(0xF6BE)),
        _fa(QStringLiteral("dove"), faSolid(0xF4BA)),
        _fa(QStringLiteral("snowflake"), faRegular(0xF2DC)),
        _fa(QStringLiteral("sun"), faRegular(0xF185)),
        _fa(QStringLiteral("moon"), faRegular(0xF186)),
        _fa(QStringLiteral("cloud"), faRegular(0xF0C2)),
        _fa(QStringLiteral("tree"), faSolid(0xF1BB)),
        _fa(QStringLiteral("rocket"), faSolid(0xF135)),
        _fa(QStringLiteral("satellite"), faSolid(0xF7BF)),
        _fa(QStringLiteral("meteor"), faSolid(0xF753)),
        _fa(QStringLiteral("dice_d20"), faSolid(0xF6CF)),
        _fa(QStringLiteral("dice"), faSolid(0xF522)),
        _fa(QStringLiteral("chess"), faSolid(0xF439)),
        _fa(QStringLiteral("book"), faSolid(0xF02D)),
        _fa(QStringLiteral("flask"), faSolid(0xF0C3)),
        _fa(QStringLiteral("microscope"), faSolid(0xF610)),
        _fa(QStringLiteral("robot"), faSolid(0xF544)),
        // Fluent
        _fl(QStringLiteral("image"), fluent(0xF489)),
        _fl(QStringLiteral("video"), fluent(0xF84D)),
        _fl(QStringLiteral("music"), fluent(0xE855)),
        _fl(QStringLiteral("folder"), fluent(0xF419)),
        _fl(QStringLiteral("document"), fluent(0xF379)),
        _fl(QStringLiteral("star"), fluent(0xF710)),
        _fl(QStringLiteral("heart"), fluent(0xF47A)),
        _fl(QStringLiteral("camera"), fluent(0xF255)),
        _fl(QStringLiteral("paint"), fluent(0xF593)),
        _fl(QStringLiteral("code"), fluent(0xF2F0)),
        _fl(QStringLiteral("globe"), fluent(0xF45B)),
        _fl(QStringLiteral("color"), fluent(0xF2F6)),
        _fl(QStringLiteral("design"), fluent(0xF357)),
        _fl(QStringLiteral("pen"), fluent(0xE8D8)),
        _fl(QStringLiteral("bookmark"), fluent(0xF1F6)),
        _fl(QStringLiteral("calendar"), fluent(0xF0285)),
        _fl(QStringLiteral("chat"), fluent(0xF287)),
        _fl(QStringLiteral("cube"), fluent(0xF336)),
        _fl(QStringLiteral("flash"), fluent(0xE619)),
        _fl(QStringLiteral("gift"), fluent(0xF456)),
        _fl(QStringLiteral("home"), fluent(0xF481)),
        _fl(QStringLiteral("leaf"), fluent(0xE75B)),
        _fl(QStringLiteral("lightbulb"), fluent(0xF4D7)),
        _fl(QStringLiteral("rocket"), fluent(0xF678)),
        _fl(QStringLiteral("shield"), fluent(0xF6BF)),
        _fl(QStringLiteral("sparkle"), fluent(0xEB34)),
        _fl(QStringLiteral("sport"), fluent(0xEB67)),
        _fl(QStringLiteral("target"), fluent(0xF782)),
        _fl(QStringLiteral("trophy"), fluent(0xF837)),
        _fl(QStringLiteral("puzzle"), fluent(0xE9EA)),
        _fl(QStringLiteral("person"), fluent(0xF5BE)),
        _fl(QStringLiteral("people"), fluent(0xF5A9)),
        _fl(QStringLiteral("mail"), fluent(0xF507)),
        _fl(QStringLiteral("phone"), fluent(0xF5E1)),
        _fl(QStringLiteral("location"), fluent(0xF4F9)),
        _fl(QStringLiteral("map"), fluent(0xF52E)),
        _fl(QStringLiteral("tag"), fluent(0xF77D)),
        _fl(QStringLiteral("settings"), fluent(0xF6AA)),
        _fl(QStringLiteral("lock"), fluent(0xE790)),
        _fl(QStringLiteral("key"), fluent(0xF4B7)),
        _fl(QStringLiteral("cloud"), fluent(0xF2E5)),
        _fl(QStringLiteral("storage"), fluent(0xF72C)),
        _fl(QStringLiteral("database"), fluent(0xE467)),
        _fl(QStringLiteral("chart_bar"), fluent(0xF340)),
        _fl(QStringLiteral("chart_pie"), fluent(0xF345)),
        _fl(QStringLiteral("arrow_trending"), fluent(0xF198)),
        _fl(QStringLiteral("airplane"), fluent(0xF110)),
        _fl(QStringLiteral("vehicle_car"), fluent(0xF849)),
        _fl(QStringLiteral("food"), fluent(0xF444)),
        _fl(QStringLiteral("drink"), fluent(0xF3C5)),
        // Line
        _ln(QStringLiteral("camera"), line(0xF030)),
        _ln(QStringLiteral("film"), line(0xF008)),
        _ln(QStringLiteral("music"), line(0xF001)),
        _ln(QStringLiteral("image"), line(0xF03E)),
        _ln(QStringLiteral("gamepad"), line(0xF11B)),
        _ln(QStringLiteral("heart"), line(0xF004)),
        _ln(QStringLiteral("star"), line(0xF005)),
        _ln(QStringLiteral("globe"), line(0xF0AC)),
        _ln(QStringLiteral("rocket"), line(0xF135)),
        _ln(QStringLiteral("leaf"), line(0xF06C)),
        _ln(QStringLiteral("fire"), line(0xF06D)),
        _ln(QStringLiteral("lightbulb"), line(0xE867)),
        _ln(QStringLiteral("gem"), line(0xF3A5)),
        _ln(QStringLiteral("paint_brush"), line(0xF1FC)),
        _ln(QStringLiteral("crown"), line(0xF521)),
        _ln(QStringLiteral("chess"), line(0xF439)),
        _ln(QStringLiteral("coffee"), line(0xF0F4)),
        _ln(QStringLiteral("compass"), line(0xF14E)),
        _ln(QStringLiteral("feather"), line(0xF52D)),
        _ln(QStringLiteral("flag"), line(0xF024)),
        _ln(QStringLiteral("infinity"), line(0xF534)),
        _ln(QStringLiteral("key"), line(0xF084)),
        _ln(QStringLiteral("paw"), line(0xF1B0)),
        _ln(QStringLiteral("skull"), line(0xF714)),
        _ln(QStringLiteral("spider"), line(0xF717)),
        _ln(QStringLiteral("moon"), line(0xE86D)),
        _ln(QStringLiteral("sun"), line(0xE871)),
        _ln(QStringLiteral("snowflake"), line(0xE829)),
        _ln(QStringLiteral("tree"), line(0xF1BB)),
        _ln(QStringLiteral("seedling"), line(0xF4D8)),
        _ln(QStringLiteral("fish"), line(0xF578)),
        _ln(QStringLiteral("dog"), line(0xF6D3)),
        _ln(QStringLiteral("cat"), line(0xF6BE)),
        _ln(QStringLiteral("horse"), line(0xF6F0)),
        _ln(QStringLiteral("dragon"), line(0xF6D5)),
        _ln(QStringLiteral("dove"), line(0xF4BA)),
        _ln(QStringLiteral("book"), line(0xF02D)),
        _ln(QStringLiteral("bible"), line(0xF647)),
        _ln(QStringLiteral("flask"), line(0xF0C3)),
        _ln(QStringLiteral("microscope"), line(0xF610)),
        _ln(QStringLiteral("robot"), line(0xF544)),
        _ln(QStringLiteral("user"), line(0xF007)),
        _ln(QStringLiteral("users"), line(0xF0C0)),
        _ln(QStringLiteral("envelope"), line(0xF0E0)),
        _ln(QStringLiteral("map"), line(0xF279)),
        // Ionicons
        _io(QStringLiteral("camera"), ionicons(0xEAEB)),
        _io(QStringLiteral("film"), ionicons(0xEC0E)),
        _io(QStringLiteral("musical_notes"), ionicons(0xED7D)),
        _io(QStringLiteral("image"), ionicons(0xEC9E)),
        _io(QStringLiteral("game_controller"), ionicons(0xEC44)),
        _io(QStringLiteral("heart"), ionicons(0xEC86)),
        _io(QStringLiteral("star"), ionicons(0xEEAC)),
        _io(QStringLiteral("globe"), ionicons(0xEC5F)),
        _io(QStringLiteral("rocket"), ionicons(0xEE5B)),
        _io(QStringLiteral("leaf"), ionicons(0xECC2)),
        _io(QStringLiteral("flame"), ionicons(0xEC23)),
        _io(QStringLiteral("flash"), ionicons(0xEC29)),
        _io(QStringLiteral("diamond"), ionicons(0xEBB1)),
        _io(QStringLiteral("brush"), ionicons(0xEAC7)),
        _io(QStringLiteral("color_palette"), ionicons(0xEB8D)),
        _io(QStringLiteral("compass"), ionicons(0xEB93)),
        _io(QStringLiteral("planet"), ionicons(0xEDD7)),
        _io(QStringLiteral("paw"), ionicons(0xEDAD)),
        _io(QStringLiteral("skull"), ionicons(0xEE9A)),
        _io(QStringLiteral("trophy"), ionicons(0xEF15)),
        _io(QStringLiteral("umbrella"), ionicons(0xEF1B)),
        _io(QStringLiteral("telescope"), ionicons(0xEED6)),
        _io(QStringLiteral("sparkles"), ionicons(0xEEA0)),
        _io(QStringLiteral("snow"), ionicons(0xEE9D)),
        _io(QStringLiteral("prism"), ionicons(0xEE07)),
        _io(QStringLiteral("moon"), ionicons(0xED74)),
        _io(QStringLiteral("sunny"), ionicons(0xEEC1)),
        _io(QStringLiteral("cloud"), ionicons(0xEB6C)),
        _io(QStringLiteral("rainy"), ionicons(0xEE1C)),
        _io(QStringLiteral("thunderstorm"), ionicons(0xEEEB)),
        _io(QStringLiteral("flower"), ionicons(0xEC32)),
        _io(QStringLiteral("fish"), ionicons(0xEC1A)),
        _io(QStringLiteral("pizza"), ionicons(0xEDD4)),
        _io(QStringLiteral("cafe"), ionicons(0xEAD9)),
        _io(QStringLiteral("beer"), ionicons(0xEAA0)),
        _io(QStringLiteral("wine"), ionicons(0xEF48)),
        _io(QStringLiteral("bicycle"), ionicons(0xEAA3)),
        _io(QStringLiteral("car"), ionicons(0xEAF1)),
        _io(QStringLiteral("airplane"), ionicons(0xEA0A)),
        _io(QStringLiteral("boat"), ionicons(0xEAAC)),
        _io(QStringLiteral("book"), ionicons(0xEAB5)),
        _io(QStringLiteral("person"), ionicons(0xEDBF)),
        _io(QStringLiteral("people"), ionicons(0xEDB6)),
        _io(QStringLiteral("map"), ionicons(0xED56)),
        _io(QStringLiteral("location"), ionicons(0xECD4)),
        // Iconsax
        _ix(QStringLiteral("camera"), iconsax(0xE9A1)),
        _ix(QStringLiteral("video"), iconsax(0xEC5E)),
        _ix(QStringLiteral("music"), iconsax(0xEB3F)),
        _ix(QStringLiteral("image"), iconsax(0xEABB)),
        _ix(QStringLiteral("game"), iconsax(0xEA7D)),
        _ix(QStringLiteral("heart"), iconsax(0xEAA2)),
        _ix(QStringLiteral("star"), iconsax(0xEC0F)),
        _ix(QStringLiteral("global"), iconsax(0xEA86)),
        _ix(QStringLiteral("brush"), iconsax(0xE97C)),
        _ix(QStringLiteral("code"), iconsax(0xE9D8)),
        _ix(QStringLiteral("folder"), iconsax(0xEA5C)),
        _ix(QStringLiteral("document"), iconsax(0xEA18)),
        _ix(QStringLiteral("lamp"), iconsax(0xEAC8)),
        _ix(QStringLiteral("crown"), iconsax(0xE9F3)),
        _ix(QStringLiteral("flash"), iconsax(0xEA57)),
        _ix(QStringLiteral("gift"), iconsax(0xEA83)),
        _ix(QStringLiteral("home"), iconsax(0xEAB0)),
        _ix(QStringLiteral("key"), iconsax(0xEAC4)),
        _ix(QStringLiteral("medal"), iconsax(0xEAFE)),
        _ix(QStringLiteral("paintbucket"), iconsax(0xEB5D)),
        _ix(QStringLiteral("pet"), iconsax(0xEB6F)),
        _ix(QStringLiteral("ranking"), iconsax(0xEB8F)),
        _ix(QStringLiteral("shield"), iconsax(0xEBE6)),
        _ix(QStringLiteral("magic_star"), iconsax(0xEAED)),
        _ix(QStringLiteral("colorfilter"), iconsax(0xE9DE)),
        _ix(QStringLiteral("cloud"), iconsax(0xE9CA)),
        _ix(QStringLiteral("sun"), iconsax(0xEC1C)),
        _ix(QStringLiteral("moon"), iconsax(0xEB36)),
        _ix(QStringLiteral("tree"), iconsax(0xEC45)),
        _ix(QStringLiteral("book"), iconsax(0xE969)),
        _ix(QStringLiteral("chart"), iconsax(0xE9BC)),
        _ix(QStringLiteral("people"), iconsax(0xEB6B)),
        _ix(QStringLiteral("profile"), iconsax(0xEB7D)),
        _ix(QStringLiteral("message"), iconsax(0xEB02)),
        _ix(QStringLiteral("notification"), iconsax(0xEB55)),
        _ix(QStringLiteral("setting"), iconsax(0xEBDE)),
        _ix(QStringLiteral("lock"), iconsax(0xEAE3)),
        _ix(QStringLiteral("eye"), iconsax(0xEA47)),
        _ix(QStringLiteral("link"), iconsax(0xEAD7)),
        _ix(QStringLiteral("location"), iconsax(0xEADD)),
        _ix(QStringLiteral("map"), iconsax(0xEAF0)),
        _ix(QStringLiteral("calendar"), iconsax(0xE98F)),
        _ix(QStringLiteral("clock"), iconsax(0xE9C6)),
        _ix(QStringLiteral("tag"), iconsax(0xEC1F)),
        _ix(QStringLiteral("bag"), iconsax(0xE94D)),
        // Simple
        _si(QStringLiteral("figma"), simple(0xEDCC)),
        _si(QStringLiteral("blender"), simple(0xEB69)),
        _si(QStringLiteral("github"), simple(0xEE5E)),
        _si(QStringLiteral("dribbble"), simple(0xED2D)),
        _si(QStringLiteral("behance"), simple(0xEB3E)),
        _si(QStringLiteral("instagram"), simple(0xEF98)),
        _si(QStringLiteral("pinterest"), simple(0xF2D0)),
        _si(QStringLiteral("spotify"), simple(0xF4F2)),
        _si(QStringLiteral("steam"), simple(0xF51B)),
        _si(QStringLiteral("unity"), simple(0xF64B)),
        _si(QStringLiteral("unrealengine"), simple(0xF651)),
        _si(QStringLiteral("youtube"), simple(0xF73D)),
        _si(QStringLiteral("twitch"), simple(0xF625)),
        _si(QStringLiteral("tiktok"), simple(0xF5CB)),
        _si(QStringLiteral("notion"), simple(0xF1EA)),
        _si(QStringLiteral("linear"), simple(0xF092)),
        _si(QStringLiteral("cinema4d"), simple(0xEC01)),
        _si(QStringLiteral("davinci"), simple(0xECCD)),
        _si(QStringLiteral("sketch"), simple(0xF4A2)),
        _si(QStringLiteral("framer"), simple(0xEE13)),
        _si(QStringLiteral("inkscape"), simple(0xEF91)),
        _si(QStringLiteral("gimp"), simple(0xEE52)),
        _si(QStringLiteral("krita"), simple(0xF040)),
        _si(QStringLiteral("apple"), simple(0xEAC3)),
        _si(QStringLiteral("android"), simple(0xEA7E)),
        _si(QStringLiteral("flutter"), simple(0xEDF4)),
        _si(QStringLiteral("rust"), simple(0xF427)),
        _si(QStringLiteral("react"), simple(0xF3A4)),
        _si(QStringLiteral("discord"), simple(0xED07)),
        _si(QStringLiteral("slack"), faBrands(0xF198)),
        _si(QStringLiteral("artstation"), simple(0xEAE3))
    };
    // The reference stays valid until the program ends its statics, so callers may loop over it
    // without a copy.
    return table;
}

// Turns a short name into words with a capital first letter. Only the first character of each word
// changes: "dice_d20" becomes "Dice D20", "cinema4d" becomes "Cinema4d" and "unrealengine" stays
// one word. An empty name gives an empty string.
QString IconRegistry::_humanize(const QString &name)
{
    // A copy, because replace() works in place.
    QString spaced = name;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words;
    // Skipping empty parts guarantees that each word has a first character, which the next line
    // reads without a check; it also folds repeated or outer underscores. The loop takes each word
    // by value because it changes it.
    for (QString word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        word[0] = word[0].toUpper();
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

// These strings must equal the ones the builders write, letter for letter, because byCategory
// compares them exactly. A new set therefore needs its builder, its rows and its name here;
// without the last, its icons could be looked up by id but would be absent from this list.
QStringList IconRegistry::categories()
{
    // In the same order as the sets follow each other in the table.
    return {QStringLiteral("Material"), QStringLiteral("FontAwesome"), QStringLiteral("Fluent"),
            QStringLiteral("Line"),     QStringLiteral("Ionicons"),    QStringLiteral("Iconsax"),
            QStringLiteral("Simple")};
}

// Filters by the entry's category and not by its glyph's font, so "simple:slack" comes back under
// "Simple" and not under "FontAwesome".
QList<IconEntry> IconRegistry::byCategory(const QString &category)
{
    // Keeps table order. The comparison is case-sensitive, and an unknown or empty category gives
    // an empty list, not the whole table.
    QList<IconEntry> out;
    for (const IconEntry &e : _all()) {
        if (e.category == category)
            out << e;
    }
    return out;
}

// Accepts whatever getIconData accepts, loose spellings included: "Folder" counts as drawable just
// like "material:folder".
bool IconRegistry::isDrawable(const QString &id)
{
    if (id.isEmpty())
        return false;
    // Custom ids have no row in the table, so the lookup below would turn them down. Only the
    // prefix is checked here: true does not mean that the icon file exists or can be decoded.
    if (id.startsWith(QLatin1String("custom:")))
        return true;
    // No glyph has the code point 0: getting it back means the registry does not know the id.
    return getIconData(id, IconGlyph{0, QString()}).codePoint != 0;
}

// Tries three readings of the id, from strict to loose: the exact id, a bare name as a Material
// icon, then a match that ignores case and may leave out the prefix. "Folder" fails the first two,
// since "material:Folder" is no id, and the third finds "material:folder", 0xE2C7. An id that
// fails all three, a "custom:" one among them, gives the fallback.
IconGlyph IconRegistry::getIconData(const std::optional<QString> &id, const IconGlyph &fallback)
{
    // A missing id and an empty one are treated alike.
    if (!id || id->isEmpty())
        return fallback;
    const QList<IconEntry> &all = _all();
    // Ids spelled as the table has them end here, without any lower-casing.
    for (const IconEntry &e : all) {
        if (e.id == *id)
            return e.icon;
    }
    // Older data stored bare Material names.
    if (!id->contains(QLatin1Char(':'))) {
        // Puts Material first by rule and not by its place in the table: "star" exists in several
        // sets, and this step settles it as "material:star". A differently cased "Star" misses
        // this step and depends on Material's rows coming first.
        const QString material = QStringLiteral("material:") + *id;
        for (const IconEntry &e : all) {
            if (e.id == material)
                return e.icon;
        }
    }
    // The colon in the suffix makes the whole short name match, not just its end: "art" becomes
    // ":art" and so does not hit "material:bar_chart".
    const QString q = id->toLower();
    const QString suffix = QLatin1Char(':') + q;
    const QStringList &lower = lowerIds();
    // The position in the lower-cased list is also the position in the table, so the entry is read
    // from `all` with the same index.
    for (qsizetype i = 0; i < lower.size(); ++i) {
        // Equality handles an id with its prefix, such as "FA:Heart"; the suffix handles one
        // without. Table ids hold a single colon, so an id that already has a prefix cannot match
        // by suffix. The first hit wins.
        if (lower[i] == q || lower[i].endsWith(suffix))
            return all[i].icon;
    }
    // Returned unchanged, so a caller can pass a glyph it will recognise, as isDrawable does with
    // code point 0.
    return fallback;
}

// Stricter than getIconData: only the exact id counts, so "heart" and "FA:heart" find nothing here
// although the general lookup resolves both.
std::optional<IconGlyph> IconRegistry::getFontAwesomeData(const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    for (const IconEntry &e : _all()) {
        // The first matching id ends the search, even when its `faIcon` is empty. "simple:slack"
        // thus gives nothing, although its glyph comes from a Font Awesome font, because its
        // builder does not set the field.
        if (e.id == *id)
            return e.faIcon;
    }
    // An unknown id gives the same empty answer as a known icon of another set, so this result
    // cannot tell a caller whether an id exists.
    return std::nullopt;
}
