/*
 * Builds the fixed list of media tools once and answers questions about it. Small helpers turn
 * literals into descriptors, makeCatalog puts them together, and the lookups filter that one list
 * by id, by the beta setting and by asset kind. The kind that forAsset expects can be worked out
 * from a MIME type by the function at the end. Callers get copies or a const reference, so the
 * catalogue does not change after it is built.
 */
#include "media_tool_catalog.h"

namespace {

// Fills what the tools have in common; sections and HUD actions stay empty until makeCatalog sets
// them. The icon goes both to the tool and to its command. Texts are read as Latin-1, so a UTF-8
// "é" in a literal would come out as two characters.
MediaToolDescriptor tool(const char *id, const char *commandId, const char *title, const char *icon, MediaToolCategory category,
                         std::optional<MediaToolGroup> group, QSet<MediaAssetKind> kinds, const char *description,
                         std::optional<QString> commandDescription = std::nullopt)
{
    MediaToolDescriptor d;
    d.id = QString::fromLatin1(id);
    d.command.id = QuontaCommandId{QString::fromLatin1(commandId)};
    d.command.title = QString::fromLatin1(title);
    d.command.category = QStringLiteral("Media");
    d.command.description = std::move(commandDescription);
    d.command.icon = QString::fromLatin1(icon);
    d.command.enabled = true;
    d.icon = QString::fromLatin1(icon);
    d.category = category;
    d.group = group;
    d.supportedKinds = std::move(kinds);
    d.publisher = QStringLiteral("Quonta");
    d.origin = QStringLiteral("Built-in");
    d.description = QString::fromLatin1(description);
    return d;
}

// Without a hint the field stays unset, which the rail's sectionHint turns into an empty text.
MediaToolSectionDescriptor section(const char *id, const char *label, std::optional<QString> hint = std::nullopt)
{
    return MediaToolSectionDescriptor{QString::fromLatin1(id), QString::fromLatin1(label), std::move(hint)};
}

// Each action made here is disabled and carries the reason for it, although the tool's own command
// is enabled.
MediaToolHudActionDescriptor hudAction(const char *commandId, const char *label, const char *icon, const char *reason)
{
    return MediaToolHudActionDescriptor{QuontaCommandId{QString::fromLatin1(commandId)}, QString::fromLatin1(label),
                                        QString::fromLatin1(icon), false, QString::fromLatin1(reason)};
}

// The order of the returned list is the order in which all, exposedCoreTools and forAsset give the
// tools. The ids are also what the pinned list stores, so renaming one would leave stored pins
// matching no tool.
QList<MediaToolDescriptor> makeCatalog()
{
    using C = MediaToolCategory;
    using K = MediaAssetKind;
    const char *cropReason = "Crop execution is not connected yet.";
    const char *rotateReason = "Rotation execution is not connected yet.";

    auto crop = tool("core.crop", "media.crop", "Crop", "material:crop", C::edit, MediaToolGroup::transformEdit, {K::image},
                     "Crop workspace shell. Execution is intentionally not wired until the existing image-edit path exposes a "
                     "command handler.",
                     QStringLiteral("Crop the visible image."));
    // Order matters: activating a tool selects its first section, here "frame".
    crop.sections = {section("frame", "Frame"), section("output", "Output")};
    crop.hudActions = {hudAction("media.crop.reset", "Reset", "material:restart_alt", cropReason),
                       hudAction("media.crop.apply", "Apply", "material:check", cropReason)};

    auto rotate = tool("core.rotate", "media.rotate", "Rotate", "material:rotate_90_degrees_ccw", C::edit,
                       MediaToolGroup::transformEdit, {K::image}, "Rotation workspace descriptor ready for a host command handler.");
    // No sections are set, so a rotate session runs with none selected.
    rotate.hudActions = {hudAction("media.rotate.left", "Left", "material:rotate_left", rotateReason),
                         hudAction("media.rotate.right", "Right", "material:rotate_right", rotateReason)};

    auto markup = tool("core.markup", "media.markup", "Markup", "material:draw", C::annotate, std::nullopt, {K::image},
                       "Annotation host surface reserved for non-destructive markup tools.");
    markup.sections = {section("draw", "Draw"), section("shapes", "Shapes")};

    auto regions = tool(MediaToolIds::regions, "media.regions", "Regions", "material:select_all", C::annotate,
                        MediaToolGroup::selectionDerivation, {K::image},
                        "Draw persistent normalized source Regions without modifying the image.",
                        QStringLiteral("Author persistent semantic scopes on still images."));
    // "select" stands first so that starting the tool does not begin in a drawing section. The ids
    // are what selectSection compares with, the labels and hints are only shown.
    regions.sections = {
        section("select", "Select", QStringLiteral("Select and adjust an existing region.")),
        section("rectangle", "Rectangle", QStringLiteral("Drag inside the image to create a rectangular semantic scope.")),
        section("polygon", "Polygon", QStringLiteral("Click vertices; double-click or press Enter to finish. Esc cancels.")),
    };

    auto colors = tool("core.inspect_colors", "media.inspectColors", "Inspect Colors", "material:palette", C::analyze,
                       std::nullopt, {K::image},
                       "A deterministic color-inspection entry point. No AI analysis is implied or executed by this descriptor.");

    // The one tool with two kinds. With beta features on, a video therefore gets trim and capture,
    // an audio file trim and markers, and an image the five tools above.
    auto trim = tool("core.video_trim", "media.video.trim", "Trim", "material:content_cut", C::edit, std::nullopt,
                     {K::video, K::audio}, "Timeline-free trim workspace foundation.");
    trim.sections = {section("range", "Range"), section("output", "Output")};

    auto capture = tool("core.capture_frame", "media.captureFrame", "Capture Frame", "material:add_photo_alternate",
                        C::create, std::nullopt, {K::video},
                        "Frame-capture launcher foundation. It does not create an asset until a capture command is registered.");

    auto markers = tool("core.audio_markers", "media.audio.markers", "Markers", "material:bookmark_add", C::annotate,
                        std::nullopt, {K::audio}, "Marker workspace foundation for audio review.");

    return {crop, rotate, markup, regions, colors, trim, capture, markers};
}

} // namespace

