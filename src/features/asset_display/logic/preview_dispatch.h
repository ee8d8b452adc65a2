// Which preview of the detail viewer shows an asset, decided from its MIME type (exact,
// case-sensitive comparisons and prefixes) and its file path, in one table in the order the
// kinds are tried. Also the small kind tests the viewer's layers share.
#pragma once

#include <QString>

enum class PreviewKind {
    pdf,
    webLink,
    epub,
    font,
    svg,
    model3d,
    image,
    video,
    audio,
    fileTile,
    board, // a board item: its workspace, in place
};

// The first kind whose test the MIME type passes.
PreviewKind previewKindFor(const QString &mimeType);
// A kind whose preview has been built; the others show the file tile until theirs lands.
bool hasBuiltPreview(PreviewKind kind);
// The preview that shows the asset now: its kind, or the file tile while that is not built.
PreviewKind shownPreviewKind(const QString &mimeType);

bool isTextType(const QString &mimeType);
bool isMediaType(const QString &mimeType);
bool isWebLinkType(const QString &mimeType);
// The grabbing hand while dragging: images and the source formats drawn as images.
bool isDraggableType(const QString &mimeType);
// A double tap on the file tile opens the file in the system, except for text.
bool fileTileOpensOnDoubleTap(const QString &mimeType);
// A right click on the content opens the asset menu for every kind but PDFs, whose preview
// brings its own, and web links, whose page takes the pointer itself.
bool contentShowsAssetMenu(const QString &mimeType, const QString &fileName);

// The file tile's label: the file name's part after its last "." in upper case, or the whole
// name in upper case when it has none.
QString fileTypeLabel(const QString &fileName);
