// The board repository of the open library: one per library scope, so a switch (which builds a
// new scope) yields a new repository with its own one-time migration. Screens read it when they
// start and read it again on the scope's librarySwitched.
#pragma once

#include "data/board_repository.h"

#include <QObject>
#include <functional>
#include <memory>

class AppScope;

class BoardRepositoryProvider : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // Empty: the engine's synchronous getCurrentLibraryId.
        std::function<QString()> currentLibraryId;
        // Empty: a CanonicalBoardRepository over the engine.
        std::function<std::shared_ptr<BoardRepository>(QString libraryId)> make;
    };

    // The open library's provider, made on first use as a child of its library scope.
    static BoardRepositoryProvider &of(AppScope &scope);
    BoardRepositoryProvider(Dependencies dependencies, QObject *library);

    // Made on first read; fails (and makes nothing) when the library id cannot be read.
    std::shared_ptr<BoardRepository> repository();

private:
    Dependencies m_deps;
    std::shared_ptr<BoardRepository> m_repository;
};
