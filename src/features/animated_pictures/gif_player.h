// Plays one GIF through QMovie: from a file, or from an address whose whole body is fetched
// first (a plain GET, redirects not followed; an answer other than 2xx never reaches the
// decoder). It starts by itself once loaded and loops, and can be paused and moved to a frame.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QMovie>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkAccessManager;

class GifPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AnimatedRasterPlayerState")
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // `network` (not owned) is used for an address; a file needs none.
    GifPlayer(const QString &source, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~GifPlayer() override;

    bool isLoaded() const { return m_loaded; }
    QString error() const { return m_error; }
    int currentFrame() const;
    int lastFrame() const;
    bool isPlaying() const;
    QImage currentImage() const;

    // Resumes from the current frame.
    void play();
    void pause();
    // Shows frame `index` (clamped) and stays paused there.
    void setCurrentFrame(int index);

signals:
    void loadedChanged();
    void errorChanged();
    // Every frame step, and play, pause and seek.
    void updated();

private:
    void startMovie(std::unique_ptr<QMovie> movie);
    void fail(const QString &message);

    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QMovie> m_movie;
    bool m_loaded = false;
    bool m_paused = false;
    QString m_error;
};
