// Library management end to end: the real engine on a temporary folder, and a second
// process to show what a restart finds.
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "api/init.h"

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the library management calls against the real engine and checks what is remembered, both in
// this process and in a freshly started one. The test class initialises the shared engine once
// over a temporary data folder, and a single long test then creates, switches, removes and loses
// libraries. Its steps build on each other, so their order matters. Errors are compared as text,
// and an empty string means that nothing was thrown.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const EngineError &e) {
        return e.toString();
    }
    return {};
}

// Starts the probe program on the same data folder and turns its key=value lines into a map. A
// failed run gives a warning and missing keys, so the caller's comparisons are what fail.
QMap<QString, QString> probe(const QString &appData)
{
    QProcess p;
    p.start(QStringLiteral(PROBE_PATH), {appData});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0 || !text.contains(QStringLiteral("current=")))
        qWarning("probe said: %s %s", qPrintable(text), p.readAllStandardError().constData());
    QMap<QString, QString> out;
    // Splits at the first equals sign only, so a path that contains one stays whole.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return out;
}
} // namespace

class InitModuleTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Libraries live apart from the application data, so deleting one leaves the engine's own
    // records in place.
    QTemporaryDir m_parent;

private slots:
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
    }

    void libraryLifecycle()
    {
        // Must come first: the data folder is still empty, so no library is configured.
        QCOMPARE(errorOf([] { quonta::waitFor(api::initApp()); }), QStringLiteral("NoLibraryConfigured"));
        QVERIFY(quonta::waitFor(api::getKnownLibraries()).isEmpty());

        const QString first = quonta::waitFor(api::createLibrary({.name = QStringLiteral("First.quonta"), .parentDir = m_parent.path()}));
        QCOMPARE(first, m_parent.filePath(QStringLiteral("First.quonta")));
        QVERIFY(QFileInfo(first + QStringLiteral("/quonta_library.db")).isFile());
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), first);
        const QString firstId = api::getCurrentLibraryId();
        QCOMPARE(firstId.size(), 36);

        const QString second = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Second.quonta"), .parentDir = m_parent.path()}));
        QCOMPARE(quonta::waitFor(api::getKnownLibraries()), (QStringList{first, second}));
        QVERIFY(api::getCurrentLibraryId() != firstId);

        // Creating the second library made it current; going back must bring the first identity
        // back, not a new one.
        quonta::waitFor(api::loadLibrary(first));
        QCOMPARE(api::getCurrentLibraryId(), firstId);

        quonta::waitFor(api::removeLibrary(second));
        QCOMPARE(quonta::waitFor(api::getKnownLibraries()), QStringList{first});

        QVERIFY(errorOf([&] { quonta::waitFor(api::loadLibrary(m_parent.filePath(QStringLiteral("Gone.quonta")))); })
                    .startsWith(QStringLiteral("Library path does not exist")));
        QVERIFY(errorOf([&] { quonta::waitFor(api::createLibrary({.name = QStringLiteral("../escape"), .parentDir = m_parent.path()})); })
                    .startsWith(QStringLiteral("Invalid library name")));
        QVERIFY(errorOf([&] { quonta::waitFor(api::createLibrary({.name = QStringLiteral("First.quonta"), .parentDir = m_parent.path()})); })
                    .contains(QStringLiteral("already exists")));

        // A new process opens the last library with the same identity.
        auto seen = probe(m_appData.path());
        QCOMPARE(seen.value(QStringLiteral("current")), first);
        QCOMPARE(seen.value(QStringLiteral("id")), firstId);
        // The probe joins known libraries with a bar, so a bare path proves that the removed
        // second one is gone.
        QCOMPARE(seen.value(QStringLiteral("known")), first);

        // ...and names a library whose folder went away.
        QVERIFY(QDir(first).removeRecursively());
        // The probe now prints error instead of current, so the warning in probe() is expected
        // here.
        seen = probe(m_appData.path());
        QCOMPARE(seen.value(QStringLiteral("error")), QStringLiteral("LibraryNotFound: ") + first);
    }
};

QTEST_GUILESS_MAIN(InitModuleTest)
#include "init_module_test.moc"