namespace MediaToolCatalog {

// A function-local static is built on the first call, once even when threads race for it, and the
// reference stays valid until the program ends.
const QList<MediaToolDescriptor> &all()
{
    static const QList<MediaToolDescriptor> catalog = makeCatalog();
    return catalog;
}

// Compares ids exactly, case included, and returns a copy, so a session keeps its own descriptor.
std::optional<MediaToolDescriptor> byId(const QString &id)
{
    for (const auto &t : all())
        if (t.id == id)
            return t;
    return std::nullopt;
}

// The filter uses the same constant the catalogue entry is built from, so the two cannot drift
// apart.
QList<MediaToolDescriptor> exposedCoreTools(bool betaFeaturesEnabled)
{
    if (betaFeaturesEnabled)
        return all();
    QList<MediaToolDescriptor> out;
    for (const auto &t : all())
        if (t.id == QLatin1String(MediaToolIds::regions))
            out.append(t);
    return out;
}

// Beta visibility is applied first, then the kind. With beta off an image gets the regions tool
// and a video gets nothing; documents, web pages and other kinds get nothing in either case.
QList<MediaToolDescriptor> forAsset(bool betaFeaturesEnabled, MediaAssetKind kind)
{
    QList<MediaToolDescriptor> out;
    for (const auto &t : exposedCoreTools(betaFeaturesEnabled))
        if (t.supports(kind))
            out.append(t);
    return out;
}

} // namespace MediaToolCatalog

// Lower-casing first lets "IMAGE/PNG" count as an image. A missing type matches no test and ends
// as other.
MediaAssetKind mediaAssetKindFromMimeType(const std::optional<QString> &mimeType)
{
    const QString mime = mimeType.value_or(QString()).toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return MediaAssetKind::image;
    if (mime.startsWith(QLatin1String("video/")))
        return MediaAssetKind::video;
    if (mime.startsWith(QLatin1String("audio/")))
        return MediaAssetKind::audio;
    // Must come before the general text test, which would otherwise make "text/html" a document.
    if (mime == QLatin1String("application/x-url") || mime == QLatin1String("text/html"))
        return MediaAssetKind::web;
    if (mime.startsWith(QLatin1String("text/")))
        return MediaAssetKind::document;
    // Catches vendor types such as "application/vnd.ms-excel". A vendor type under another family,
    // such as "image/vnd.adobe.photoshop", has already been taken as an image above.
    if (mime == QLatin1String("application/pdf") || mime.startsWith(QLatin1String("application/vnd.")))
        return MediaAssetKind::document;
    return MediaAssetKind::other;
}
