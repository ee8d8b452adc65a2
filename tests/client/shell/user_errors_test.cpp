// What a failure says to the user: every engine and flow failure a user can meet maps to a
// sentence of its own in English and French, by the engine's code where it has one, and none of
// the raw text (paths, codes, English engine words) reaches the message.
#include "core/utils/user_errors.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"

#include <QTest>

// Each row runs through userErrorKey, which picks the message key, and then userErrorMessage,
// which words it in a language. A row carries a code, a flow kind and the raw text, and the test
// builds from them the exception the client would catch, either as the engine raised it or wrapped
// in an AppException. The key is checked once per row, the sentence once per language. The closing
// rows use familiar wording without its code or kind and expect "other", so a mapping that reads
// the text fails here.
class UserErrorsTest : public QObject {
    Q_OBJECT

private slots:

    // Codes and flow kinds travel through the table as int and are cast back to their enums in the
    // test, so a new column of either sort needs the same pair of casts.
    void rawTextsBecomeMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("wrapped"); // as the onboarding flow rethrows it, with its code
        QTest::addColumn<int>("flow");     // a failure of the client's own flow, with its kind
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("key");
        using C = EngineErrorCode;
        using F = FlowFailure;
        // flow defaults to none, so a row names it just where the failure belongs to the client's
        // own flow. Those rows pass C::unspecified as the code and are wrapped, because the plain
        // engine error has no place for a flow kind.
        const auto row = [](const char *name, EngineErrorCode code, bool wrapped, const char *raw, const char *key,
                            FlowFailure flow = FlowFailure::none) {
            QTest::newRow(name) << int(code) << wrapped << int(flow) << QString::fromUtf8(raw) << QString::fromUtf8(key);
        };
        row("invalid name", C::invalidLibraryName, true, "Exception: Failed to create library: Invalid library name: a/b.quonta", "invalidName");
        row("parent gone", C::libraryFolderMissing, false, "Library path does not exist: /nonexistent/quonta-parent", "folderMissing");
        row("file gone", C::pathNotFound, false, "Cannot read /x/a.png: No such file or directory", "pathMissing");
        // Two raw texts share libraryExists and must end in the same key, which holds if the code
        // alone is looked at.
        row("not empty", C::libraryExists, false, "The folder /home/ada/Busy.quonta already exists and is not empty", "alreadyExists");
        row("library there", C::libraryExists, false, "A library already exists at /home/ada/Photos.quonta", "alreadyExists");
        row("no permission", C::permissionDenied, false, "Cannot create the library folder /root/x.quonta: Permission denied", "permission");
        row("not a library", C::notALibrary, true, "Failed to load library: Not a Quonta library (no quonta_library.db): /tmp/Empty.quonta",
            "notALibrary");
        row("gone library", C::libraryNotFound, false, "LibraryNotFound: /home/ada/Old.quonta", "libraryNotFound");
        row("identity", C::unspecified, true, "Bad state: LibraryIdentityNotAvailable", "identity", F::identityUnavailable);
        row("hand-off refused", C::handoffBusy, true, "Bad state: LibraryOwnerHandoffFailed", "heldElsewhere");
        row("hand-off busy", C::handoffBusy, true, "Bad state: owner_handoff_busy", "heldElsewhere");
        // The same code as the two rows above, this time unwrapped: wrapping must not change the
        // key.
        row("hand-off busy, from the engine", C::handoffBusy, false,
            "handoff_in_progress: another hand-off of this library is under way", "heldElsewhere");
        row("launch refused", C::unspecified, true, "Bad state: LibraryWindowLaunchFailed", "windowLaunch", F::windowLaunchFailed);
        row("never ready", C::unspecified, true, "Bad state: LibraryWindowReadinessTimeout", "windowTimeout", F::windowNotReady);
        row("not in this engine", C::notImplemented, false, "Not implemented in this engine: exportAsQuontaPack", "notAvailable");
        row("list locked", C::knownLibrariesBusy, false, "KnownLibrariesBusy", "listBusy");
        row("disk full", C::diskFull, false, "Cannot write /x/libraries.json: No space left on device", "diskFull");
        // The raw text speaks of memory while the code says the library is damaged; the expected
        // key follows the code.
        row("damaged", C::libraryDamaged, false, "Cannot open library database /x/quonta_library.db: out of memory", "damaged");
        row("damaged, found by the database", C::libraryDamaged, false, "Database error preparing statement: file is not a database",
            "damaged");
        row("locked folder, drop", C::folderLocked, false, "The folder is locked: enter its password to add assets to it", "folderLocked");
        row("locked folder, import", C::folderLocked, false, "The folder is locked: enter its password to import into it", "folderLocked");
        row("encrypted folder", C::folderLocked, false,
            "This folder keeps its files encrypted: unlock it with the library password first", "folderLocked");
        row("wrong password", C::wrongPassword, false, "The password of the locked folder is not correct", "wrongPassword");
        row("too many attempts", C::tooManyAttempts, false, "Too many wrong passwords; wait a moment and try again", "tooManyAttempts");
        row("undecodable file", C::unreadableFile, false,
            "not-a-jpeg.jpg: Cannot read the image /x/not-a-jpeg.jpg: VipsForeignLoad: is not a known file format", "unreadableFile");
        row("kind not taken", C::unsupportedFileType, false, "readme.txt: not a kind of file Quonta imports", "unsupportedFileType");
        // The engine's code decides, never its words.
        row("engine words without their code", C::unspecified, false, "LibraryNotFound: /x/Old.quonta", "other");
        // The counterpart of the "no permission" row: the same system words, but with an
        // unspecified code, so the key is "other" instead of "permission".
        row("system words without their code", C::unspecified, false, "Cannot write /x/a: Permission denied", "other");
        row("flow words without their kind", C::unspecified, true, "Bad state: LibraryWindowLaunchFailed", "other");
        row("anything else", C::unspecified, false, "std::bad_alloc", "other");
    }

    void rawTextsBecomeMessages()
    {
        QFETCH(int, code);
        QFETCH(bool, wrapped);
        QFETCH(int, flow);
        QFETCH(QString, raw);
        QFETCH(QString, key);
        const EngineTextError engineError(raw, EngineErrorCode(code));
        // A nonzero flow selects the constructor that takes a flow kind, and zero the one that
        // takes the engine's code. This relies on FlowFailure::none being zero: "hand-off refused"
        // then carries handoffBusy, while "identity" carries identityUnavailable and its
        // unspecified code is dropped.
        const AppException wrappedError = flow ? AppException(raw, FlowFailure(flow)) : AppException(raw, EngineErrorCode(code));
        // The cast gives both branches the common base type, so the reference binds to one of the
        // two locals above without slicing a copy, and its dynamic type stays visible to the
        // functions under test.
        const std::exception &error = wrapped ? static_cast<const std::exception &>(wrappedError) : engineError;
        QCOMPARE(userErrorKey(error), key);
        QStringList seen;
        // The order matters below: seen[0] is the English sentence and seen[1] the French one. A
        // failed check returns from the function, so the comparison after the loop finds both
        // entries.
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            Localization localization(nullptr);
            localization.apply(language);
            const QString message = userErrorMessage(localization.current(), error, "test");
            QVERIFY(!message.isEmpty());
            // The fragments come from the raw texts of the rows, such as the /x/ paths or the
            // "Vips" of the undecodable file. The match is case-sensitive, and a failure prints
            // the whole message.
            QVERIFY2(!message.contains(QLatin1String("/x/")) && !message.contains(QLatin1String("Bad state"))
                         && !message.contains(QLatin1String("Exception")) && !message.contains(QLatin1String("engine"))
                         && !message.contains(QLatin1String("Vips")) && !message.contains(QLatin1String(".jpg")),
                     qPrintable(message));
            seen.append(message);
        }
        // A French sentence of its own, not the English one again.
        QVERIFY(seen[0] != seen[1]);
    }
};

// No window is involved, so a core application without a display is enough to run this.
QTEST_GUILESS_MAIN(UserErrorsTest)
#include "user_errors_test.moc"
