#include "scatter3d_background_video.h"

#include "features/playback/logic/media_source_uri.h"
#include "features/playback/playback_scope.h"
#include "features/playback/player_registry.h"
#include "core/providers/app_scope.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

Scatter3DBackgroundVideo::Scatter3DBackgroundVideo(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

Scatter3DBackgroundVideo::~Scatter3DBackgroundVideo()
{
    // Set-ups still opening find the view gone when they resume and dispose their own player.
    for (const QPointer<MpvPlayer> &player : std::as_const(m_live)) {
        if (!player)
            continue;
        if (m_scope)
            PlaybackScope::of(*m_scope).playerRegistry()->unregisterPlayer(player);
        player->dispose();
    }
}

void Scatter3DBackgroundVideo::componentComplete()
{
    m_complete = true;
    setUpIfNeeded();
}

void Scatter3DBackgroundVideo::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    publish();
}

void Scatter3DBackgroundVideo::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    publish();
    setUpIfNeeded();
}

void Scatter3DBackgroundVideo::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    publish();
    setUpIfNeeded();
}

QString Scatter3DBackgroundVideo::resolvedSource(const QString &source, const QString &libraryPath)
{
    const QString text = source.trimmed();
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    if (QDir::isAbsolutePath(text) || libraryPath.isEmpty())
        return QDir::cleanPath(text);
    // A managed asset's file path, as its record holds it: inside the library's folder.
    return QDir::cleanPath(QDir(libraryPath).filePath(text));
}

void Scatter3DBackgroundVideo::setUpIfNeeded()
{
    if (!m_complete)
        return;
    const quint64 generation = ++m_generation;
    m_ready = false;
    publish();
    if (!m_enabled || m_source.trimmed().isEmpty()) {
        // Every player goes, the shown one and set-ups still opening (they see the generation).
        setPlayer(nullptr);
        const auto live = m_live;
        for (const QPointer<MpvPlayer> &player : live)
            if (player)
                disposePlayer(player);
        return;
    }
    setUp(generation, resolvedSource(m_source, m_scope ? m_scope->libraryPath() : QString()));
}

QCoro::Task<void> Scatter3DBackgroundVideo::setUp(quint64 generation, QString location)
{
    QPointer<Scatter3DBackgroundVideo> self(this);
    QPointer<MpvPlayer> made;
    try {
        made = new MpvPlayer(MpvConfiguration{}, this);
    } catch (const std::exception &e) {
        qInfo().noquote() << "Scatter3DBackground: no player:" << e.what();
        if (generation == m_generation)
            setPlayer(nullptr);
        co_return;
    }
    m_live.append(made);
    if (m_scope)
        PlaybackScope::of(*m_scope).playerRegistry()->registerPlayer(made);
    // Shown at once, in place of the one before: the video item must be attached before the file
    // opens, or libmpv starts it without video.
    setPlayer(made);
    publish();
    QString failure;
    try {
        auto loop = made->setLooping(true);
        co_await loop;
        if (self && made) {
            auto open = made->open(mediaSourceUri(location), true);
            co_await open;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) {
        // The view went while the source opened (its destructor disposed what it knew).
        if (made)
            made->dispose();
        co_return;
    }
    if (!made)
        co_return;
    if (generation != m_generation) {
        // A newer request took over: this player goes, whichever finished first.
        disposePlayer(made);
        co_return;
    }
    if (!failure.isEmpty()) {
        qInfo().noquote() << maskQueryValues(QStringLiteral("Scatter3DBackground: cannot play %1: %2").arg(location, failure));
        disposePlayer(made);
        co_return;
    }
    m_ready = true;
    publish();
}

void Scatter3DBackgroundVideo::setPlayer(MpvPlayer *player)
{
    if (player == m_player)
        return;
    QPointer<MpvPlayer> previous = m_player;
    m_player = player;
    publish();
    if (previous)
        disposePlayer(previous);
}

void Scatter3DBackgroundVideo::disposePlayer(MpvPlayer *player)
{
    m_live.removeAll(QPointer<MpvPlayer>(player));
    m_live.removeAll(QPointer<MpvPlayer>());
    if (player == m_player) {
        m_player = nullptr;
        publish();
    }
    if (m_scope) {
        PlaybackScope::of(*m_scope).playerRegistry()->disposePlayer(player, QStringLiteral("scatter3d background"));
    } else {
        player->dispose();
        player->deleteLater();
    }
    publish();
}

AppScope *Scatter3DBackgroundVideo::scope() const { return m_scope; }
