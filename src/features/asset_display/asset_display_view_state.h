// What the detail viewer shows for one asset id: finds the asset (the grid's loaded page, the
// details panel's asset, else the engine), where it stands in the result, its preview kind,
// the file its image preview draws and the settings the layers read. Moves and jumps go
// through `syncDetailNavigation`; the player is stopped whenever the shown id changes.
#pragma once

#include "core/pictures/pictures_scope.h"
#include "core/providers/provider.h"
#include "core/utils/property_notifier.h"
#include "detail_player_service.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "engine_types_assets.h"
#include "hud_rules.h"
#include "image_display_state.h"
#include "derived_preview.h"
#include "image_file_choice.h"
#include "preview_dispatch.h"
#include "temporal_clip_range.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppScope;
class AssetThumbnailSources;
class AnimatedRasterPlayerState;
class DetailPlayerService;
class AssetDisplayScope;
class AssetPreviewPathProvider;
class PresentationController;

Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("detail_player_service.h")
Q_MOC_INCLUDE("asset_display_scope.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")
Q_MOC_INCLUDE("animated_raster_player_state.h")
Q_MOC_INCLUDE("presentation_controller.h")

class AssetDisplayViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(AssetDisplayScope *display READ display NOTIFY displayChanged)
    Q_PROPERTY(DetailPlayerService *playerService READ playerService NOTIFY playerServiceChanged)

    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString shownId READ shownId NOTIFY shownIdChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString mimeType READ mimeType NOTIFY mimeTypeChanged)
    Q_PROPERTY(int pixelWidth READ pixelWidth NOTIFY pixelWidthChanged)
    Q_PROPERTY(int pixelHeight READ pixelHeight NOTIFY pixelHeightChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(bool isWebLink READ isWebLink NOTIFY isWebLinkChanged)
    Q_PROPERTY(bool isMedia READ isMedia NOTIFY isMediaChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY isVideoChanged)
    Q_PROPERTY(bool isAudio READ isAudio NOTIFY isAudioChanged)
    Q_PROPERTY(bool isRasterImage READ isRasterImage NOTIFY isRasterImageChanged)
    Q_PROPERTY(bool isPdf READ isPdf NOTIFY isPdfChanged)
    Q_PROPERTY(bool draggable READ draggable NOTIFY draggableChanged)
    Q_PROPERTY(bool showsAssetMenu READ showsAssetMenu NOTIFY showsAssetMenuChanged)
    Q_PROPERTY(bool tileOpensOnDoubleTap READ tileOpensOnDoubleTap NOTIFY tileOpensOnDoubleTapChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY typeLabelChanged)
    Q_PROPERTY(QString fallbackIcon READ fallbackIcon NOTIFY fallbackIconChanged)
    Q_PROPERTY(QString storedThumbnail READ storedThumbnail NOTIFY storedThumbnailChanged)

    // Where the asset stands: in the loaded page, and in the whole result.
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY loadedCountChanged)
    Q_PROPERTY(int globalIndex READ globalIndex NOTIFY globalIndexChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY hasPreviousChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY hasNextChanged)

    // The file the previews read: the original on disk, or an encrypted original's loopback
    // address (empty until the server is up; never its path on disk).
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY encryptedChanged)
    Q_PROPERTY(QString mediaSource READ mediaSource NOTIFY mediaSourceChanged)
    // Counts the openings after which the player was stopped: the same source opened again
    // plays again, though `mediaSource` did not change.
    Q_PROPERTY(int playbackTake READ playbackTake NOTIFY playbackTakeChanged)
    Q_PROPERTY(QString previewPath READ previewPath NOTIFY previewPathChanged)
    Q_PROPERTY(ImageDrawing imageDrawing READ imageDrawing NOTIFY imageDrawingChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY imageSourceChanged)
    Q_PROPERTY(QString imagePlaceholder READ imagePlaceholder NOTIFY imagePlaceholderChanged)
    Q_PROPERTY(bool imageNaturalSize READ imageNaturalSize NOTIFY imageNaturalSizeChanged)
    Q_PROPERTY(bool canOpenInSystem READ canOpenInSystem NOTIFY canOpenInSystemChanged)

    // A derived asset (a region or a clip) shows through its source; a clip plays its source
    // inside its range, with a badge. Loading and unavailable states show as the kind Derived.
    Q_PROPERTY(DerivedMode derivedMode READ derivedMode NOTIFY derivedModeChanged)
    Q_PROPERTY(QString derivedTitle READ derivedTitle NOTIFY derivedTitleChanged)
    Q_PROPERTY(QString derivedMessage READ derivedMessage NOTIFY derivedMessageChanged)
    Q_PROPERTY(double clipStartUs READ clipStartUs NOTIFY clipStartUsChanged)
    Q_PROPERTY(double clipEndUs READ clipEndUs NOTIFY clipEndUsChanged)
    Q_PROPERTY(QString clipBadge READ clipBadge NOTIFY clipBadgeChanged)

    Q_PROPERTY(bool immersiveBackground READ immersiveBackground NOTIFY immersiveBackgroundChanged)
    Q_PROPERTY(bool showHud READ showHud NOTIFY showHudChanged)
    Q_PROPERTY(bool showFilmstrip READ showFilmstrip NOTIFY showFilmstripChanged)
    Q_PROPERTY(double globalVolume READ globalVolume NOTIFY globalVolumeChanged)

    // The backdrop's picture: the view hands its thumbnail sources over, this sets the asset.
    Q_PROPERTY(AssetThumbnailSources *backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)

