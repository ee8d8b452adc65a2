// The real program, started offscreen on a temporary application-data folder: a first start
// shows onboarding; with a library made through the engine it reaches the routed application.
// QUONTA_SHOT_DIR names a folder to keep the pictures in, for a person to look at.
#include "api/init.h"
#include "core/utils/preferences_store.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the built executable as a separate process and judges it by its exit code, its output and
// the picture it saves. Each test makes its own Home, and runProgram hands that Home's folders to
// the child through environment variables. Two tests first fill the Home from the test process,
// with libraries and a preference, and must finish that before the run, since the folders are what
// the two processes share.
struct Home {
    QTemporaryDir root;
    QString data() const { return root.filePath(QStringLiteral("data")); }
    QString config() const { return root.filePath(QStringLiteral("config")); }
    QString runtime() const { return root.filePath(QStringLiteral("runtime")); }
    // Where the program keeps its own data and preferences under these folders.
    QString appData() const { return data() + QStringLiteral("/Quonta/Quonta"); }
    QString preferences() const { return config() + QStringLiteral("/Quonta/Quonta/preferences.json"); }

    Home()
    {
        for (const QString &dir : {data(), config(), runtime()})
            QDir().mkpath(dir);
        // The XDG rules want the runtime folder to be open to its owner alone, so group and other
        // rights are taken away.
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// The exit code stays -1 unless the process ended normally, so a crash can't pass for success.
struct Run {
    int exitCode = -1;
    QString log;
    QImage picture;
};

// Blocks until the child ends. The picture is read into memory, so the result outlives the Home it
// came from.
Run runProgram(const Home &home, const QString &shotName, const QStringList &arguments = {})
{
    const QString shot = home.root.filePath(shotName);
    // Starts from the caller's environment, so that the child keeps whatever else it needs, and
    // then overrides only these entries.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.data());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUONTA_SCREENSHOT"), shot);
    QProcess process;
    process.setProcessEnvironment(env);
    // Puts stderr and stdout into one stream, so the single readAll below yields both and a failed
    // check can print the whole story.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUONTA_EXECUTABLE), arguments);
    Run run;
    // Allows 150 seconds. After a kill, the second wait lets the process really end, so that its
    // exit status and remaining output can be read.
    if (!process.waitForFinished(150000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.log = QString::fromUtf8(process.readAll());
    // A missing or unreadable file leaves a null image, which then fails the size comparison in
    // the tests.
    run.picture.load(shot);
    const QString keep = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (!keep.isEmpty() && !run.picture.isNull())
        run.picture.save(keep + QLatin1Char('/') + shotName);
    return run;
}

// Not one flat colour: something was drawn.
int distinctColours(const QImage &image)
{
    // Samples a coarse grid instead of every pixel: a 1400 by 900 picture gives 35 columns and 25
    // rows, 875 samples. A null image gives 0.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 37)
        for (int x = 0; x < image.width(); x += 41)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// The window opens at its default size, fitted into the screen it opens on (the offscreen
// platform's screen is smaller than the default size).
QSize expectedWindowSize()
{
    // Takes the smaller value in each direction, so an 800 by 800 screen gives 800 by 800. The
    // screen is this test process's own, so it must be as large as the child's.
    return QSize(1400, 900).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size());
}

} // namespace

class SmokeTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsOnboarding()
    {
        Home home;
        const Run run = runProgram(home, QStringLiteral("first-start.png"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.log));
        QVERIFY2(run.log.contains(QStringLiteral("Screenshot written: gate=Onboarding")), qPrintable(run.log));
        QCOMPARE(run.picture.size(), expectedWindowSize());
        QVERIFY(distinctColours(run.picture) > 8);
    }

    void aLibraryReachesTheRoutedApplication()
    {
        Home home;
        QTemporaryDir libraries;
        // The library, made through the engine in the program's own data folder.
        quonta::waitFor(EngineLib::instance().init());
        // The folder must be the one the child works out from XDG_DATA_HOME, or it would not find
        // the library.
        quonta::waitFor(api::setupAppDataDir(home.appData()));
        const QString library = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Holiday Photos.quonta"), .parentDir = libraries.path()}));
        QVERIFY(QFileInfo(library).isDir());
        // The temporary store is gone at the end of this statement, before the child starts.
        // Without this preference and a library, the first test ends in onboarding.
        PreferencesStore(home.preferences()).setBool(QStringLiteral("app_initialized"), true);

        const Run run = runProgram(home, QStringLiteral("routed-application.png"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.log));
        QVERIFY2(run.log.contains(QStringLiteral("Screenshot written: gate=Routed location=/ library=started")), qPrintable(run.log));
        // The title carries the library's name without its ".quonta" ending.
        QVERIFY2(run.log.contains(QStringLiteral("title=Holiday Photos — Quonta")), qPrintable(run.log));
        QVERIFY2(!run.log.contains(QStringLiteral("Initialization failed")), qPrintable(run.log));
        QCOMPARE(run.picture.size(), expectedWindowSize());
        QVERIFY(distinctColours(run.picture) > 8);
    }

    void aChildWindowOpensTheLibraryItWasStartedFor()
    {
        Home home;
        QTemporaryDir libraries;
        quonta::waitFor(api::setupAppDataDir(home.appData()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Alpha.quonta"), .parentDir = libraries.path()}));
        // Read before Beta is made, while Alpha is still the current library.
        const QString alphaId = api::getCurrentLibraryId();
        // Made last, so a plain start would open this one.
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Beta.quonta"), .parentDir = libraries.path()}));
        PreferencesStore(home.preferences()).setBool(QStringLiteral("app_initialized"), true);

        // The id travels as the hex of its UTF-8 bytes, two digits for each, so "a1" would be
        // passed as 6131.
        const Run run = runProgram(home, QStringLiteral("child-window.png"),
                                   {QStringLiteral("--quonta-new-window"),
                                    QStringLiteral("--quonta-library-id-hex=") + QString::fromLatin1(alphaId.toUtf8().toHex())});
        QVERIFY2(run.exitCode == 0, qPrintable(run.log));
        QVERIFY2(run.log.contains(QStringLiteral("gate=Routed location=/ library=started")), qPrintable(run.log));
        QVERIFY2(run.log.contains(QStringLiteral("title=Alpha — Quonta")), qPrintable(run.log));
    }
};

QTEST_MAIN(SmokeTest)
#include "smoke_test.moc"
