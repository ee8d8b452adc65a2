// The 3D viewer's relay against the real engine:
//
//   ENGINE_NATIVE_LIB_DIR=build/bin build/bin/bench_model_relay [size in MB]
//
// A generated GLB of `size` MB (50) is imported into a temporary library and the engine's API
// server started. Then the model is read three times each way, alternating: straight from the
// engine's file route with the library's headers, and through a BrowserModelViewer's "/model"
// with its token. The reader runs on a thread of its own, as the page reads from another
// process, so the UI thread carries only the relay. Prints the median throughput of each, their ratio (target at least 0.8) and
// the highest resident memory above the start seen while relaying (target under 16 MB), and the
// CPU time the relay takes on the UI thread, which the machine's load does not change much.
#include "api/api_server.h"
#include "asset_display/glb.h"
#include "bridge/wait_for.h"
#include "core/services/library_scoped_request.h"
#include "model_viewer_server.h"
#include "support/temporary_libraries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

struct Read {
    double seconds = 0;
    qint64 bytes = 0;
    int status = 0;
    qint64 peakAboveStart = 0;
};

// Reads a request to its end on its own thread, discarding the bytes as they come.
class Reader : public QObject {
    Q_OBJECT
public:
    QNetworkAccessManager *network = nullptr;
    Q_INVOKABLE void fetch(const QNetworkRequest &request)
    {
        if (!network)
            network = new QNetworkAccessManager(this);
        QElapsedTimer *clock = new QElapsedTimer;
        clock->start();
        QNetworkReply *reply = network->get(request);
        reply->setReadBufferSize(256 * 1024);
        auto *bytes = new qint64(0);
        connect(reply, &QNetworkReply::readyRead, this, [reply, bytes] { *bytes += reply->readAll().size(); });
        connect(reply, &QNetworkReply::finished, this, [this, reply, bytes, clock] {
            *bytes += reply->readAll().size();
            emit done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), *bytes, clock->nsecsElapsed() / 1e9);
            delete bytes;
            delete clock;
            reply->deleteLater();
        });
    }
signals:
    void done(int status, qint64 bytes, double seconds);
};

// Reads `request` through `reader` (bounded to 120 s) while sampling this process's memory.
Read readAll(Reader &reader, const QNetworkRequest &request)
{
    Read read;
    const qint64 start = residentBytes();
    QTimer sampler;
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] { read.peakAboveStart = std::max(read.peakAboveStart, residentBytes() - start); });
    sampler.start();
    QEventLoop loop;
    QObject::connect(&reader, &Reader::done, &loop, [&](int status, qint64 bytes, double seconds) {
        read.status = status;
        read.bytes = bytes;
        read.seconds = seconds;
        loop.quit();
    });
    QMetaObject::invokeMethod(&reader, "fetch", Qt::QueuedConnection, Q_ARG(QNetworkRequest, request));
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(&reader, &Reader::done, &loop, nullptr);
    return read;
}

// CPU time of the calling thread: the UI thread's share of a relay, apart from the machine's load.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    quonta_test::TemporaryLibraries libraries;
    libraries.startEngine();
    libraries.openNext(QStringLiteral("Relay"));
    const QString path = libraries.filePath(QStringLiteral("large.glb"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(test_models::triangleGlb(megabytes * 1024 * 1024));
    }
    const QString id = quonta_test::idsOf(quonta::waitFor(api::importAssets({path}))).value(0);
    const quint16 port = quonta::waitFor(api::startApiServer());
    const QString libraryId = engineCurrentLibraryId();
    const LibraryHeaders headers = quonta::waitFor(desktopLibraryHeaders(libraryId));
    const QUrl fileRoute(QStringLiteral("http://127.0.0.1:%1/api/assets/%2/file").arg(port).arg(id));

    BrowserModelViewer::Setup setup;
    setup.modelUri = fileRoute;
    setup.accessUri = QUrl(QStringLiteral("http://127.0.0.1:%1/api/assets/%2").arg(port).arg(id));
    setup.headers = [headers]() -> QCoro::Task<LibraryHeaders> { co_return headers; };
    setup.isCurrent = [] { return true; };
    setup.script = "//";
    auto viewer = BrowserModelViewer::start(setup);

    QThread readerThread;
    Reader reader;
    reader.moveToThread(&readerThread);
    readerThread.start();
    QNetworkRequest direct(fileRoute);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        direct.setRawHeader(it.key(), it.value());
    QUrl modelUrl = viewer->uri();
    modelUrl.setFragment({});
    modelUrl.setPath(QStringLiteral("/model"));
    QNetworkRequest relayed(modelUrl);
    relayed.setRawHeader("x-quonta-viewer", viewer->uri().fragment().toLatin1());

    std::vector<double> directRates, relayRates, relayCpu;
    qint64 peak = 0;
    for (int round = 0; round < 3; ++round) {
        const Read d = readAll(reader, direct);
        const double cpuBefore = threadSeconds();
        const Read r = readAll(reader, relayed);
        relayCpu.push_back((threadSeconds() - cpuBefore) * 1000);
        if (d.status != 200 || r.status != 200 || d.bytes != r.bytes || d.bytes < megabytes * 1024 * 1024 / 2) {
            std::fprintf(stderr, "unexpected answer: direct %d (%lld bytes), relay %d (%lld bytes)\n", d.status, (long long)d.bytes, r.status,
                         (long long)r.bytes);
            return 1;
        }
        directRates.push_back(d.bytes / d.seconds / 1e6);
        relayRates.push_back(r.bytes / r.seconds / 1e6);
        peak = std::max(peak, r.peakAboveStart);
    }
    const double directRate = median(directRates), relayRate = median(relayRates);
    std::printf("model: %lld MB\n", (long long)megabytes);
    std::printf("direct file route: %.1f MB/s (median of 3)\n", directRate);
    std::printf("through the viewer's relay: %.1f MB/s (median of 3)\n", relayRate);
    std::printf("ratio: %.2f (target >= 0.80)\n", relayRate / directRate);
    std::printf("UI thread CPU per relayed model: %.1f ms (median of 3)\n", median(relayCpu));
    std::printf("resident memory above the start while relaying: %.1f MB (target < 16)\n", peak / 1048576.0);
    viewer->close();
    QMetaObject::invokeMethod(&reader, [&reader] { delete reader.network; reader.network = nullptr; }, Qt::BlockingQueuedConnection);
    readerThread.quit();
    readerThread.wait(5000);
    return 0;
}

#include "model_relay_bench.moc"
