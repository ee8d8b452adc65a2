// What an asset's thumbnail shows and in which order it tries its pictures. The pure rules first
// (extensions, the source order, decode sizes, the fallback tiles); then `AssetThumbnailSources`,
// the object behind AssetThumbnail.qml, which follows the open library's picture paths and the
// asset's thumbnail version and hands the view one picture address at a time.
#pragma once

#include "core/utils/connection_list.h"
#include "core/utils/property_notifier.h"
#include "core/models/preview_size.h"
#include "core/pictures/preview_paths.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"
#include "engine_types_assets.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetPreviewPathProvider;
class AsyncProviderBase;
class DecodedImageCache;
template<class T> class DerivedProvider;
template<class T> class AsyncProvider;
struct DerivedAssetPresentation;

// The text after the last "." in lower case; a name without "." is its own extension.
QString thumbnailExtension(const QString &fileName);
bool isAudioThumbnailExtension(const QString &extension);
bool isRasterImageExtension(const QString &extension);

// The candidate pictures of an ordinary asset, before the usability test.
struct ThumbnailSourceCandidates {
    std::optional<QString> sourceOverride;
    std::optional<QString> exactPreview;   // the asked size's file, whether or not it exists
    std::optional<QString> watchedPreview; // the best existing preview of that size or smaller
    std::optional<QString> smallPreview;
    std::optional<QString> storedThumbnail;
    std::optional<QString> original;
    PreviewSize previewSize = PreviewSize::small;
    bool audioWithoutCover = false;
};
// The order pictures are tried in; each once, and only when usable (an http address as it is, a
// path when its file exists).
QStringList orderThumbnailSources(const ThumbnailSourceCandidates &candidates, const FileExists &exists = fileExistsOnDisk);

// An encrypted asset's previews: the loopback preview addresses with the library's session, the
// asked size then the small one; none before the server or a session is known.
class RuntimeScope;
QStringList encryptedPreviewSources(RuntimeScope &runtime, const QString &assetId, PreviewSize size);

// Deletes `path` when it is one of the two preview files (a preview that failed to decode: the
// engine renders it again once it is missing). Stored thumbnails and originals are never touched.
void removeBrokenPreviewCacheFile(const QString &path, const std::optional<QString> &watchedPreview,
                                  const std::optional<QString> &smallPreview);

// The decode size of one source. A side not above 0 (or not finite) is not given; 0 in the result
// leaves that side open.
struct ThumbnailDecodeInputs {
    double width = 0;
    double height = 0;
    int cacheWidth = 0;
    int cacheHeight = 0;
    bool fitContain = false;
    double dpr = 1;
    std::optional<int> assetWidth;
    std::optional<int> assetHeight;
};
QSize thumbnailDecodeSize(const ThumbnailDecodeInputs &inputs);

// The tile shown when no picture exists, by the file's extension.
struct ThumbnailFallback {
    QString icon; // a Material icon name, rounded style
    int iconSize = 64;
    QColor start;
    QColor end;
    bool operator==(const ThumbnailFallback &) const = default;
};
ThumbnailFallback thumbnailFallbackFor(const QString &fileName);
// Which of the four colour pairs of the theme an audio tile uses: the same asset always the same.
int audioPlaceholderPair(const QString &assetId);

class AssetThumbnailSources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString previewSize READ previewSizeName WRITE setPreviewSizeName NOTIFY previewSizeChanged)
    Q_PROPERTY(bool allowOriginal READ allowOriginal WRITE setAllowOriginal NOTIFY allowOriginalChanged)
    Q_PROPERTY(QString sourceOverride READ sourceOverride WRITE setSourceOverride NOTIFY sourceOverrideChanged)
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY boxWidthChanged)
    Q_PROPERTY(qreal boxHeight READ boxHeight WRITE setBoxHeight NOTIFY boxHeightChanged)
    Q_PROPERTY(int cacheWidth READ cacheWidth WRITE setCacheWidth NOTIFY cacheWidthChanged)
    Q_PROPERTY(int cacheHeight READ cacheHeight WRITE setCacheHeight NOTIFY cacheHeightChanged)
    Q_PROPERTY(bool fitContain READ fitContain WRITE setFitContain NOTIFY fitContainChanged)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)

    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QSize decodeSize READ decodeSize NOTIFY decodeSizeChanged)
    Q_PROPERTY(QStringList sources READ sources NOTIFY sourcesChanged)
    Q_PROPERTY(int position READ position NOTIFY positionChanged)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(QString extension READ extension NOTIFY extensionChanged)
    Q_PROPERTY(QString fallbackIcon READ fallbackIcon NOTIFY fallbackIconChanged)
    Q_PROPERTY(int fallbackIconSize READ fallbackIconSize NOTIFY fallbackIconSizeChanged)
    Q_PROPERTY(QColor fallbackStart READ fallbackStart NOTIFY fallbackStartChanged)
    Q_PROPERTY(QColor fallbackEnd READ fallbackEnd NOTIFY fallbackEndChanged)
    Q_PROPERTY(int audioPair READ audioPair NOTIFY audioPairChanged)
    Q_PROPERTY(RegionThumbnailGeometry *region READ region CONSTANT)
    Q_PROPERTY(AssetThumbnailSources *regionSource READ regionSource NOTIFY regionSourceChanged)

