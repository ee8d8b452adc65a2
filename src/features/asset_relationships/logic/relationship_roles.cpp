/*
 * Describes the link roles and decides which of them fit an asset. An asset is first reduced to an
 * anchor kind by its MIME type or a model file extension. Two rule functions then judge a preset
 * against a kind, one for the anchor and one for the target, and the list builders keep the
 * catalogue rows that pass. The catalogue is a static list in enum order, which the lookup by
 * preset depends on.
 */
#include "relationship_roles.h"

#include "localization/app_localizations.h"

namespace {

using P = RelationshipRolePreset;
using K = RelationshipAnchorKind;

// Expects a lower-case type, as fromAsset passes it, because the comparisons are case-sensitive.
bool isModelMime(const QString &mime)
{
    return mime == QLatin1String("model/gltf-binary") || mime == QLatin1String("model/gltf+json") || mime.startsWith(QLatin1String("model/")) ||
           mime == QLatin1String("application/x-blender") || mime == QLatin1String("application/sla");
}

bool hasModelExtension(const QString &fileName, const QString &filePath)
{
    // The path comes last, so its ending decides.
    const QString text = fileName + QLatin1Char(' ') + filePath;
    for (const char *ext : {".glb", ".gltf", ".fbx", ".obj", ".stl", ".blend", ".dae", ".usd", ".usdz"})
        if (text.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

bool isDocumentMime(const QString &mime)
{
    return mime == QLatin1String("application/pdf") || mime == QLatin1String("application/epub+zip") || mime.startsWith(QLatin1String("text/")) ||
           mime.startsWith(QLatin1String("application/vnd.")) || mime.startsWith(QLatin1String("application/msword")) ||
           mime.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument"));
}

} // namespace

QString presetName(RelationshipRolePreset preset)
{
    // These names are also the keys of the label and description texts, and isArchivePreset reads
    // their endings, so renaming one affects both.
    switch (preset) {
    case P::archive: return QStringLiteral("archive");
    case P::screenshotArchive: return QStringLiteral("screenshotArchive");
    case P::htmlArchive: return QStringLiteral("htmlArchive");
    case P::pdfArchive: return QStringLiteral("pdfArchive");
    case P::mhtmlArchive: return QStringLiteral("mhtmlArchive");
    case P::clip: return QStringLiteral("clip");
    case P::region: return QStringLiteral("region");
    case P::version: return QStringLiteral("version");
    case P::input: return QStringLiteral("input");
    case P::output: return QStringLiteral("output");
    case P::reference: return QStringLiteral("reference");
    }
    return {};
}

QString textForm(RelationshipRolePreset preset)
{
    return QStringLiteral("RelationshipRolePreset.") + presetName(preset);
}

QString textForm(RelationshipAnchorKind kind)
{
    // Indexed by the enum value, url 0 to generic 6, so the names must keep the enum's order.
    static const char *names[] = {"url", "image", "video", "audio", "document", "model3d", "generic"};
    return QStringLiteral("RelationshipAnchorKind.") + QLatin1String(names[int(kind)]);
}

bool isArchivePreset(RelationshipRolePreset preset)
{
    // The suffix test is case-sensitive: "screenshotArchive" ends in "Archive" but plain "archive"
    // does not, hence the separate comparison.
    return preset == P::archive || presetName(preset).endsWith(QLatin1String("Archive"));
}

QString RelationshipRoleDefinition::label(const AppLocalizations &texts) const
{
    return texts.select(QStringLiteral("relationshipRoleLabel"), presetName(preset));
}

QString RelationshipRoleDefinition::description(const AppLocalizations &texts) const
{
    return texts.select(QStringLiteral("relationshipRoleDescription"), presetName(preset));
}

namespace RelationshipRoleCatalog {

// The rows must stand in the order of RelationshipRolePreset, since definition() uses the preset's
// value as the index. The list is static, so the references and pointers handed out stay valid
// after the call.
const QList<RelationshipRoleDefinition> &all()
{
    using G = RelationshipRoleGroup;
    static const QList<RelationshipRoleDefinition> catalogue = {
        {P::archive, G::child, QStringLiteral("url_offline_archive"), QStringLiteral("child"), QStringLiteral("inventory_2")},
        {P::screenshotArchive, G::child, QStringLiteral("url_full_page_screenshot"), QStringLiteral("child"), QStringLiteral("screenshot_monitor")},
        {P::htmlArchive, G::child, QStringLiteral("url_html_archive"), QStringLiteral("child"), QStringLiteral("code")},
        {P::pdfArchive, G::child, QStringLiteral("url_pdf_archive"), QStringLiteral("child"), QStringLiteral("picture_as_pdf")},
        {P::mhtmlArchive, G::child, QStringLiteral("url_mhtml_archive"), QStringLiteral("child"), QStringLiteral("web_asset")},
        {P::clip, G::child, QStringLiteral("clip"), QStringLiteral("child"), QStringLiteral("content_cut")},
        {P::region, G::child, QStringLiteral("region"), QStringLiteral("child"), QStringLiteral("crop_free")},
        {P::version, G::child, QStringLiteral("version"), QStringLiteral("child"), QStringLiteral("history")},
        {P::input, G::child, QStringLiteral("input"), QStringLiteral("child"), QStringLiteral("login")},
        {P::output, G::child, QStringLiteral("output"), QStringLiteral("child"), QStringLiteral("logout")},
        {P::reference, G::reference, QStringLiteral("reference"), QStringLiteral("related"), QStringLiteral("link")},
    };
    return catalogue;
}

const RelationshipRoleDefinition &definition(RelationshipRolePreset preset)
{
    // For example, clip has the value 5 and is the sixth row, so all()[5] is its definition.
    return all()[int(preset)];
}

// Exact, case-sensitive match on the role id; the result points into the static catalogue and must
// not be deleted.
const RelationshipRoleDefinition *forRole(const QString &role)
{
    for (const RelationshipRoleDefinition &d : all())
        if (d.role == role)
            return &d;
    return nullptr;
}

RelationshipAnchorKind fromAsset(const Asset &asset)
{
    const QString mime = asset.mimeType.toLower();
    // text/html would also pass the text/ test in isDocumentMime, so web pages are sorted out
    // first.
    if (mime == QLatin1String("application/x-url") || mime == QLatin1String("text/html"))
        return K::url;
    if (mime.startsWith(QLatin1String("image/")))
        return K::image;
    if (mime.startsWith(QLatin1String("video/")))
        return K::video;
    if (mime.startsWith(QLatin1String("audio/")))
        return K::audio;
    // Comes before documents: type text/plain with the path /a/cube.obj is a model, though the
    // text/ prefix alone would make it a document. Lower-casing lets the extensions match .OBJ
    // too.
    if (isModelMime(mime) || hasModelExtension(asset.filename.toLower(), asset.filePath.toLower()))
        return K::model3d;
    if (isDocumentMime(mime))
        return K::document;
    return K::generic;
}

bool allowedForAnchor(RelationshipRolePreset preset, RelationshipAnchorKind kind)
{
    switch (preset) {
    case P::version:
    case P::reference:
    case P::input:
    case P::output:
        return true;
    case P::region:
        return kind == K::image;
    case P::clip:
        return kind == K::video || kind == K::audio;
    // A preset added to the enum without a case of its own would also land here.
    default: // the archive presets
        return kind == K::url;
    }
}

// Judges the other end only; the anchor's side is left to allowedForAnchor. The HTML and MHTML
// copies accept url as well as document, because fromAsset files text/html under url.
bool isCompatibleWithTarget(RelationshipRolePreset preset, RelationshipAnchorKind target)
{
    switch (preset) {
    case P::screenshotArchive:
    case P::region:
        return target == K::image;
    case P::htmlArchive:
    case P::mhtmlArchive:
        return target == K::url || target == K::document;
    case P::pdfArchive:
        return target == K::document;
    case P::clip:
        return target == K::video || target == K::audio;
    // archive, version, input, output and reference take a target of any kind.
    default:
        return true;
    }
}

QList<RelationshipRoleDefinition> availableForAsset(const Asset &anchor)
{
    const K kind = fromAsset(anchor);
    QList<RelationshipRoleDefinition> out;
    for (const RelationshipRoleDefinition &d : all())
        if (allowedForAnchor(d.preset, kind))
            out.append(d);
    return out;
}

QList<RelationshipRoleDefinition> availableForLink(const Asset &anchor, const Asset &target)
{
    const K anchorKind = fromAsset(anchor);
    const K targetKind = fromAsset(target);
    QList<RelationshipRoleDefinition> out;
    // Both ends must agree. A web page with a PDF gets eight of the eleven rows: screenshotArchive
    // fails on the target, clip and region on the anchor.
    for (const RelationshipRoleDefinition &d : all())
        if (allowedForAnchor(d.preset, anchorKind) && isCompatibleWithTarget(d.preset, targetKind))
            out.append(d);
    return out;
}

} // namespace RelationshipRoleCatalog
