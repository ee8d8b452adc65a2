/*
 * Asks the engine's loopback API which library a folder is and turns HTTP replies, bad bodies and
 * timeouts into one LibraryOpenState. The resolver sends each try through getOnce, repeats it
 * while the server answers 503, reads the JSON body and, for an id not reported as active, asks
 * the caller's window check. The provider sits in front: callers that ask for the same path text
 * while a run is going share that run.
 */
#include "app/shell/library_open_state.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QJsonArray>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

QString toString(LibraryOpenStateStatus status)
{
    switch (status) {
    case LibraryOpenStateStatus::resolved: return QStringLiteral("LibraryOpenStateStatus.resolved");
    case LibraryOpenStateStatus::locked: return QStringLiteral("LibraryOpenStateStatus.locked");
    case LibraryOpenStateStatus::unavailable: return QStringLiteral("LibraryOpenStateStatus.unavailable");
    case LibraryOpenStateStatus::missing: return QStringLiteral("LibraryOpenStateStatus.missing");
    }
    return {};
}

LibraryOpenState LibraryOpenState::fromResolveResponse(const QJsonValue &body)
{
    // A JSON null becomes missing, while any other non-object becomes unavailable, so a definite
    // answer stays apart from a failed one.
    if (body.isNull())
        return missing();
    if (!body.isObject())
        return unavailable();
    const QJsonObject object = body.toObject();
    const QJsonValue idValue = object.value(QLatin1String("library_id"));
    std::optional<QString> id;
    // A blank or non-string id counts as absent: " ab " becomes "ab", while "  " ends as
    // unavailable.
    if (idValue.isString() && !idValue.toString().trimmed().isEmpty())
        id = idValue.toString().trimmed();
    if (!id)
        return unavailable();
    const QJsonValue active = object.value(QLatin1String("desktop_active"));
    return {id, active.isBool() && active.toBool(), LibraryOpenStateStatus::resolved};
}

bool sameLibraryPath(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return false;
    // Symbolic links are not resolved and letter case counts. "/data/photos/../lib/" and
    // "/data/lib" both become "/data/lib".
    const auto normal = [](const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); };
    return normal(*a) == normal(*b);
}

namespace {
constexpr int kAttempts = 4;
constexpr auto kRequestLimit = 10s;

struct Reply {
    int status = 0;
    QByteArray body;
};

// One GET, the whole exchange (connect, headers, body) limited to ten seconds.
QCoro::Task<std::optional<Reply>> getOnce(QNetworkAccessManager &client, QUrl url)
{
    QNetworkRequest request(url);
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    QTimer limit;
    limit.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    QObject::connect(&limit, &QTimer::timeout, raw, &QNetworkReply::abort);
    limit.start(kRequestLimit);
    // At 10 s the timer's abort finishes the reply with OperationCanceledError, which ends this
    // wait. The wait's own limit of 11 s comes second, so the abort normally decides.
    co_await qCoro(raw).waitForFinished(kRequestLimit + 1s);
    if (!raw->isFinished() || raw->error() == QNetworkReply::OperationCanceledError)
        co_return std::nullopt;
    // A status such as 423 or 503 also sets the reply's error, so the status attribute, not
    // error(), tells whether the server answered.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return std::nullopt; // no HTTP answer at all: refused, reset, ...
    co_return Reply{status.toInt(), raw->readAll()};
}
} // namespace

QCoro::Task<LibraryOpenState> resolveLibraryOpenState(QString baseUrl, QString libraryPath,
                                                      std::function<QCoro::Task<bool>(QString)> hasOpenLibraryWindow)
{
    QUrl url(baseUrl + QStringLiteral("/api/libraries/resolve"));
    // Encoded by hand: '+', '&' and '%' in a folder name must reach the server as themselves.
    url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(libraryPath)), QUrl::StrictMode);
    if (!url.isValid())
        co_return LibraryOpenState::unavailable();

    QNetworkAccessManager client;
    // Only 503 is retried, after 150, 300 and 450 ms, so the pauses add up to 900 ms at most. A
    // fourth 503 falls through to the check for 200 and ends as unavailable.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::optional<Reply> reply = co_await getOnce(client, url);
        if (!reply)
            co_return LibraryOpenState::unavailable();
        // Locked needs both the 423 status and the library_locked error in the body; 423 alone is
        // unavailable.
        if (reply->status == 423) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(reply->body, &error);
            if (error.error == QJsonParseError::NoError && doc.isObject()
                && doc.object().value(QLatin1String("error")) == QJsonValue(QStringLiteral("library_locked")))
                co_return LibraryOpenState::locked();
            co_return LibraryOpenState::unavailable();
        }
        if (reply->status == 503 && attempt < kAttempts) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(150 * attempt));
            continue;
        }
        if (reply->status != 200)
            co_return LibraryOpenState::unavailable();

        // A bare "null" is JSON too; QJsonDocument only takes objects and arrays, so wrap it.
        QJsonParseError error;
        // The size check rejects what the brackets let through: an empty body becomes "[]" with no
        // element, and "1,2" becomes two.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + reply->body + "]", &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
            co_return LibraryOpenState::unavailable();
        LibraryOpenState state = LibraryOpenState::fromResolveResponse(doc.array().at(0));
        if (!state.libraryId)
            co_return state;
        bool elsewhere = state.isOpenElsewhere;
        if (!elsewhere && hasOpenLibraryWindow)
            elsewhere = co_await hasOpenLibraryWindow(*state.libraryId);
        co_return LibraryOpenState{state.libraryId, elsewhere, LibraryOpenStateStatus::resolved};
    }
    co_return LibraryOpenState::unavailable();
}

LibraryOpenStateProvider::LibraryOpenStateProvider(BaseUrl baseUrl, Resolver resolver)
    : m_baseUrl(std::move(baseUrl)), m_resolver(std::move(resolver))
{
}

QCoro::Task<LibraryOpenState> LibraryOpenStateProvider::future(QString path)
{
    auto it = m_running.constFind(path);
    SharedTask<LibraryOpenState> run;
    if (it != m_running.constEnd()) {
        run = *it;
    } else {
        const QString base = (m_baseUrl ? m_baseUrl() : std::nullopt).value_or(QString::fromLatin1(kDefaultLoopbackBaseUrl));
        run = SharedTask<LibraryOpenState>(m_resolver(base, path));
        // A run that finished without suspending is not stored, or the next caller would get its
        // old answer.
        if (!run.isDone())
            m_running.insert(path, run);
    }
    LibraryOpenState state = co_await run;
    // While this caller waited, another waiter may have removed the entry and a later caller may
    // have stored a new run for the path. The isSameRun check keeps that new run in the map.
    auto stored = m_running.constFind(path);
    if (stored != m_running.constEnd() && stored->isSameRun(run))
        m_running.remove(path);
    co_return state;
}
