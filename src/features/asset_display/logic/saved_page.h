// A page saved as one multipart/related archive (MHTML), made into a single HTML document a
// web view draws from memory: the browser engine will not open such an archive from an
// address of ours, so the page's own parts (stylesheets, pictures, fonts, frames) are put
// inline as data addresses wherever the page or its stylesheets name them.
#pragma once

#include <QByteArray>
#include <optional>

// The flattened page, or nothing when `archive` is no multipart/related archive with an HTML
// part; references to parts the archive does not hold stay as they are (the view blocks them).
std::optional<QByteArray> flattenSavedPage(const QByteArray &archive);