public:
    enum class Status { Loading, Shown, NotFound };
    Q_ENUM(Status)
    enum class Kind { Pdf, WebLink, Epub, Font, Svg, Model3d, Image, Video, Audio, FileTile, Derived, Board };
    Q_ENUM(Kind)
    enum class DerivedMode { Ordinary, Resolving, Unavailable, Region, Clip };
    Q_ENUM(DerivedMode)
    enum class ImageDrawing { DrawImage, DrawAnimated, WaitForUrl, DrawFallback };
    Q_ENUM(ImageDrawing)

    explicit AssetDisplayViewState(QObject *parent = nullptr);
    ~AssetDisplayViewState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    AssetDisplayScope *display() const;
    DetailPlayerService *playerService() const;

    Status status() const { return m_status; }
    const std::optional<Asset> &asset() const { return m_asset; }
    QString shownId() const { return m_asset ? m_asset->id : QString(); }
    QString fileName() const { return m_asset ? m_asset->filename : QString(); }
    QString title() const;
    QString mimeType() const { return m_asset ? m_asset->mimeType : QString(); }
    int pixelWidth() const { return m_asset ? m_asset->width.value_or(0) : 0; }
    int pixelHeight() const { return m_asset ? m_asset->height.value_or(0) : 0; }
    bool animated() const { return m_asset && m_asset->isAnimated; }
    Kind kind() const;
    bool isWebLink() const { return isWebLinkType(mimeType()); }
    bool isClip() const { return m_derived.mode == DerivedPreview::Mode::clip; }
    bool isMedia() const { return isMediaType(mimeType()) || isClip(); }
    bool isVideo() const { return mimeType().startsWith(u"video/") || isClip(); }
    bool isAudio() const { return mimeType().startsWith(u"audio/") && !isClip(); }
    // A clip or a derived state shows no image controls, whatever the derived asset's own type.
    bool isRasterImage() const
    {
        return kind() == Kind::Image && mimeType().startsWith(u"image/") && mimeType() != u"image/svg+xml";
    }
    bool isPdf() const { return mimeType() == u"application/pdf" || fileName().endsWith(u".pdf", Qt::CaseInsensitive); }
    bool draggable() const { return isDraggableType(mimeType()); }
    bool showsAssetMenu() const { return contentShowsAssetMenu(mimeType(), fileName()); }
    bool tileOpensOnDoubleTap() const { return fileTileOpensOnDoubleTap(mimeType()) && !encrypted(); }
    QString typeLabel() const { return fileTypeLabel(fileName()); }
    QString fallbackIcon() const;
    QString storedThumbnail() const;

    int index() const { return m_index; }
    int loadedCount() const { return int(m_loaded.size()); }
    int globalIndex() const { return m_globalIndex; }
    int totalCount() const { return m_total; }
    bool hasPrevious() const { return m_index > 0; }
    bool hasNext() const { return m_index >= 0 && m_index < loadedCount() - 1; }

    bool encrypted() const;
    QString mediaSource() const;
    int playbackTake() const { return m_playbackTake; }
    QString previewPath() const { return m_previewPath.value_or(QString()); }
    ImageDrawing imageDrawing() const { return ImageDrawing(int(m_choice.drawing)); }
    QString imageSource() const { return m_choice.source; }
    QString imagePlaceholder() const { return m_choice.placeholder.value_or(QString()); }
    bool imageNaturalSize() const { return m_choice.naturalSize; }
    bool canOpenInSystem() const { return m_choice.canOpenInSystem; }
    DerivedMode derivedMode() const { return DerivedMode(int(m_derived.mode)); }
    QString derivedTitle() const { return m_derived.title; }
    QString derivedMessage() const { return m_derived.message; }
    // The clip's range; none for an ordinary asset or a range that is not valid.
    const std::optional<TemporalClipRange> &clipRange() const { return m_clip; }
    double clipStartUs() const { return m_clip ? double(m_clip->startUs) : 0; }
    double clipEndUs() const { return m_clip ? double(m_clip->endUs) : 0; }
    QString clipBadge() const { return m_clip ? m_clip->badgeText() : QString(); }

    bool immersiveBackground() const;
    bool showHud() const;
    bool showFilmstrip() const;
    double globalVolume() const;

    AssetThumbnailSources *backdrop() const { return m_backdrop; }
    void setBackdrop(AssetThumbnailSources *sources);

    // The side arrows and the HUD's steps inside the loaded page.
    Q_INVOKABLE void goPrevious() { stepTo(m_index - 1); }
    Q_INVOKABLE void goNext() { stepTo(m_index + 1); }
    Q_INVOKABLE void stepTo(int loadedIndex);
    // The HUD's jumps in the whole result: inside the loaded page at once, else the page that
    // starts there loads first; only the last jump asked is carried out.
    Q_INVOKABLE void jumpTo(int globalIndex);
    Q_INVOKABLE void jumpToTyped(const QString &text);
    // Hands the system the original (never an encrypted one); not awaited.
    Q_INVOKABLE void openInSystem();
    // After a frame: the details panel and, with more than one loaded asset, the grid selection
    // follow the shown asset.
    Q_INVOKABLE void followShownAsset();
    // The filmstrip tile at `loadedIndex` draws its asset through `sources`.
    Q_INVOKABLE void bindThumbnail(AssetThumbnailSources *sources, int loadedIndex) const;
    // `sources` draws the shown asset (also one outside the loaded page).
    Q_INVOKABLE void bindShownThumbnail(AssetThumbnailSources *sources) const;
    // The decoded-image provider's address of `source` (a path or the loopback address), for
    // an Image whose `sourceSize` says the decode size.
    Q_INVOKABLE QUrl pictureUrl(const QString &source) const;
    // A local path as a file URL, an address unchanged.
    Q_INVOKABLE QUrl fileUrl(const QString &source) const;
    // The animated player draws the shown asset.
    Q_INVOKABLE void bindAnimated(AnimatedRasterPlayerState *player) const;
    // A click on video or audio content: play or pause the player there is.
    Q_INVOKABLE void togglePlayback();
    // A click on an animated picture: its playback in the scope "detail:" + id.
    Q_INVOKABLE void toggleAnimatedPlayback();
    Q_INVOKABLE void stopPlayer();
    // Presentation mode on the shown asset: a playing detail player pauses until it ends.
    Q_INVOKABLE PresentationController *openPresentation();
    Q_INVOKABLE void endPresentation();
    Q_INVOKABLE int quarterTurnsOf(double rotation) const { return quarterTurns(rotation); }

