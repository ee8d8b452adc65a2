// A full bounded walk of the relationship graph (152 asset reads, 32 lists of both directions)
// through the client's repository, against the same GETs sent one after the other by a bare
// QNetworkAccessManager with the library's headers, on a temporary library: a hub of 150
// neighbours, 31 of them with a chain to an asset of their own. Then the explorer's first page
// on the hub (its anchor, both lists at once, 24 results read six at a time, each a GET and the
// engine's record) against the same GETs and engine reads sent bare at the same concurrency.
#include "api/api_server.h"
#include "api/init.h"
#include "features/asset_explorer/explorer_repository.h"
#include "features/asset_explorer/logic/explorer_controller.h"
#include "features/asset_graph/logic/graph_projection.h"
#include "api/assets/read.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "hub_library.h"
#include "support/temporary_libraries.h"
#include "support/timing.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <cstdio>

namespace {

// The client's repository, noting the loopback GETs each call makes.
class Recording : public RelationshipRepository {
public:
    // Wraps the repository whose walk is to be copied. The paths collected here become the exact
    // work list of the bare pass, so both sides fetch the same things.
    explicit Recording(std::shared_ptr<RelationshipRepository> inner) : m_inner(std::move(inner)) {}
    QStringList gets;

    // This override is a plain function and no coroutine: the paths are noted when the call is
    // made, before the inner task is handed back, so the list keeps the order of the calls.
    QCoro::Task<QList<AssetRelation>> relationships(QString assetId) override
    {
        // One call covers both directions and so adds two entries. A walk that asks for the
        // relations of 32 assets adds 64 paths here.
        gets << QStringLiteral("/api/assets/%1/relationships/incoming").arg(assetId)
             << QStringLiteral("/api/assets/%1/relationships/outgoing").arg(assetId);
        return m_inner->relationships(assetId);
    }
    QCoro::Task<std::optional<Asset>> asset(QString assetId) override
    {
        gets << QStringLiteral("/api/assets/%1").arg(assetId);
        return m_inner->asset(assetId);
    }
    // The writes and close() are forwarded without a note, since the list holds only GETs that the
    // bare pass can repeat.
    QCoro::Task<void> attach(QString s, QString t, QString type, QString role) override { return m_inner->attach(s, t, type, role); }
    QCoro::Task<void> detach(AssetRelation r) override { return m_inner->detach(r); }
    QCoro::Task<void> editRole(AssetRelation r, QString role) override { return m_inner->editRole(r, role); }
    void close() override { m_inner->close(); }

private:
    std::shared_ptr<RelationshipRepository> m_inner;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, because Qt picks its platform plugin while
    // constructing it. This replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quonta_test::TemporaryLibraries libraries;
    libraries.startEngine();
    libraries.openNext(QStringLiteral("Graph"));
    // These two counts fix the layout of ids: 0 is the hub, 1 to 150 are its neighbours and 151 to
    // 181 the chain ends, 182 assets in all. Everything below indexes by these offsets.
    constexpr int kNeighbours = 150, kChains = 31;
    const QStringList ids = importHub(libraries, 1 + kNeighbours + kChains);
    if (ids.isEmpty()) {
        std::fprintf(stderr, "the pictures could not be imported\n");
        return 1;
    }
    const quint16 port = quonta::waitFor(api::startApiServer());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString libraryId = api::getCurrentLibraryId();
    linkHub(ids, kNeighbours, base);
    {
        // Ties each of the first 31 neighbours to a chain end of its own: i = 0 links ids[1] to
        // ids[151], i = 30 links ids[31] to ids[181]. The inner block ends this repository's life
        // before the measured one is made.
        CanonicalRelationshipRepository seeding(base, api::getCurrentLibraryId());
        for (int i = 0; i < kChains; ++i)
            quonta::waitFor(seeding.attach(ids[1 + i], ids[1 + kNeighbours + i], QStringLiteral("child"), QStringLiteral("crop")));
    }

    auto repository = std::make_shared<CanonicalRelationshipRepository>(base, libraryId);
    // The recorder serves one untimed walk. The timed runs below call the repository directly, so
    // noting the paths is not part of the client's figure.
    auto recording = std::make_shared<Recording>(repository);
    const AssetGraphProjection walked = quonta::waitFor(AssetGraphProjectionLoader::load(recording, ids[0], [] { return true; }));
    const QStringList gets = recording->gets;
    std::printf("walk: %lld assets, %lld relations, truncated %d, %lld GETs\n", qlonglong(walked.assets.size()),
                qlonglong(walked.relations.size()), int(walked.truncated), qlonglong(gets.size()));

