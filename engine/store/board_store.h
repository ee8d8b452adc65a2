// Boards: free canvases of asset references. Every board is also an asset of its library (the
// board's item, of the board MIME type, whose id is the board's id), so it is listed, tagged,
// trashed and protected like any other; the title lives once, on the item.
#pragma once

#include "engine_types_boards.h"
#include "store/library.h"
#include "store/virtual_assets.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

inline constexpr const char *kBoardMimeType = "application/x-quonta-board";

// A new board with its item, in one transaction. A blank title is refused.
EngineBoard createBoard(Library &lib, const std::string &title);
// The board of that id; absent when there is none or its item lies in a locked folder. A board
// whose item is in the Trash is still answered.
std::optional<EngineBoard> findBoard(Library &lib, const std::string &boardId);
// Every board whose item is neither in the Trash nor in a locked folder, newest change first.
std::vector<EngineBoard> listBoards(Library &lib);
// Stores the board against the revision it was read at ("Board changed elsewhere; reload it"
// when another save came first, nothing written) and answers the stored copy without its items:
// once a save succeeds the library holds exactly the items it was given, so the caller has them
// already, and a pan or zoom of a large board copies none of them into its answer.
EngineBoard saveBoard(Library &lib, const EngineBoard &board);
// Forgets the items kept from this process's saves (when the open library changes).
void forgetSavedBoardItems();
// Once per library: board items without a board get an empty one, boards without their item
// get it back. One transaction; a failure changes nothing and the next call tries again.
void migrateLegacyBoards(Library &lib);

} // namespace qe