signals:
    void scopeChanged();
    void displayChanged();
    void playerServiceChanged();
    void assetIdChanged();
    void statusChanged();
    void shownIdChanged();
    void fileNameChanged();
    void titleChanged();
    void mimeTypeChanged();
    void pixelWidthChanged();
    void pixelHeightChanged();
    void animatedChanged();
    void kindChanged();
    void isWebLinkChanged();
    void isMediaChanged();
    void isVideoChanged();
    void isAudioChanged();
    void isRasterImageChanged();
    void isPdfChanged();
    void draggableChanged();
    void showsAssetMenuChanged();
    void tileOpensOnDoubleTapChanged();
    void typeLabelChanged();
    void fallbackIconChanged();
    void storedThumbnailChanged();
    void indexChanged();
    void loadedCountChanged();
    void globalIndexChanged();
    void totalCountChanged();
    void hasPreviousChanged();
    void hasNextChanged();
    void encryptedChanged();
    void mediaSourceChanged();
    void playbackTakeChanged();
    void previewPathChanged();
    void imageDrawingChanged();
    void imageSourceChanged();
    void imagePlaceholderChanged();
    void imageNaturalSizeChanged();
    void canOpenInSystemChanged();
    void derivedModeChanged();
    void derivedTitleChanged();
    void derivedMessageChanged();
    void clipStartUsChanged();
    void clipEndUsChanged();
    void clipBadgeChanged();
    void immersiveBackgroundChanged();
    void showHudChanged();
    void showFilmstripChanged();
    void globalVolumeChanged();
    void backdropChanged();
    // The shown record, its place or the status was replaced (also by a newer copy of the same
    // asset): what binds the whole asset, not one property, binds again.
    void assetShown();

