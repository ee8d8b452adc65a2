/*
 * Turns pointer moves over a waveform into player seeks, and player position reports into a
 * progress fraction. Setters and pointer handlers change fields and then call `publish` to signal
 * the differences. A player arrives through `follow`, either from `setService` or from the
 * service's `playerChanged`, and hovering, scrubbing and position reports have no effect until its
 * duration is known.
 */
#include "audio_waveform_scrubber_state.h"

#include "api/assets/read.h"
#include "detail_player_service.h"
#include "mpv_player.h"
#include "waveform_geometry.h"

#include <QLoggingCategory>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcAssetDisplay)

AudioWaveformScrubberState::AudioWaveformScrubberState(QObject *parent) : QObject(parent)
{
    m_seek.setSingleShot(true);
    m_seek.setInterval(16);
    connect(&m_seek, &QTimer::timeout, this, [this] {
        // Looked up when the timer fires, as the player may have gone since the press. A pending
        // fraction of 0.25 in a 200 s track seeks to 50 s.
        if (m_service && m_service->existingPlayer())
            m_service->existingPlayer()->seek(m_duration * m_pendingFraction);
    });
    m_notifier.prime(*this);
}

AudioWaveformScrubberState::~AudioWaveformScrubberState()
{
    disconnect(m_serviceConnection);
    for (const auto &c : std::as_const(m_playerConnections))
        disconnect(c);
}

void AudioWaveformScrubberState::setService(DetailPlayerService *service)
{
    if (service == m_service)
        return;
    disconnect(m_serviceConnection);
    m_service = service;
    if (m_service)
        m_serviceConnection = connect(m_service, &DetailPlayerService::playerChanged, this,
                                      [this] { follow(m_service ? m_service->existingPlayer() : nullptr); });
    // Picks up a player that existed before the connection, for which no signal would come.
    follow(m_service ? m_service->existingPlayer() : nullptr);
    publish();
}

void AudioWaveformScrubberState::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    loadWaveform();
}

void AudioWaveformScrubberState::setAreaWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    publish();
}

void AudioWaveformScrubberState::loadWaveform()
{
    // Cleared first, so a failed read or an empty id does not leave the previous asset's bars.
    m_waveform.clear();
    if (!m_assetId.isEmpty()) {
        try {
            m_waveform = api::readAudioWaveform(m_assetId);
        } catch (const std::exception &e) {
            qCDebug(lcAssetDisplay) << "Waveform load failed: " << e.what();
        }
    }
    publish();
}

void AudioWaveformScrubberState::follow(MpvPlayer *player)
{
    if (player == m_player)
        return;
    for (const auto &c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    m_player = player;
    if (!player)
        return;
    auto takeDuration = [this] {
        if (!m_player)
            return;
        m_duration = m_player->duration();
        publish();
    };
    auto takePosition = [this] {
        // During a scrub the pointer owns the progress; a position report would pull it back.
        if (!m_player || m_scrubbing || !hasDuration())
            return;
        // Both sides are whole milliseconds: 15 s of 60 s is 15000 / 60000 = 0.25. `hasDuration`
        // keeps the divisor at 1 or more.
        m_progress = double(std::llround(m_player->position() * 1000)) / double(std::llround(m_duration * 1000));
        publish();
    };
    m_playerConnections << connect(player, &MpvPlayer::durationChanged, this, takeDuration)
                        << connect(player, &MpvPlayer::positionChanged, this, takePosition);
    // Duration first, since `takePosition` divides by it.
    takeDuration();
    takePosition();
}

QString AudioWaveformScrubberState::hoverLabel() const
{
    return waveformTimeText(m_duration * waveformFraction(m_hoverX, m_width));
}

void AudioWaveformScrubberState::hoverUpdate(double x)
{
    if (!hasDuration())
        return;
    m_hoverX = x;
    m_hovering = true;
    publish();
}

void AudioWaveformScrubberState::hoverExit()
{
    m_hovering = false;
    m_hoverX = 0;
    publish();
}

void AudioWaveformScrubberState::scrubStart(double x)
{
    if (!hasDuration())
        return;
    m_scrubbing = true;
    publish();
    seekToPosition(x);
}

void AudioWaveformScrubberState::scrubUpdate(double x)
{
    if (hasDuration())
        seekToPosition(x);
}

void AudioWaveformScrubberState::scrubEnd()
{
    m_scrubbing = false;
    publish();
}

void AudioWaveformScrubberState::seekToPosition(double x)
{
    m_pendingFraction = waveformFraction(x, m_width);
    m_progress = m_pendingFraction;
    publish();
    // Starting a running timer restarts it, so moves less than 16 ms apart end in one seek to the
    // last fraction.
    m_seek.start();
}
