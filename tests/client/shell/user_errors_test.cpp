// What a failure says to the user: every engine and flow failure text a user can meet maps to a
// sentence of its own in English and French, and none of the raw text (paths, codes, English
// engine words) reaches the message.
#include "app/shell/user_errors.h"
#include "localization/localization.h"

#include <QTest>

class UserErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Localization::instance()->apply(QStringLiteral("en")); }

    void rawTextsBecomeMessages_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("key");
        QTest::newRow("invalid name") << "Exception: Failed to create library: Invalid library name: a/b.quonta" << "invalidName";
        QTest::newRow("parent gone") << "Library path does not exist: /nonexistent/quonta-parent" << "folderMissing";
        QTest::newRow("not empty") << "The folder /home/ada/Busy.quonta already exists and is not empty" << "alreadyExists";
        QTest::newRow("library there") << "A library already exists at /home/ada/Photos.quonta" << "alreadyExists";
        QTest::newRow("no permission") << "Cannot create the library folder /root/x.quonta: Permission denied" << "permission";
        QTest::newRow("not a library") << "Failed to load library: Not a Quonta library (no quonta_library.db): /tmp/Empty.quonta" << "notALibrary";
        QTest::newRow("gone library") << "LibraryNotFound: /home/ada/Old.quonta" << "libraryNotFound";
        QTest::newRow("identity") << "Bad state: LibraryIdentityNotAvailable" << "identity";
        QTest::newRow("hand-off refused") << "Bad state: LibraryOwnerHandoffFailed" << "heldElsewhere";
        QTest::newRow("hand-off busy") << "Bad state: owner_handoff_busy" << "heldElsewhere";
        QTest::newRow("launch refused") << "Bad state: LibraryWindowLaunchFailed" << "windowLaunch";
        QTest::newRow("never ready") << "Bad state: LibraryWindowReadinessTimeout" << "windowTimeout";
        QTest::newRow("not in this engine") << "Not implemented in this engine: exportAsQuontaPack" << "notAvailable";
        QTest::newRow("list locked") << "KnownLibrariesBusy" << "listBusy";
        QTest::newRow("disk full") << "Cannot write /x/libraries.json: No space left on device" << "diskFull";
        QTest::newRow("damaged") << "Cannot open library database /x/quonta_library.db: file is not a database" << "damaged";
        QTest::newRow("anything else") << "std::bad_alloc" << "other";
    }

    void rawTextsBecomeMessages()
    {
        QFETCH(QString, raw);
        QFETCH(QString, key);
        QCOMPARE(userErrorKey(raw), key);
        QStringList seen;
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            Localization::instance()->apply(language);
            const QString message = userErrorMessage(raw, "test");
            QVERIFY(!message.isEmpty());
            QVERIFY2(!message.contains(QLatin1String("/x/")) && !message.contains(QLatin1String("Bad state"))
                         && !message.contains(QLatin1String("Exception")) && !message.contains(QLatin1String("engine")),
                     qPrintable(message));
            seen.append(message);
        }
        // A French sentence of its own, not the English one again.
        QVERIFY(seen[0] != seen[1]);
    }
};

QTEST_GUILESS_MAIN(UserErrorsTest)
#include "user_errors_test.moc"