public:
    enum class Mode {
        Picture,       // `source` at `decodeSize`
        Fallback,      // the kind's tile
        Audio,         // the audio tile
        DerivedLoading,
        DerivedHidden, // the hide-image icon
        Region         // `region` over `regionSource`
    };
    Q_ENUM(Mode)

    explicit AssetThumbnailSources(QObject *parent = nullptr);
    ~AssetThumbnailSources() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    const std::optional<Asset> &asset() const { return m_asset; }
    void setAsset(const Asset &asset);
    // The cache whose clearing reloads the picture; by default the one of the item's QML engine.
    void setCache(DecodedImageCache *cache);
    QString previewSizeName() const { return ::previewSizeName(m_previewSize); }
    void setPreviewSizeName(const QString &name);
    bool allowOriginal() const { return m_allowOriginal; }
    void setAllowOriginal(bool allow);
    QString sourceOverride() const { return m_sourceOverride; }
    void setSourceOverride(const QString &source);
    qreal boxWidth() const { return m_decode.width; }
    void setBoxWidth(qreal w);
    qreal boxHeight() const { return m_decode.height; }
    void setBoxHeight(qreal h);
    int cacheWidth() const { return m_decode.cacheWidth; }
    void setCacheWidth(int w);
    int cacheHeight() const { return m_decode.cacheHeight; }
    void setCacheHeight(int h);
    bool fitContain() const { return m_decode.fitContain; }
    void setFitContain(bool contain);
    qreal devicePixelRatio() const { return m_decode.dpr; }
    void setDevicePixelRatio(qreal dpr);

    Mode mode() const { return m_mode; }
    QUrl source() const;
    QSize decodeSize() const { return m_decodeSize; }
    QStringList sources() const { return m_sources; }
    int position() const { return m_position; }
    qreal aspectRatio() const;
    QString extension() const;
    QString fallbackIcon() const { return m_fallback.icon; }
    int fallbackIconSize() const { return m_fallback.iconSize; }
    QColor fallbackStart() const { return m_fallback.start; }
    QColor fallbackEnd() const { return m_fallback.end; }
    int audioPair() const;
    RegionThumbnailGeometry *region() const { return m_region; }
    AssetThumbnailSources *regionSource() const { return m_regionSource; }

    // The current picture could not be shown: a broken preview file is deleted and the next
    // source shows, the tile after the last.
    Q_INVOKABLE void sourceFailed();

signals:
    void scopeChanged();
    void previewSizeChanged();
    void allowOriginalChanged();
    void sourceOverrideChanged();
    void boxWidthChanged();
    void boxHeightChanged();
    void cacheWidthChanged();
    void cacheHeightChanged();
    void fitContainChanged();
    void devicePixelRatioChanged();
    void modeChanged();
    void sourceChanged();
    void decodeSizeChanged();
    void sourcesChanged();
    void positionChanged();
    void aspectRatioChanged();
    void extensionChanged();
    void fallbackIconChanged();
    void fallbackIconSizeChanged();
    void fallbackStartChanged();
    void fallbackEndChanged();
    void audioPairChanged();
    void regionSourceChanged();

private:
    void follow();
    void rebuild();
    void rebuildDerived();
    void publish(Mode mode, QStringList sources, int position);
    // Emits the NOTIFY of each property whose value changed since the last call.
    void notifyChanges() { m_notifier.publish(*this); }
    QString versionKey() const;

    QPointer<AppScope> m_scope;
    QPointer<DecodedImageCache> m_cache;
    std::optional<Asset> m_asset;
    PreviewSize m_previewSize = PreviewSize::small;
    bool m_allowOriginal = false;
    QString m_sourceOverride;
    ThumbnailDecodeInputs m_decode;

    // What the sources follow while they are shown.
    std::shared_ptr<AssetPreviewPathProvider> m_watchedPreview;
    std::shared_ptr<DerivedProvider<std::optional<QString>>> m_storedThumbnail;
    std::shared_ptr<DerivedProvider<std::optional<QString>>> m_original;
    std::shared_ptr<DerivedProvider<int>> m_version;
    std::shared_ptr<AsyncProvider<std::optional<DerivedAssetPresentation>>> m_presentation;
    ConnectionList m_connections;

    Mode m_mode = Mode::Fallback;
    QStringList m_sources;
    int m_position = 0;
    QSize m_decodeSize;
    std::optional<QString> m_watchedPath;
    std::optional<QString> m_smallPath;
    ThumbnailFallback m_fallback;
    RegionThumbnailGeometry *m_region = nullptr;
    AssetThumbnailSources *m_regionSource = nullptr;
    PropertyNotifier m_notifier;
};
