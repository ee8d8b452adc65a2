// The window's import path against the engine's bare import stream.
//
//   bench_import_pipeline [count] [rounds] [work folder]
//
// Makes `count` (1000) mixed files (JPEG, PNG, GIF, MP4, MP3 with cover art, PDF; through
// bench_import_pipeline_fixtures), splits them into `rounds` (4) equal parts and, round by round,
// imports one part through ImportQueueNotifier::queueFiles into library A while the import strip
// is drawn in an offscreen window, then the same part through a bare importAssetsStream into
// library B. Prints files per second for both, their ratio, and the longest gap of a 1 ms timer
// on the UI thread during each and while nothing imports, split into the UI thread's own work,
// its wait for a processor and the rest (blocked on a lock, asleep).
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "bridge/wire_codec.h"
#include "engine_codec.h"
#include "features/asset_import/import_progress_strip.h"
#include "features/asset_import/import_queue.h"
#include "localization/localization.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

namespace {

// The UI thread's own scheduler figures (Linux): time on a processor and time spent runnable
// but waiting for one, in nanoseconds; zeros where the kernel does not give them.
struct ThreadTimes {
    qint64 onCpu = 0;
    qint64 waitingForCpu = 0;
};

class ThreadClock {
public:
    ThreadClock() : m_file(QStringLiteral("/proc/thread-self/schedstat")) { m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    ThreadTimes now()
    {
        if (!m_file.isOpen() || !m_file.seek(0))
            return {};
        const QList<QByteArray> fields = m_file.read(128).simplified().split(' ');
        if (fields.size() < 2)
            return {};
        return {fields[0].toLongLong(), fields[1].toLongLong()};
    }

private:
    QFile m_file;
};

// The longest stretch between two ticks of a 1 ms timer since the last reset, split into the
// UI thread's own work, its wait for a processor (other threads or processes had them all) and
// the rest (blocked or asleep), so that a long gap says whose it is.
class Ticker : public QObject {
public:
    struct Gap {
        double ms = 0, onCpuMs = 0, waitingMs = 0;
    };

    Ticker()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            const ThreadTimes times = m_thread.now();
            if (gap > m_longest.ms * 1e6)
                m_longest = {gap / 1e6, (times.onCpu - m_last.onCpu) / 1e6, (times.waitingForCpu - m_last.waitingForCpu) / 1e6};
            m_longestOwn = std::max(m_longestOwn, (times.onCpu - m_last.onCpu) / 1e6);
            m_last = times;
            m_clock.restart();
        });
        m_clock.start();
        m_last = m_thread.now();
        m_timer.start();
    }
    void reset()
    {
        m_longest = {};
        m_longestOwn = 0;
        m_last = m_thread.now();
        m_clock.restart();
    }
    Gap longest() const { return m_longest; }
    // The most processor time the UI thread used between two ticks.
    double longestOwnMs() const { return m_longestOwn; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    ThreadClock m_thread;
    ThreadTimes m_last;
    Gap m_longest;
    double m_longestOwn = 0;
};

