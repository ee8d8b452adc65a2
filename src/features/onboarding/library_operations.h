// The two ways onboarding reaches the engine: a new library made with its chosen look, or an
// existing library folder opened. Both leave the library as the engine's current one.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <exception>

class LibraryController;

class LibraryOperations {
public:
    // Makes `name` (".quonta" appended when it does not end with it, case-sensitive) inside
    // `parentDir`, stores `themeId` as the library's theme and returns the new library's path.
    // Fails with AppException "Failed to create library: …".
    static QCoro::Task<QString> createNewLibrary(QString themeId, QString name, QString parentDir);
    // Opens the library folder at `path` through the window's library switch (`libraries`).
    // Fails with AppException "Failed to load library: …", also when there is no switch.
    static QCoro::Task<void> loadExistingLibrary(QPointer<LibraryController> libraries, QString path);

    // The folder name the engine is asked for.
    static QString libraryFolderName(const QString &name);
};

// How onboarding shows a failure: "Exception: " and the message for the application's own
// errors, the engine's text form for the engine's.
QString onboardingErrorText(const std::exception &error);
