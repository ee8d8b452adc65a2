// Boards of the open library. Every call names the library it means, so a window that still
// holds another library's boards cannot write into this one.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/boards.h"
#include "store/board_store.h"

namespace qe {

namespace {
std::shared_ptr<Library> openLibrary(AppState &app, const std::string &libraryId)
{
    auto lib = app.library();
    if (lib->id() != libraryId)
        throw Failure("Not the open library: " + libraryId);
    return lib;
}
} // namespace

void registerBoardsModule(ModuleHandlers<BoardsHandlers> &h, AppState &app)
{
    // Another library, or this one restored or copied, may hold other items at a revision seen.
    app.onLibraryChanged([](const std::shared_ptr<Library> &) { forgetSavedBoardItems(); });
    h.createBoard = [&app](const std::string &libraryId, const std::string &title) {
        return createBoard(*openLibrary(app, libraryId), title);
    };
    h.getBoard = [&app](const std::string &libraryId, const std::string &boardId) {
        return findBoard(*openLibrary(app, libraryId), boardId);
    };
    h.listBoards = [&app](const std::string &libraryId) { return listBoards(*openLibrary(app, libraryId)); };
    h.migrateLegacyBoards = [&app](const std::string &libraryId) { migrateLegacyBoards(*openLibrary(app, libraryId)); };
    h.saveBoard = [&app](const std::string &libraryId, const EngineBoard &board) {
        return saveBoard(*openLibrary(app, libraryId), board);
    };
}

} // namespace qe
