// The window's import path against the engine's bare import stream.
//
//   bench_import_pipeline [count] [rounds] [work folder]
//
// Makes `count` (1000) mixed files (JPEG, PNG, GIF, MP4, MP3 with cover art, PDF; through
// bench_import_pipeline_fixtures), splits them into `rounds` (4) equal parts and, round by round,
// imports one part through ImportQueueNotifier::queueFiles into library A while the import strip
// is drawn in an offscreen window, then the same part through a bare importAssetsStream into
// library B. Prints files per second for both, their ratio, and the longest gap of a 1 ms timer
// on the UI thread during each.
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "import_progress_strip.h"
#include "import_queue.h"
#include "localization/localization.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// The longest stretch between two ticks of a 1 ms timer since the last reset.
class Ticker : public QObject {
public:
    Ticker()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed());
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_longest = 0;
        m_clock.restart();
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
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
    deps.refreshGrid = [] {};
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
    double queueSeconds = 0, bareSeconds = 0, queueGap = 0, bareGap = 0;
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
        queueGap = std::max(queueGap, ticker.longestMs());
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
        stream->listen([&imported](const QString &item) { imported += item.contains(QLatin1String("\"AssetImported\"")); },
                       [&done](const EngineError &) { done = true; }, [&done] { done = true; });
        spinUntil([&done] { return done; }, 30 * 60 * 1000);
        bareSeconds += clock.nsecsElapsed() / 1e9;
        bareGap = std::max(bareGap, ticker.longestMs());
        bareImported += imported;
        std::printf("round %d: %lld files\n", r, qlonglong(chunk.size()));
        std::fflush(stdout);
    }

    const double queueRate = queueImported / queueSeconds;
    const double bareRate = bareImported / bareSeconds;
    std::printf("\n%d mixed files in %d rounds\n", int(all.size()), rounds);
    std::printf("queue + strip:  %5d imported in %7.2f s = %7.1f files/s, longest UI gap %6.1f ms\n", queueImported, queueSeconds,
                queueRate, queueGap);
    std::printf("bare stream:    %5d imported in %7.2f s = %7.1f files/s, longest UI gap %6.1f ms\n", bareImported, bareSeconds,
                bareRate, bareGap);
    std::printf("ratio queue/bare: %.3f (target >= 0.9); UI gap target < 16 ms\n", queueRate / bareRate);
    return 0;
}
