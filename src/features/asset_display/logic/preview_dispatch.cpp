/*
 * Maps MIME types to preview kinds through a table of small test functions. `previewKindFor` walks
 * the table, and `shownPreviewKind` passes its result through `hasBuiltPreview` before the viewer
 * gets it. The remaining functions are separate yes-or-no rules on the MIME type or file name,
 * some of which reuse the table's tests so that both agree.
 */
#include "preview_dispatch.h"

#include <array>

namespace {

using Test = bool (*)(const QString &);

bool isBoard(const QString &m) { return m == u"application/x-quonta-board"; }
bool isPdf(const QString &m) { return m == u"application/pdf"; }
// HTML files count as web links too, so they follow the link rules in the table, `isWebLinkType`
// and `contentShowsAssetMenu` alike.
bool isUrl(const QString &m) { return m == u"application/x-url" || m == u"text/html"; }
bool isEpub(const QString &m) { return m == u"application/epub+zip"; }
bool isFont(const QString &m) { return m.startsWith(u"font/"); }
bool isSvg(const QString &m) { return m == u"image/svg+xml"; }
bool is3d(const QString &m) { return m.startsWith(u"model/"); }
// SVG is left out so that this test stays disjoint from `isSvg`, whatever the order of the rows.
bool isImage(const QString &m) { return m.startsWith(u"image/") && !isSvg(m); }
// The two `application/` types would not be caught by the `image/` prefix and need naming here to
// reach the image preview.
bool isSource(const QString &m)
{
    return m == u"image/vnd.adobe.photoshop" || m == u"application/postscript" || m == u"application/x-clip-project";
}
bool isRaw(const QString &m) { return m == u"image/x-raw"; }
bool isImageLike(const QString &m) { return isImage(m) || isSource(m) || isRaw(m); }
bool isVideo(const QString &m) { return m.startsWith(u"video/"); }
bool isAudio(const QString &m) { return m.startsWith(u"audio/"); }

struct Row {
    Test test;
    PreviewKind kind;
};
// Tried top to bottom; the first that matches decides.
constexpr std::array<Row, 10> kDispatch{{
    {isBoard, PreviewKind::board},
    {isPdf, PreviewKind::pdf},
    {isUrl, PreviewKind::webLink},
    {isEpub, PreviewKind::epub},
    {isFont, PreviewKind::font},
    {isSvg, PreviewKind::svg},
    {is3d, PreviewKind::model3d},
    {isImageLike, PreviewKind::image},
    {isVideo, PreviewKind::video},
    {isAudio, PreviewKind::audio},
}};

} // namespace

PreviewKind previewKindFor(const QString &mimeType)
{
    // No type passes two of the present tests; a new, broader test has to go below the narrower
    // ones it overlaps.
    for (const Row &row : kDispatch)
        if (row.test(mimeType))
            return row.kind;
    // Unknown and empty types end here.
    return PreviewKind::fileTile;
}

bool hasBuiltPreview(PreviewKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that is not listed. Until it is listed, it returns false and shows the file tile.
    switch (kind) {
    case PreviewKind::pdf:
    case PreviewKind::epub:
    case PreviewKind::svg:
    case PreviewKind::image:
    case PreviewKind::video:
    case PreviewKind::audio:
    case PreviewKind::fileTile:
    case PreviewKind::font:
    case PreviewKind::webLink:
    case PreviewKind::model3d:
    case PreviewKind::board:
        return true;
    }
    return false;
}

PreviewKind shownPreviewKind(const QString &mimeType)
{
    const PreviewKind kind = previewKindFor(mimeType);
    return hasBuiltPreview(kind) ? kind : PreviewKind::fileTile;
}

bool isTextType(const QString &mimeType)
{
    return mimeType.startsWith(u"text/") || mimeType.endsWith(u"/markdown");
}

bool isMediaType(const QString &mimeType)
{
    return isVideo(mimeType) || isAudio(mimeType);
}

bool isWebLinkType(const QString &mimeType)
{
    return isUrl(mimeType);
}

bool isDraggableType(const QString &mimeType)
{
    return mimeType.startsWith(u"image/") || mimeType == u"image/vnd.adobe.photoshop"
        || mimeType == u"application/postscript" || mimeType == u"application/x-raw";
}

bool fileTileOpensOnDoubleTap(const QString &mimeType)
{
    return !isTextType(mimeType);
}

bool contentShowsAssetMenu(const QString &mimeType, const QString &fileName)
{
    // A PDF is recognised by its type or its name, so one stored under a generic type is still
    // treated as a PDF here.
    return mimeType != u"application/pdf" && !fileName.endsWith(u".pdf", Qt::CaseInsensitive) && !isUrl(mimeType);
}

QString fileTypeLabel(const QString &fileName)
{
    // "a.tar.gz" gives "GZ" and "README" gives "README".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
}
