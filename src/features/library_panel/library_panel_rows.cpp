/*
 * Makes the fields of a sidebar row readable to delegates under role names and passes new row
 * lists to the base model's update in place. The key function given to the base last tells it
 * which rows of two lists are the same one. Colours reach the roles as text, made from the stored
 * ARGB number.
 */
#include "library_panel_rows.h"

#include <QColor>

QString libraryPanelColorText(const std::optional<qint64> &argb)
{
    // Keeps the low 32 bits as ARGB: 0xFF3366CC gives "#ff3366cc". A stored 0 gives "#00000000",
    // which is not the same as the empty text for no colour.
    return argb ? QColor::fromRgba(QRgb(quint32(*argb))).name(QColor::HexArgb) : QString();
}

// A field added to the row reaches delegates only with an entry here. Lists of bool go through
// fromValue, as QVariant has no constructor for them.
LibraryPanelRows::LibraryPanelRows(QObject *parent)
    : ListModel<LibraryPanelRow>(
          {
              {"key", [](const LibraryPanelRow &r) { return QVariant(r.key); }},
              {"kind", [](const LibraryPanelRow &r) { return QVariant(r.kind); }},
              {"label", [](const LibraryPanelRow &r) { return QVariant(r.label); }},
              {"icon", [](const LibraryPanelRow &r) { return QVariant(r.icon); }},
              {"count", [](const LibraryPanelRow &r) { return QVariant(r.count); }},
              {"selected", [](const LibraryPanelRow &r) { return QVariant(r.selected); }},
              {"trash", [](const LibraryPanelRow &r) { return QVariant(r.trash); }},
              {"filterIndex", [](const LibraryPanelRow &r) { return QVariant(r.filterIndex); }},
              {"folderId", [](const LibraryPanelRow &r) { return QVariant(r.folderId); }},
              {"depth", [](const LibraryPanelRow &r) { return QVariant(r.depth); }},
              {"hasChildren", [](const LibraryPanelRow &r) { return QVariant(r.hasChildren); }},
              {"expanded", [](const LibraryPanelRow &r) { return QVariant(r.expanded); }},
              {"isLast", [](const LibraryPanelRow &r) { return QVariant(r.isLast); }},
              {"ancestorLines", [](const LibraryPanelRow &r) { return QVariant::fromValue(r.ancestorLines); }},
              {"ancestorColors", [](const LibraryPanelRow &r) { return QVariant::fromValue(r.ancestorColors); }},
              {"folderIcon", [](const LibraryPanelRow &r) { return QVariant(r.folderIcon); }},
              {"folderColor", [](const LibraryPanelRow &r) { return QVariant(r.folderColor); }},
              {"status", [](const LibraryPanelRow &r) { return QVariant(r.status); }},
              {"locked", [](const LibraryPanelRow &r) { return QVariant(r.locked); }},
              {"unlocked", [](const LibraryPanelRow &r) { return QVariant(r.unlocked); }},
              {"securityLevel", [](const LibraryPanelRow &r) { return QVariant(r.securityLevel); }},
              {"editing", [](const LibraryPanelRow &r) { return QVariant(r.editing); }},
              {"nameRuns", [](const LibraryPanelRow &r) { return QVariant(r.nameRuns); }},
              {"nameRunMatched", [](const LibraryPanelRow &r) { return QVariant::fromValue(r.nameRunMatched); }},
              {"section", [](const LibraryPanelRow &r) { return QVariant(r.section); }},
              {"smartFolderId", [](const LibraryPanelRow &r) { return QVariant(r.smartFolderId); }},
              {"pinned", [](const LibraryPanelRow &r) { return QVariant(r.pinned); }},
              {"tagGroupId", [](const LibraryPanelRow &r) { return QVariant(r.tagGroupId); }},
          },
          [](const LibraryPanelRow &r) { return r.key; }, parent)
{
}

void LibraryPanelRows::update(const QList<LibraryPanelRow> &next)
{
    // Relies on keys being unique within the list. That is why a pinned folder's row has the key
    // "pinned:folder:" plus its id, while the same folder's row in the tree has "folder:" plus the
    // id.
    updateInPlace(next);
}