// Runs the event loop until `done` holds, at most `ms`.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 1000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 4;
    QTemporaryDir scratch;
    const QString work = args.size() > 3 ? args[3] : scratch.path();
    const QString files = QDir(work).filePath(QStringLiteral("files"));

    if (QDir(files).entryList(QDir::Files).size() < count) {
        std::printf("making %d files...\n", count);
        std::fflush(stdout);
        QProcess maker;
        maker.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_import_pipeline_fixtures")),
                    {files, QString::number(count)});
        if (!maker.waitForFinished(30 * 60 * 1000) || maker.exitCode() != 0) {
            std::fprintf(stderr, "the fixtures could not be made\n");
            return 1;
        }
    }
    QStringList all;
    for (const QString &name : QDir(files).entryList(QDir::Files, QDir::Name))
        all.append(QDir(files).filePath(name));
    all = all.mid(0, count);

    quonta::waitFor(EngineLib::instance().init());
    quonta::waitFor(api::setupAppDataDir(QDir(work).filePath(QStringLiteral("appdata"))));
    const QString libraries = QDir(work).filePath(QStringLiteral("libraries"));
    QDir().mkpath(libraries);
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString libraryB = quonta::waitFor(api::createLibrary({.name = "bare-" + stamp + ".quonta", .parentDir = libraries}));
    const QString libraryA = quonta::waitFor(api::createLibrary({.name = "queue-" + stamp + ".quonta", .parentDir = libraries}));

    // The window's side: the queue, the strip and its bar, drawn offscreen.
    registerThemeFonts();
    WindowUi ui{WindowUi::Dependencies{}};
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ui.provideTo(engine);
    DuplicateResolverNotifier duplicates;
    QString openLibrary = libraryA;
    ImportQueueNotifier::Dependencies deps;
    deps.duplicates = &duplicates;
    deps.libraryEpoch = [] { return quint64(1); };
    deps.libraryPath = [&openLibrary] { return openLibrary; };
    deps.folderPassword = [](const QString &) { return std::optional<QString>(); };
    ImportQueueNotifier queue(std::move(deps));
    Localization *language = ui.localization();
    ImportQueueStripSource source(&queue);
    ImportProgressStrip strip([language]() -> const AppLocalizations & { return language->current(); });
    strip.setSource(ImportProgressStrip::Slot::importQueue, &source);
    QQmlComponent host(&engine);
    host.setData(R"(
        import QtQuick
        import Quonta.AssetImport
        Window {
            property alias strip: bar.strip
            width: 900; height: 200; visible: true
            ImportProgressBar { id: bar; strip: null; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
        })", QUrl(QStringLiteral("qrc:/bench/Host.qml")));
    std::unique_ptr<QObject> window(host.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
        return 1;
    }
    window->setProperty("strip", QVariant::fromValue(&strip));

    Ticker ticker;
    // The machine's own share: the same ticker while nothing imports (other processes may
    // hold the processors too).
    spinUntil([] { return false; }, 500); // the window's first frames
    ticker.reset();
    spinUntil([] { return false; }, 3000);
    const Ticker::Gap quiet = ticker.longest();
    double queueSeconds = 0, bareSeconds = 0, queueOwn = 0, bareOwn = 0;
    Ticker::Gap queueGap, bareGap;
    const auto longer = [](const Ticker::Gap &a, const Ticker::Gap &b) { return a.ms >= b.ms ? a : b; };
    int queueImported = 0, bareImported = 0;
    const int part = (all.size() + rounds - 1) / rounds;
    for (int r = 0; r < rounds; ++r) {
        const QStringList chunk = all.mid(r * part, part);
        if (chunk.isEmpty())
            break;

        // Through the queue, the strip drawn as it moves.
        quonta::waitFor(api::loadLibrary(libraryA));
        openLibrary = libraryA;
        ticker.reset();
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> id = queue.queueFiles(chunk, ImportMode::managed);
        const bool ended = spinUntil([&] {
            const auto job = queue.job(*id);
            return !job || job->status == ImportJobStatus::completed || job->status == ImportJobStatus::failed;
        }, 30 * 60 * 1000);
        queueSeconds += clock.nsecsElapsed() / 1e9;
        queueGap = longer(queueGap, ticker.longest());
        queueOwn = std::max(queueOwn, ticker.longestOwnMs());
        if (const auto job = queue.job(*id)) {
            queueImported += job->completedCount;
            if (job->status == ImportJobStatus::failed)
                std::printf("round %d: the queue's job failed: %s\n", r, qPrintable(job->error.value_or(QString())));
        }
        if (!ended) {
            std::fprintf(stderr, "round %d: the queue did not finish\n", r);
            return 1;
        }

        // The bare stream into the other library.
        quonta::waitFor(api::loadLibrary(libraryB));
        openLibrary = libraryB;
        ticker.reset();
        clock.restart();
        bool done = false;
        int imported = 0;
        api::ImportAssetsStreamArgs bare;
        bare.filePaths = chunk;
        bare.mode = ImportMode::managed;
        auto stream = api::importAssetsStream(std::move(bare));
        stream->listenValues(
            [&imported](const QByteArray &item) { imported += decodeWhole<ImportStreamItem>(item).is<ImportStreamItem_AssetImported>(); },
            [&done](const EngineError &) { done = true; }, [&done] { done = true; });
        spinUntil([&done] { return done; }, 30 * 60 * 1000);
        bareSeconds += clock.nsecsElapsed() / 1e9;
        bareGap = longer(bareGap, ticker.longest());
        bareOwn = std::max(bareOwn, ticker.longestOwnMs());
        bareImported += imported;
        std::printf("round %d: %lld files (queue %.2f s, bare %.2f s so far)\n", r, qlonglong(chunk.size()), queueSeconds, bareSeconds);
        std::fflush(stdout);
    }

    const double queueRate = queueImported / queueSeconds;
    const double bareRate = bareImported / bareSeconds;
    std::printf("\n%d mixed files in %d rounds\n", int(all.size()), rounds);
    const auto report = [](const char *what, int imported, double seconds, const Ticker::Gap &gap, double own) {
        std::printf("%s %5d imported in %7.2f s = %7.1f files/s, longest UI gap %6.1f ms (UI thread working %.1f ms, waiting "
                    "for a processor %.1f ms); most UI work between two ticks %.1f ms\n",
                    what, imported, seconds, imported / seconds, gap.ms, gap.onCpuMs, gap.waitingMs, own);
    };
    std::printf("nothing importing: longest UI gap %6.1f ms (UI thread working %.1f ms, waiting for a processor %.1f ms)\n",
                quiet.ms, quiet.onCpuMs, quiet.waitingMs);
    report("queue + strip:", queueImported, queueSeconds, queueGap, queueOwn);
    report("bare stream:  ", bareImported, bareSeconds, bareGap, bareOwn);
    std::printf("ratio queue/bare: %.3f (target >= 0.9); UI gap target < 16 ms\n", queueRate / bareRate);
    return 0;
}