    // Fetched once, outside the timing, so the bare figures hold the requests alone and not the
    // making of their headers.
    const LibraryHeaders headers = quonta::waitFor(desktopLibraryHeaders(libraryId));
    QNetworkAccessManager network;
    // Strictly sequential: a request is sent only after the reply before it has finished.
    const auto bare = [&] {
        for (const QString &path : gets) {
            QUrl url(base);
            url.setPath(path);
            QNetworkRequest request(url);
            for (auto it = headers.begin(); it != headers.end(); ++it)
                request.setRawHeader(it.key(), it.value());
            QNetworkReply *reply = network.get(request);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // A reply that is already finished will not emit the signal again, and the loop would
            // then wait for ever. The connection is made before this check so that a later finish
            // still ends the loop.
            if (!reply->isFinished())
                loop.exec();
            // The body is read too, so that the bare pass also takes in the data. Nothing is
            // parsed.
            reply->readAll();
            reply->deleteLater();
        }
    };
    // At least three runs: an argument of 1, or one that is not a number and reads as 0, becomes
    // 3. Without an argument there are nine.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const bench::Timing client = bench::timed(runs, [&] {
        quonta::waitFor(AssetGraphProjectionLoader::load(repository, ids[0], [] { return true; }));
    });
    const bench::Timing loop = bench::timed(runs, bare);
    bench::report("graph walk (client vs bare GETs)", client, loop);
    repository->close();

    // The explorer's first page on the hub.
    auto explorerReads = std::make_shared<CanonicalExplorerRepository>(base, libraryId);
    const auto explorer = ExplorerController::make(explorerReads);
    // This first selection is not timed. It yields the page whose asset ids the bare side will
    // request.
    quonta::waitFor(explorer->select(ids[0]));
    // A shorter page would make the two sides do a different amount of work from what the report's
    // label says, so the run stops.
    if (explorer->results().size() != ExplorerController::kPageSize) {
        std::fprintf(stderr, "the explorer's first page holds %lld results\n", qlonglong(explorer->results().size()));
        return 1;
    }
    QStringList page;
    for (const ExplorerResult &r : explorer->results())
        page << r.asset.id;
    // The GETs of `assets` (with `suffix`) sent at once, then, for `records`, each engine read.
    const auto together = [&](const QStringList &assets, const QString &suffix, bool records) {
        // Every request is sent before the first wait, so they overlap. Waiting for them in list
        // order costs nothing extra, because the step ends with the slowest reply in any case.
        QList<QNetworkReply *> replies;
        for (const QString &id : assets) {
            QUrl url(base);
            url.setPath(QStringLiteral("/api/assets/%1%2").arg(id, suffix));
            QNetworkRequest request(url);
            for (auto it = headers.begin(); it != headers.end(); ++it)
                request.setRawHeader(it.key(), it.value());
            replies << network.get(request);
        }
        for (QNetworkReply *reply : replies) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // While one reply is awaited, later ones may finish. Their turn then passes without
            // entering a loop.
            if (!reply->isFinished())
                loop.exec();
            reply->readAll();
            reply->deleteLater();
        }
        // The relationship lists have no asset record to read, so they stop after their GETs.
        if (!records)
            return;
        // The tasks are all created before the first is awaited, and they are moved out below
        // because a QCoro task cannot be copied.
        std::vector<QCoro::Task<std::optional<Asset>>> reads;
        for (const QString &id : assets)
            reads.push_back(api::getAssetById(id));
        for (auto &read : reads)
            quonta::waitFor(std::move(read));
    };
    const auto bareFirstPage = [&] {
        together({ids[0]}, QString(), true);
        together({ids[0]}, QStringLiteral("/relationships/incoming"), false);
        together({ids[0]}, QStringLiteral("/relationships/outgoing"), false);
        // A batch must end before the next begins, which keeps the bare side at the controller's
        // own concurrency. With 24 results in batches of six, start takes 0, 6, 12 and 18; mid()
        // would shorten a last batch that is not full.
        for (qsizetype start = 0; start < page.size(); start += ExplorerController::kBatchSize)
            together(page.mid(start, ExplorerController::kBatchSize), QString(), true);
    };
    const bench::Timing firstPage = bench::timed(runs, [&] { quonta::waitFor(explorer->select(ids[0])); });
    const bench::Timing bareFirst = bench::timed(runs, bareFirstPage);
    bench::report("explorer first page of 24 (client vs bare)", firstPage, bareFirst);
    explorerReads->close();
    return 0;
}
