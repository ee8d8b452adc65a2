// Library-scoped loopback requests, picture paths with their counters and providers, and the
// derived assets' region pictures, against the real engine on a temporary library.
#include "fake_loopback_server.h"
#include "support/failures.h"
#include "support/library_database.h"

#include "api/api_server.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/pictures/derived_asset_presentation.h"
#include "core/pictures/pictures_scope.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using quonta_test::failureOf;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture a list of its
// own.
QStringList g_logged;

// While installed, this takes the place of the usual output: messages are kept in the list and not
// printed.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

// The request a scoped open made, or its failure, with the number of header fetches it caused.
struct Opened {
    // Set only when the open succeeded. After an exception it stays empty and the failure text
    // says why.
    std::optional<QNetworkRequest> request;
    QString failure;
};

// Opens a scoped request and turns an exception into text, so a test can compare both outcomes.
// The headers come from desktopLibraryHeaders through a wrapper that adds one to the caller's
// counter; a refusal with the counter still at 0 was therefore decided before credentials were
// asked for. The counter is not reset here, and the wrapper's reference to it stays valid because
// waitFor finishes the request before returning.
Opened openScoped(const QString &url, const QString &libraryId, int &fetches)
{
    Opened out;
    try {
        out.request = quonta::waitFor(openLibraryScopedRequest(QUrl(url), libraryId, [&fetches](QString id) {
            ++fetches;
            return desktopLibraryHeaders(std::move(id));
        }));
    } catch (const std::exception &e) {
        out.failure = errorText(e);
    }
    return out;
}

// Gives 0 when no HTTP answer arrived, since the attribute is then an invalid QVariant.
int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// One engine, one open library, one API server and one imported picture are set up in initTestCase
// and shared by the tests, which run in the order they are declared. A test that changes the
// current library has to load the shared one again before it ends. Provider state is not shared:
// each test that needs it builds its own AppScope, so sessions, counters and cached paths start
// empty there.
class PicturesPathsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Holds the libraries the tests create and also the source pictures they import.
    QTemporaryDir m_files;
    // Kept to load the library again after a test has switched away from it, and to reach its
    // previews and database on disk.
    QString m_libraryPath;
    QString m_libraryId;
    quint16 m_port = 0;
    Asset m_image;

