/*
 * Gets a GIF from a file or over HTTP, hands it to QMovie and turns the movie's frame steps into
 * loaded and updated signals. Both sources meet in startMovie, while failures go through fail and
 * leave the movie unset. Play, pause and seek do nothing without a movie, and m_paused decides
 * whether a finished one starts again.
 */
#include "gif_player.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <algorithm>

GifPlayer::GifPlayer(const QString &source, QNetworkAccessManager *network, QObject *parent) : QObject(parent)
{
    if (!source.startsWith(QLatin1String("http"))) {
        auto movie = std::make_unique<QMovie>(source, QByteArrayLiteral("gif"));
        // Start on the next turn, so the owner is connected before the first frame.
        QMetaObject::invokeMethod(this, [this, m = movie.release()] { startMovie(std::unique_ptr<QMovie>(m)); }, Qt::QueuedConnection);
        return;
    }
    if (!network) {
        // Queued as well, so that errorChanged comes after the constructor has returned and the
        // owner can hear it.
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("No network access for the GIF")); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request{QUrl(source)};
    // An encrypted original's address carries the library's session: no redirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    // As a child, an unfinished reply is destroyed together with the player.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that no HTTP answer came, so the network's own words are reported. A 404
        // also sets an error but has a status, and goes on to read "HTTP 404"; an unfollowed
        // redirect ends as "HTTP 302".
        if (reply->error() != QNetworkReply::NoError && status == 0)
            return fail(reply->errorString());
        if (status < 200 || status > 299)
            return fail(QStringLiteral("HTTP %1").arg(status));
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(reply->readAll());
        m_buffer->open(QIODevice::ReadOnly);
        startMovie(std::make_unique<QMovie>(m_buffer.get(), QByteArrayLiteral("gif")));
    });
}

GifPlayer::~GifPlayer()
{
    m_movie.reset(); // before the buffer it reads
}

void GifPlayer::startMovie(std::unique_ptr<QMovie> movie)
{
    if (!movie->isValid())
        return fail(QStringLiteral("Not a readable GIF"));
    m_movie = std::move(movie);
    // No frame cache: memory stays one frame, whatever the GIF's length; a seek backwards
    // rereads from the start.
    m_movie->setCacheMode(QMovie::CacheNone);
    // The first decoded frame, not the start of the movie, makes the player loaded; loadedChanged
    // goes out before that frame's updated.
    connect(m_movie.get(), &QMovie::frameChanged, this, [this] {
        if (!m_loaded) {
            m_loaded = true;
            emit loadedChanged();
        }
        emit updated();
    });
    // Looping does not depend on the file's loop count.
    connect(m_movie.get(), &QMovie::finished, this, [this] {
        if (!m_paused)
            m_movie->start();
    });
    m_movie->start();
}

void GifPlayer::fail(const QString &message)
{
    m_error = message;
    emit errorChanged();
}

int GifPlayer::currentFrame() const
{
    return m_movie ? std::max(0, m_movie->currentFrameNumber()) : 0;
}

int GifPlayer::lastFrame() const
{
    // Twelve frames give 11; a count of 0, when QMovie cannot tell, gives 0 instead of -1.
    return m_movie ? std::max(0, m_movie->frameCount() - 1) : 0;
}

bool GifPlayer::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

QImage GifPlayer::currentImage() const
{
    return m_movie ? m_movie->currentImage() : QImage();
}

void GifPlayer::play()
{
    if (!m_movie)
        return;
    m_paused = false;
    if (m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
    else if (m_movie->state() == QMovie::NotRunning)
        m_movie->start();
    emit updated();
}

void GifPlayer::pause()
{
    if (!m_movie)
        return;
    // Set before the movie is touched, so a movie that finishes now is not started again.
    m_paused = true;
    if (m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
    emit updated();
}

void GifPlayer::setCurrentFrame(int index)
{
    if (!m_movie || !m_loaded)
        return;
    pause();
    const int target = std::clamp(index, 0, lastFrame());
    if (target < currentFrame())
        m_movie->jumpToFrame(0);
    // Frames are decoded in order: a seek from 7 to 3 goes to 0 and steps three times, one from 7
    // to 9 steps twice. A step that fails ends the seek at the frame reached.
    while (currentFrame() < target) {
        if (!m_movie->jumpToNextFrame())
            break;
    }
    emit updated();
}
