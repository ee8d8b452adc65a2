// One opening of presentation mode: which asset of the grid's result is shown and where it
// stands, next and previous (wrapping while repeat is on), jumps that load the page of the
// result they land on (only the last one asked is carried out), the slideshow, and the
// chrome's hiding 1200 ms after the pointer rests outside its zones. Videos play on the
// presentation's own player; a running slideshow waits for a video's end, so the file repeats
// only while the slideshow is off.
#pragma once

#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"
#include "presentation_player_service.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppScope;
class AssetThumbnailSources;
class MpvPlayer;
class PresentationPlayerService;
class VideoOutput;

Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("presentation_player_service.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")

class PresentationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the viewer")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QString currentAssetId READ currentAssetId NOTIFY currentAssetIdChanged)
    Q_PROPERTY(QString currentFileName READ currentFileName NOTIFY currentFileNameChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(int currentWidth READ currentWidth NOTIFY currentWidthChanged)
    Q_PROPERTY(int currentHeight READ currentHeight NOTIFY currentHeightChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY isVideoChanged)
    Q_PROPERTY(double currentIndex READ currentIndexValue NOTIFY currentIndexChanged)
    Q_PROPERTY(double total READ totalValue NOTIFY totalChanged)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY loadedCountChanged)
    // The current asset's place in the grid's loaded window, or -1.
    Q_PROPERTY(int currentLoadedIndex READ currentLoadedIndex NOTIFY currentLoadedIndexChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isMouseInFilmstripZone READ isMouseInFilmstripZone NOTIFY isMouseInFilmstripZoneChanged)
    Q_PROPERTY(bool isVideoReady READ isVideoReady NOTIFY isVideoReadyChanged)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(VideoOutput *videoController READ videoController NOTIFY videoControllerChanged)
    Q_PROPERTY(bool isSlideshowActive READ isSlideshowActive NOTIFY isSlideshowActiveChanged)
    Q_PROPERTY(int slideshowInterval READ slideshowInterval NOTIFY slideshowIntervalChanged)
    Q_PROPERTY(bool isShuffleEnabled READ isShuffleEnabled NOTIFY isShuffleEnabledChanged)
    Q_PROPERTY(bool isRepeatEnabled READ isRepeatEnabled NOTIFY isRepeatEnabledChanged)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY sourceLabelChanged)
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)

public:
    // Opens on `asset`, showing or playing `path` (as the opener resolved it).
    PresentationController(AppScope &scope, Asset asset, QString path, QObject *parent = nullptr);
    ~PresentationController() override;

    AppScope *scope() const;
    QString sessionId() const { return m_sessionId; }
    const Asset &currentAsset() const { return m_current; }
    QString currentAssetId() const { return m_current.id; }
    QString currentFileName() const { return m_current.filename; }
    QString currentPath() const { return m_path; }
    int currentWidth() const { return m_current.width.value_or(0); }
    int currentHeight() const { return m_current.height.value_or(0); }
    bool isVideo() const { return m_current.mimeType.toLower().startsWith(u"video/"); }
    qint64 currentIndex() const { return m_index; }
    double currentIndexValue() const { return double(m_index); }
    qint64 total() const;
    double totalValue() const { return double(total()); }
    int loadedCount() const;
    int currentLoadedIndex() const;
    bool isVisible() const { return m_visible; }
    bool isMouseInFilmstripZone() const { return m_inFilmstrip; }
    bool isVideoReady() const { return m_videoReady; }
    MpvPlayer *player() const;
    VideoOutput *videoController() const { return m_videoController; }
    bool isSlideshowActive() const { return m_sliding; }
    int slideshowInterval() const { return m_interval; }
    bool isShuffleEnabled() const { return m_shuffle; }
    bool isRepeatEnabled() const { return m_repeat; }
    QString sourceLabel() const { return m_sourceLabel; }

    Q_INVOKABLE void showChrome();
    Q_INVOKABLE void hideChrome(bool ignoreHoveredControls = false);
    Q_INVOKABLE void hideChromeForAssetInteraction() { hideChrome(true); }
    Q_INVOKABLE void setMouseInChromeZone(bool inside);
    Q_INVOKABLE void setMouseInFilmstripZone(bool inside);
    Q_INVOKABLE void navigateNext();
    Q_INVOKABLE void navigatePrev();
    Q_INVOKABLE void jumpToIndex(double index);
    // The filmstrip's tile at `loadedIndex`.
    Q_INVOKABLE void jumpToLoaded(int loadedIndex);
    Q_INVOKABLE void jumpToTyped(const QString &text);
    Q_INVOKABLE void toggleSlideshow();
    Q_INVOKABLE void startSlideshow();
    Q_INVOKABLE void stopSlideshow();
    Q_INVOKABLE void toggleRepeat();
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void setSlideshowInterval(int seconds);
    // Space: a video plays or pauses; otherwise the slideshow starts or stops.
    Q_INVOKABLE void togglePlayback();
    // The video controls: seek, and a volume for this presentation only.
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void setPlayerVolume(double volume);
    Q_INVOKABLE void bindThumbnail(AssetThumbnailSources *sources, int loadedIndex) const;
    Q_INVOKABLE void bindCurrent(AssetThumbnailSources *sources) const;
    // Escape or the close button: the page goes, the player stops.
    Q_INVOKABLE void close();

    // The page's rules (presentation_rules.h).
    Q_INVOKABLE QString durationText(double seconds) const;
    Q_INVOKABLE double filmstripOffsetFor(int position, double width, double maxExtent) const;
    Q_INVOKABLE bool pointerShowsChrome(double y, double height) const;
    Q_INVOKABLE QSizeF fittedSize(QSizeF screen) const;
    Q_INVOKABLE double wheelScale(double scale, double angleDeltaY) const;

signals:
    // The presentation moved to an asset (also the same one again): the view starts it anew.
    void currentChanged();
    void currentAssetIdChanged();
    void currentFileNameChanged();
    void currentPathChanged();
    void currentWidthChanged();
    void currentHeightChanged();
    void isVideoChanged();
    void currentIndexChanged();
    void totalChanged();
    void loadedCountChanged();
    void currentLoadedIndexChanged();
    void isVisibleChanged();
    void isMouseInFilmstripZoneChanged();
    void isVideoReadyChanged();
    void playerChanged();
    void videoControllerChanged();
    void isSlideshowActiveChanged();
    void slideshowIntervalChanged();
    void isShuffleEnabledChanged();
    void isRepeatEnabledChanged();
    void sourceLabelChanged();
    void closed();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QString resolvePath(const Asset &asset) const;
    void preparePlayer(const Asset &next, const QString &path);
    void navigateTo(const Asset &asset, qint64 index);
    QCoro::Task<void> runPageJump(qint64 index, qint64 offset, int generation);
    void resetSlideshowTimer();
    void restartChromeTimer();
    void updateSourceLabel();

    QPointer<AppScope> m_scope;
    QPointer<PresentationPlayerService> m_service;
    Asset m_current;
    QString m_path;
    qint64 m_index = 0;
    QString m_sessionId;
    bool m_visible = true;
    bool m_videoReady = false;
    QPointer<VideoOutput> m_videoController;
    bool m_sliding = false;
    int m_interval = 5;
    bool m_shuffle = false;
    bool m_repeat = true;
    bool m_inFilmstrip = false;
    bool m_inChrome = false;
    bool m_closed = false;
    int m_jumpGeneration = 0;
    QString m_sourceLabel;
    QTimer m_chromeTimer;
    QTimer m_slideshowTimer;
    QMetaObject::Connection m_completion;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