private:
    void reconnect();
    void resolve();
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void shown()
    {
        publish();
        emit assetShown();
    }
    void loadStandalone();
    void showAsset(std::optional<Asset> asset, QList<Asset> loaded, int index, int globalIndex, int total);
    void refreshFiles();
    void applyDerived();
    // The files the previews read: those of `media` (the shown asset, or a clip's source).
    void bindFiles(const Asset &media, std::optional<QString> overridePath);
    QCoro::Task<void> runJump(int globalIndex, int generation);

    QPointer<AppScope> m_scope;
    QString m_assetId;
    int m_playbackTake = 0;
    bool m_playerStopped = false;
    Status m_status = Status::Loading;
    std::optional<Asset> m_asset;
    QList<Asset> m_loaded;
    int m_index = -1;
    int m_globalIndex = 0;
    int m_total = 0;
    std::optional<QString> m_standaloneFor; // the id whose engine fetch ran
    std::optional<Asset> m_standalone;
    int m_standaloneGeneration = 0;
    int m_jumpGeneration = 0;
    std::optional<QString> m_previewPath;
    ImageFileChoice m_choice;
    QPointer<AssetThumbnailSources> m_backdrop;
    // The service once read; going away stops only a player that exists.
    mutable QPointer<DetailPlayerService> m_service;
    std::shared_ptr<DerivedProvider<std::optional<QString>>> m_original;
    std::shared_ptr<AssetPreviewPathProvider> m_previewEntry;
    std::shared_ptr<AsyncProvider<std::optional<DerivedAssetPresentation>>> m_derivedEntry;
    QMetaObject::Connection m_derivedConnection;
    DerivedPreview m_derived;
    std::optional<TemporalClipRange> m_clip;
    std::optional<Asset> m_mediaAsset;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_fileConnections;
    QPointer<PresentationController> m_presentation;
    bool m_resumeAfterPresentation = false;
    PropertyNotifier m_notifier;
};
