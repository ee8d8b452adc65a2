// Boards of the open library. Every call names the library it means, so a window that still
// holds another library's boards cannot write into this one.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/boards.h"
#include "store/board_store.h"

namespace qe {

namespace {
std::shared_ptr<Library> openLibrary(const std::string &libraryId)
{
    auto lib = AppState::instance().library();
    if (lib->id() != libraryId)
        throw Failure("Not the open library: " + libraryId);
    return lib;
}
} // namespace

void registerBoardsModule(ModuleHandlers<BoardsHandlers> &h)
{
    // Another library, or this one restored or copied, may hold other items at a revision seen.
    AppState::instance().onLibraryChanged([](const std::shared_ptr<Library> &) { forgetSavedBoardItems(); });
    h.createBoard = [](const std::string &libraryId, const std::string &title) {
        return createBoard(*openLibrary(libraryId), title);
    };
    h.getBoard = [](const std::string &libraryId, const std::string &boardId) {
        return findBoard(*openLibrary(libraryId), boardId);
    };
    h.listBoards = [](const std::string &libraryId) { return listBoards(*openLibrary(libraryId)); };
    h.migrateLegacyBoards = [](const std::string &libraryId) { migrateLegacyBoards(*openLibrary(libraryId)); };
    h.saveBoard = [](const std::string &libraryId, const EngineBoard &board) {
        return saveBoard(*openLibrary(libraryId), board);
    };
}

} // namespace qe