private slots:
    void initTestCase()
    {
        // Before the engine runs only the library id can be sent.
        const LibraryHeaders early = quonta::waitFor(desktopLibraryHeaders(QStringLiteral(" lib-1 ")));
        // The whole header set is compared, so this shows both that the id is trimmed and that no
        // session header is present yet.
        QCOMPARE(early, (LibraryHeaders{{"x-quonta-library-id", "lib-1"}}));

        // The order matters: the engine is initialised first, then given its data folder, and then
        // a library is created. Creating the library also opens it, which is why its id can be
        // read straight afterwards.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_libraryPath = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Paths.quonta"), .parentDir = m_files.path()}));
        m_libraryId = api::getCurrentLibraryId();
        m_port = quonta::waitFor(api::startApiServer());
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(QStringLiteral("cyan.png"));
        QVERIFY(image.save(path));
        // value(0) gives a default Asset if the import returned nothing, so the check on the id
        // below also catches an empty result.
        m_image = quonta::waitFor(api::importAssets({path})).value(0);
        QVERIFY(!m_image.id.isEmpty());
    }

    void scopedRequestsRefuseBeforeAnyTraffic_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("libraryId");
        QTest::addColumn<QString>("failure");
        // Three spaces count as an empty id, because the id is trimmed before it is tested.
        QTest::newRow("blank id") << QStringLiteral("http://127.0.0.1:1/api") << QStringLiteral("   ")
                                  << QStringLiteral("libraryId must not be empty");
        // The name localhost is refused although it normally resolves to this machine: the host
        // has to be the literal address 127.0.0.1.
        QTest::newRow("localhost") << QStringLiteral("http://localhost:1/api") << QStringLiteral("lib")
                                   << QStringLiteral("Desktop credentials require loopback");
        QTest::newRow("https") << QStringLiteral("https://127.0.0.1:1/api") << QStringLiteral("lib")
                               << QStringLiteral("Desktop credentials require loopback");
        QTest::newRow("another address") << QStringLiteral("http://127.0.0.2:1/api") << QStringLiteral("lib")
                                         << QStringLiteral("Desktop credentials require loopback");
    }

    void scopedRequestsRefuseBeforeAnyTraffic()
    {
        QFETCH(QString, url);
        QFETCH(QString, libraryId);
        QFETCH(QString, failure);
        int fetches = 0;
        const Opened opened = openScoped(url, libraryId, fetches);
        QCOMPARE(opened.failure, failure);
        // The refusal has to come before the headers are fetched, so that no session value is even
        // asked for on behalf of a URL that may not have it.
        QCOMPARE(fetches, 0);
    }

    // Sends a scoped request to a server that redirects to a second one. Such a request carries
    // the desktop session in its headers, so it must end at the server it was made for, and the
    // second server must see nothing.
    void scopedRequestsCarryTheLibraryAndStayWhereTheyWereSent()
    {
        int fetches = 0;
        FakeLoopbackServer target;
        FakeLoopbackServer elsewhere;
        target.previewStatus = 302;
        target.location = elsewhere.baseUrl().toLatin1() + "/api/assets/x/preview";
        // The id is padded with spaces on purpose; the header checked below must hold it without
        // them.
        const Opened opened = openScoped(target.baseUrl() + QStringLiteral("/api/assets/x/preview"),
                                         QStringLiteral("  ") + m_libraryId + QStringLiteral(" "), fetches);
        QVERIFY2(opened.request, qPrintable(opened.failure));
        QCOMPARE(fetches, 1);
        QCOMPARE(opened.request->rawHeader("x-quonta-library-id"), m_libraryId.toUtf8());
        QVERIFY(!opened.request->rawHeader("x-quonta-desktop-session").isEmpty());

        QNetworkAccessManager client;
        // Declared after the manager, so the reply is destroyed before the manager that made it.
        std::unique_ptr<QNetworkReply> reply(client.get(*opened.request));
        QVERIFY(quonta::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(10))));
        // Qt 6's network manager follows redirects by default, so receiving the 302 itself shows
        // that the request turned this off. Had it been followed, the second server would have
        // counted a request.
        QCOMPARE(statusOf(reply.get()), 302);
        QCOMPARE(target.previewRequests, 1);
        QCOMPARE(elsewhere.requests, 0);
    }

    // Follows a session from its first fetch to a URL that works without headers. A new scope
    // knows no session, so there is no file URL at first. Fetching headers through the scope's own
    // source makes it remember the session for that library, and the same call then gives a URL.
    // Log messages are captured meanwhile, to check that the session value does not appear in
    // them.
    void fileUrlsCarryTheSessionOnceOneIsKnown()
    {
        AppScope scope;
        DesktopSessions *sessions = RuntimeScope::of(scope).desktopSessions();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        QCOMPARE(desktopAssetFileUrl(*sessions, base, m_libraryId, m_image.id), std::nullopt);

        g_logged.clear();
        // Installed before the session is first fetched, so that messages from the fetch itself
        // are captured too.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        int fetches = 0;
        // This source belongs to the scope's sessions. Calling desktopLibraryHeaders directly, as
        // openScoped does, would not show that they learn the session.
        const auto source = sessions->headersSource();
        QNetworkRequest scoped = quonta::waitFor(openLibraryScopedRequest(QUrl(base + QStringLiteral("/api/assets/") + m_image.id + QStringLiteral("/file")),
                                                                          m_libraryId, [&](QString id) { ++fetches; return source(id); }));
        QCOMPARE(fetches, 1);
        const std::optional<QString> url = desktopAssetFileUrl(*sessions, base, m_libraryId, m_image.id);
        QVERIFY(url);
        // A known session is not enough: the base URL must still be the literal loopback address,
        // and the library must be the one the session was remembered for.
        QCOMPARE(desktopAssetFileUrl(*sessions, QStringLiteral("http://localhost:%1").arg(m_port), m_libraryId, m_image.id), std::nullopt);
        QCOMPARE(desktopAssetFileUrl(*sessions, base, QStringLiteral("other-library"), m_image.id), std::nullopt);
        // The values are read fully decoded, because characters escaped in the URL would otherwise
        // differ from the raw header value.
        const QUrlQuery query{QUrl(*url)};
        const QString session = query.queryItemValue(QStringLiteral("desktop_session"), QUrl::FullyDecoded);
        QCOMPARE(query.queryItemValue(QStringLiteral("library_id"), QUrl::FullyDecoded), m_libraryId);
        QCOMPARE(session.toUtf8(), scoped.rawHeader("x-quonta-desktop-session"));
        QVERIFY(url->startsWith(base + QStringLiteral("/api/assets/") + m_image.id + QStringLiteral("/file?")));

        // The engine serves the file by that URL alone.
        QNetworkAccessManager client;
        // A plain request with no added headers, so the library id and session in the query are
        // all that gives access.
        std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(QUrl(*url))));
        QVERIFY(quonta::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(10))));
        QCOMPARE(statusOf(reply.get()), 200);
        // A PNG file starts with the byte 0x89 and the letters PNG, so this shows that the picture
        // itself came back and not an error page with status 200.
        QVERIFY(reply->readAll().startsWith("\x89PNG"));
        // Put back before the captured lines are checked, so that a failure below is reported
        // through the normal handler.
        qInstallMessageHandler(previous);
        for (const QString &line : std::as_const(g_logged))
            QVERIFY2(!line.contains(session), "a session value was logged");
    }

    // A request for the current library is bound to the library open when it starts. The header
    // source here creates another library while the request is waiting for it, which changes the
    // current one. Sending the request anyway would address a library the user has already left,
    // so the open must fail instead.
    void aSwitchWhileTheRequestOpensExpiresTheBinding()
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        // The same call without a switch in between succeeds, so the failure below comes from the
        // switch and not from the URL.
        const QNetworkRequest bound = quonta::waitFor(openCurrentLibraryRequest(QUrl(base + QStringLiteral("/api/x"))));
        QCOMPARE(bound.rawHeader("x-quonta-library-id"), m_libraryId.toUtf8());

        const QString failure = failureOf([&] {
            quonta::waitFor(openCurrentLibraryRequest(QUrl(base + QStringLiteral("/api/x")), [this](QString id) -> QCoro::Task<LibraryHeaders> {
                auto create = api::createLibrary({.name = QStringLiteral("Other.quonta"), .parentDir = m_files.path()});
                co_await create;
                // The headers are still fetched for the first library's id and returned normally,
                // so the refusal cannot come from a failed fetch.
                co_return co_await desktopLibraryHeaders(id);
            }));
        });
        QCOMPARE(failure, QStringLiteral("Library binding expired"));
        // Loads the shared library again: the tests that follow work with its path, id and
        // picture.
        auto back = api::loadLibrary(m_libraryPath);
        quonta::waitFor(std::move(back));
        QCOMPARE(api::getCurrentLibraryId(), m_libraryId);
    }

    void previewPathsFallBackToSmallerSizes()
    {
        // Only the small preview of asset "a" exists, and only in this set. The lookup takes the
        // existence check as a parameter, so nothing on disk is involved.
        const QSet<QString> present{assetPreviewFilePath(QStringLiteral("/lib"), QStringLiteral("a"), PreviewSize::small)};
        const auto exists = [&](const QString &p) { return present.contains(p); };
        QCOMPARE(assetPreviewFilePath(QStringLiteral("/lib"), QStringLiteral("a"), PreviewSize::large),
                 QStringLiteral("/lib/cache/previews/large/a.jpg"));
        // Asked for large, the lookup finds neither large nor medium in the set and settles for
        // small. Asset "b" has no preview in any size and gives nothing.
        QCOMPARE(existingAssetPreviewPath(QStringLiteral("/lib"), QStringLiteral("a"), PreviewSize::large, exists),
                 std::optional(QStringLiteral("/lib/cache/previews/small/a.jpg")));
        QCOMPARE(existingAssetPreviewPath(QStringLiteral("/lib"), QStringLiteral("b"), PreviewSize::large, exists), std::nullopt);
        QCOMPARE(existingAssetPreviewPath(std::nullopt, QStringLiteral("a"), PreviewSize::small, exists), std::nullopt);
    }

    void thumbnailAndOriginalPaths()
    {
        const std::optional<QString> lib = QStringLiteral("/lib");
        QCOMPARE(assetThumbnailPath(lib, QStringLiteral("/abs/t.jpg")), std::optional(QStringLiteral("/abs/t.jpg")));
        // A path with a drive letter counts as absolute on every platform and is not joined to the
        // library folder.
        QCOMPARE(assetThumbnailPath(lib, QStringLiteral("C:/t.jpg")), std::optional(QStringLiteral("C:/t.jpg")));
        QCOMPARE(assetThumbnailPath(lib, QStringLiteral("thumbnails/t.jpg")), std::optional(QStringLiteral("/lib/thumbnails/t.jpg")));
        QCOMPARE(assetThumbnailPath(std::nullopt, QStringLiteral("t.jpg")), std::nullopt);
        QCOMPARE(assetThumbnailPath(lib, std::nullopt), std::nullopt);

        Asset managed;
        managed.id = QStringLiteral("m");
        managed.filePath = QStringLiteral("assets/m.png");
        managed.isManaged = true;
        // Managed files are stored relative to the library, while referenced ones keep their own
        // absolute path. The with... calls return changed copies, so the managed asset stays as it
        // was.
        const Asset referenced = managed.withIsManaged(false).withFilePath(QStringLiteral("/photos/m.png"));
        const Asset encrypted = managed.withFilePath(QStringLiteral("assets/m.png.qrx"));
        DesktopSessions sessions;
        OriginalFileContext context{lib, QStringLiteral("http://127.0.0.1:5"), QStringLiteral("lib-1"), &sessions};
        QCOMPARE(assetOriginalFilePath(managed, context), std::optional(QStringLiteral("/lib/assets/m.png")));
        QCOMPARE(assetOriginalFilePath(referenced, context), std::optional(QStringLiteral("/photos/m.png")));
        // An encrypted original is only reachable through the engine, with credentials.
        QCOMPARE(assetOriginalFilePath(encrypted, context), std::nullopt);
        // The plus sign in the session is there to test the escaping: in a query a bare + is often
        // read as a space, so it has to appear as %2B.
        sessions.remember(QStringLiteral("lib-1"), QStringLiteral("s+1"));
        QCOMPARE(assetOriginalFilePath(encrypted, context),
                 std::optional(QStringLiteral("http://127.0.0.1:5/api/assets/m/file?library_id=lib-1&desktop_session=s%2B1")));
        // The session is still remembered, but without a server address there is no URL to build,
        // and the encrypted file's own path is not offered in its place.
        context.serverBaseUrl.reset();
        QCOMPARE(assetOriginalFilePath(encrypted, context), std::nullopt);
    }

    // Asks for a large preview when only the small one exists. The provider first answers with the
    // small file, has the large one made, and then moves to it while the version counter for that
    // size goes from 0 to 1.
    void thePreviewProviderAsksForAMissingSizeAndFollowsIt()
    {
        AppScope scope;
        // The new scope does not know that the engine is already running, so it is told this and
        // given the port of the server started in initTestCase.
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        RuntimeScope::of(scope).localServerStateProvider()->setPort(m_port);
        // Removes the larger sizes, which may already have been made, so that the fallback to
        // small and the request for large really take place.
        for (PreviewSize size : {PreviewSize::medium, PreviewSize::large})
            QFile::remove(assetPreviewFilePath(m_libraryPath, m_image.id, size));
        const QString small = assetPreviewFilePath(m_libraryPath, m_image.id, PreviewSize::small);
        QVERIFY(QFileInfo(small).isFile());

        // The library path reaches the scope asynchronously. Without this wait the provider could
        // be read while it has no path, and the first state would be empty instead of the small
        // file.
        QTRY_VERIFY(RuntimeScope::of(scope).libraryPathSyncProvider()->state().has_value());
        auto entry = PicturesScope::of(scope).assetPreviewPathProvider().get({m_image.id, PreviewSize::large});
        // The counter's key is the asset id, a colon and the size name; the plain id is a separate
        // key.
        auto version = PicturesScope::of(scope).thumbnailVersionForAssetProvider().get(m_image.id + QStringLiteral(":large"));
        QCOMPARE(entry->state(), std::optional(small));
        QCOMPARE(version->state(), 0);
        const QString large = assetPreviewFilePath(m_libraryPath, m_image.id, PreviewSize::large);
        QTRY_COMPARE_WITH_TIMEOUT(entry->state(), std::optional(large), 20000);
        QCOMPARE(version->state(), 1);
        // Once the large file has been taken over, no request may be left running.
        QCOMPARE(RuntimeScope::of(scope).previewCacheService()->inFlight(), 0);
    }

    // Shows which triggers reach which counters. In the order asset, medium, colour the values go
    // from 0,0,0 to 1,0,1 after both triggers for "a", then to 2,1,1 after triggerAll on the
    // thumbnails, and stay there when "b" is triggered.
    void countersFollowTheirKeysAndEveryPicture()
    {
        AppScope scope;
        auto &pictures = PicturesScope::of(scope);
        ThumbnailVersion *thumbnails = GridScope::of(scope).thumbnailVersionProvider();
        ColorVersion *colors = GridScope::of(scope).colorVersionProvider();
        auto asset = pictures.thumbnailVersionForAssetProvider().get(QStringLiteral("a"));
        auto medium = pictures.thumbnailVersionForAssetProvider().get(QStringLiteral("a:medium"));
        auto color = pictures.colorVersionForAssetProvider().get(QStringLiteral("a"));
        QCOMPARE((QList<int>{asset->state(), medium->state(), color->state()}), (QList<int>{0, 0, 0}));
        // Only the exact key moves: "a:medium" stays at 0 though it belongs to the same asset.
        thumbnails->trigger(QStringLiteral("a"));
        colors->trigger(QStringLiteral("a"));
        QCOMPARE((QList<int>{asset->state(), medium->state(), color->state()}), (QList<int>{1, 0, 1}));
        // Reaches both thumbnail counters whatever their key, but not the colour counter, which
        // follows its own version object.
        thumbnails->triggerAll();
        QCOMPARE((QList<int>{asset->state(), medium->state(), color->state()}), (QList<int>{2, 1, 1}));
        thumbnails->trigger(QStringLiteral("b"));
        QCOMPARE((QList<int>{asset->state(), medium->state(), color->state()}), (QList<int>{2, 1, 1}));
    }

    void regionPicturesNeedTheirExactSignature_data()
    {
        QTest::addColumn<QByteArray>("sidecar");
        QTest::addColumn<int>("availability");
        QTest::addColumn<bool>("shown");
        QTest::newRow("matching sidecar") << QByteArray("v1:abc") << int(DerivedAssetAvailabilityState::available) << true;
        QTest::newRow("stale sidecar") << QByteArray("v0:old") << int(DerivedAssetAvailabilityState::available) << false;
        // The sidecar is compared byte for byte. A trailing line break is not trimmed, so it makes
        // the signature differ.
        QTest::newRow("sidecar with a line break") << QByteArray("v1:abc\n") << int(DerivedAssetAvailabilityState::available) << false;
        // Here the sidecar matches, so this row shows that the availability alone can hold the
        // picture back.
        QTest::newRow("source changed") << QByteArray("v1:abc") << int(DerivedAssetAvailabilityState::staleSourceChanged) << false;
        // An empty array means that the test writes no sidecar file at all, not that it writes an
        // empty one.
        QTest::newRow("no sidecar") << QByteArray() << int(DerivedAssetAvailabilityState::available) << false;
    }

    void regionPicturesNeedTheirExactSignature()
    {
        QFETCH(QByteArray, sidecar);
        QFETCH(int, availability);
        QFETCH(bool, shown);
        QTemporaryDir library;
        QDir().mkpath(library.filePath(QStringLiteral("cache/regions")));
        DerivedAssetBacking backing;
        backing.id = QStringLiteral("region-1");
        backing.signature = QStringLiteral("v1:abc");
        // The enum travels through the table as an int and is turned back here.
        backing.availability = DerivedAssetAvailabilityState(availability);
        // The file name joins the id and the signature, with the colon replaced by an underscore:
        // "v1:abc" becomes "v1_abc". The picture exists in every row, so a row that shows nothing
        // does so because of its sidecar or its availability.
        const QString image = library.filePath(QStringLiteral("cache/regions/region-1_v1_abc.png"));
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(image));
        if (!sidecar.isEmpty()) {
            QFile file(library.filePath(QStringLiteral("cache/regions/region-1.signature")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sidecar);
        }
        QCOMPARE(regionRepresentationPath(library.path(), backing), shown ? std::optional(image) : std::nullopt);
        QCOMPARE(regionRepresentationPath(std::nullopt, backing), std::nullopt);
    }

    // Resolves three derived assets through the provider: one whose source and selection exist,
    // one whose source is gone, and one whose selection is unknown. An asset with no backing row,
    // such as the shared picture, has no presentation.
    void derivedAssetsResolveToTheirSource()
    {
        AppScope scope;
        auto &presentations = PicturesScope::of(scope).derivedAssetPresentationProvider();
        QCOMPARE(quonta::waitFor(presentations.get(m_image.id)->future()), std::nullopt);

        // Nothing in the engine makes derived assets yet: their rows go straight into the library's
        // database, beside the engine's own connection.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QStringList files;
        for (const QString &name : {QStringLiteral("region.png"), QStringLiteral("orphan.png"), QStringLiteral("clip.png")}) {
            files.append(m_files.filePath(name));
            QVERIFY(picture.save(files.last()));
            // Each picture is a darker red than the one before, so the three files differ in
            // content and are not the same picture imported three times. The red channel goes from
            // 255 to about 212 after the first step.
            picture.fill(picture.pixelColor(0, 0).darker(120));
        }
        const QList<Asset> derived = quonta::waitFor(api::importAssets(files));
        QCOMPARE(derived.size(), 3);
        {
            // Lives only in this block, so the test's own connection object is gone before the
            // presentations are read.
            const quonta_test::LibraryDatabase database(m_libraryPath);
            // run returns the error text, so an empty string means the row went in. The revision 4
            // is a value to recognise again once the selection has been loaded.
            QCOMPARE(database.run("INSERT INTO spatial_selections (id, asset_id, geometry, authority, provenance, created_at, "
                         "updated_at, revision) VALUES (?1, ?2, ?3, 2, ?4, 'c', 'u', 4)",
                         {QStringLiteral("sel-1"), m_image.id, QStringLiteral(R"({"rectangle":[0.1,0.2,0.3,0.4]})"),
                          QStringLiteral(R"({"origin":0})")}),
                     QString());
            // The three rows share this statement and differ in kind, source, selection and source
            // hash. Kind 0 is read back below as a spatial presentation and kind 1 as a temporal
            // one.
            const char *backing =
                "INSERT INTO derived_asset_backings (asset_id, kind, source_asset_id, selection_kind, selection_id, "
                "signature, source_content_hash, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'v1:x', ?6, 'c', 'u')";
            // The stored hash is the source's current file hash, so the source counts as unchanged
            // and the backing as available.
            QCOMPARE(database.run(backing, {derived[0].id, QStringLiteral("0"), m_image.id, QStringLiteral("0"), QStringLiteral("sel-1"), m_image.fileHash}), QString());
            QCOMPARE(database.run(backing, {derived[1].id, QStringLiteral("0"), QStringLiteral("gone-source"), QStringLiteral("0"), QStringLiteral("sel-1"), QStringLiteral("h")}), QString());
            QCOMPARE(database.run(backing, {derived[2].id, QStringLiteral("1"), m_image.id, QStringLiteral("1"), QStringLiteral("no-such-range"), m_image.fileHash}), QString());
        }

        const auto region = quonta::waitFor(presentations.get(derived[0].id)->future());
        QVERIFY(region);
        QCOMPARE(region->kind, DerivedAssetPresentation::Kind::spatial);
        QVERIFY(region->backing.availability == DerivedAssetAvailabilityState::available);
        QCOMPARE(region->sourceAsset.value().id, m_image.id);
        QVERIFY(region->spatialSelection);
        QCOMPARE(region->spatialSelection->revision, 4);

        // The source is gone: no source, the selection still loaded.
        const auto orphan = quonta::waitFor(presentations.get(derived[1].id)->future());
        QVERIFY(orphan);
        QVERIFY(orphan->backing.availability == DerivedAssetAvailabilityState::sourceMissing);
        QCOMPARE(orphan->sourceAsset, std::nullopt);
        // Both backings name sel-1, so the orphan must load the same selection as the region; a
        // missing source does not stop that.
        QCOMPARE(orphan->spatialSelection, region->spatialSelection);

        // A clip whose time range the engine does not know.
        const auto clip = quonta::waitFor(presentations.get(derived[2].id)->future());
        QVERIFY(clip);
        QCOMPARE(clip->kind, DerivedAssetPresentation::Kind::temporal);
        // An unknown selection leaves only its own field empty: the kind is still temporal and the
        // source is still found.
        QCOMPARE(clip->temporalSelection, std::nullopt);
        QCOMPARE(clip->sourceAsset.value().id, m_image.id);
    }
};

QTEST_MAIN(PicturesPathsTest)
#include "pictures_paths_test.moc"
