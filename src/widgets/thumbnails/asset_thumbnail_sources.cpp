/*
 * Chooses, for one asset, the ordered list of pictures a thumbnail view should try, the size to
 * decode them at and the placeholder to show when none works. Setters store an input and then call
 * follow() when it decides which providers are watched, or just rebuild() when it only changes the
 * result. follow() drops the old connections, takes the providers this kind of asset needs and
 * ends in rebuild(), which also runs on their state changes. rebuild() turns the current state
 * into a mode, a source list and a position, and publish() stores and announces the three
 * together. When the view reports a picture that failed to load, sourceFailed() steps along the
 * list or has a broken preview rendered again.
 */
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QFile>
#include <QQmlEngine>
#include <cmath>

namespace {

// Marks assets that have no picture file of their own. follow() sends them to the presentation
// provider, and rebuildDerived() refuses a source asset that carries the same prefix, so derived
// assets never nest.
const QString kDerivedPrefix = QStringLiteral("quonta://derived/");

bool isNetwork(const QString &source)
{
    // A prefix test, so https matches too. These sources skip the file existence check in
    // orderThumbnailSources().
    return source.startsWith(QLatin1String("http"));
}

// A side counts as given only when finite and above zero; NaN, infinity, zero and negative values
// all mean that the layout has not set it.
bool given(double side)
{
    return std::isfinite(side) && side > 0;
}

} // namespace

// Takes what follows the last dot, lower-cased: "a.tar.GZ" gives "gz" and "name." gives an empty
// string. A name with no dot is returned whole, so a file called just "pdf" is treated as a PDF.
QString thumbnailExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

bool isAudioThumbnailExtension(const QString &extension)
{
    // Every sound the engine imports, the Ogg family under all its names.
    static const QStringList audio = {QStringLiteral("mp3"),  QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("m4a"),
                                      QStringLiteral("ogg"),  QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("aac"),
                                      QStringLiteral("wma"),  QStringLiteral("aif"), QStringLiteral("aiff")};
    return audio.contains(extension.toLower());
}

// Decides whether follow() may offer the original file itself as a picture; other formats have to
// rely on previews and stored thumbnails.
bool isRasterImageExtension(const QString &extension)
{
    static const QStringList raster = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                       QStringLiteral("avif"), QStringLiteral("heic"), QStringLiteral("heif"),
                                       QStringLiteral("apng")};
    return raster.contains(extension.toLower());
}

// Builds the chain best first, without repeats. With every candidate present and different, small
// gives override, exact preview, stored thumbnail, original; medium puts the small preview before
// the stored thumbnail; large gives override, exact preview, original, small preview, stored
// thumbnail.
QStringList orderThumbnailSources(const ThumbnailSourceCandidates &c, const FileExists &exists)
{
    QStringList out;
    // Answers true only when the source was appended. Unset, empty, repeated and missing local
    // files are refused, and the caller uses that answer to choose a substitute.
    const auto add = [&](const std::optional<QString> &source) {
        if (!source || source->isEmpty() || out.contains(*source))
            return false;
        if (!isNetwork(*source) && !exists(*source))
            return false;
        out.append(*source);
        return true;
    };
    add(c.sourceOverride);
    // The watched preview stands in only when the exact one was refused, for example because its
    // file has not been rendered yet.
    if (!c.audioWithoutCover && !add(c.exactPreview))
        add(c.watchedPreview);
    if (c.previewSize == PreviewSize::large)
        add(c.original);
    if (c.previewSize != PreviewSize::small)
        add(c.smallPreview);
    add(c.storedThumbnail);
    // For the large size this is normally a repeat of the earlier add and is dropped as a
    // duplicate; for the other sizes it makes the original the last resort.
    add(c.original);
    return out;
}

// Deletes only files known to be preview cache entries. An original, a stored thumbnail or an
// override that fails to load matches neither path and stays on disk. An unset optional never
// equals a path, so it protects rather than matches.
void removeBrokenPreviewCacheFile(const QString &path, const std::optional<QString> &watchedPreview,
                                  const std::optional<QString> &smallPreview)
{
    if (path.isEmpty() || (path != watchedPreview && path != smallPreview))
        return;
    QFile::remove(path); // a failure leaves the file; the chain moves on either way
}

QSize thumbnailDecodeSize(const ThumbnailDecodeInputs &in)
{
    // An explicit cache width wins over the box and is already in pixels, so the device pixel
    // ratio is not applied; a negative height becomes 0.
    if (in.cacheWidth > 0)
        return QSize(in.cacheWidth, std::max(0, in.cacheHeight));
    const bool knownAspect = in.assetWidth && in.assetHeight && *in.assetWidth > 0 && *in.assetHeight >= 1;
    // Decodes to the size the picture really covers inside the box. At ratio 2 in a 100x100 box, a
    // 400x200 picture has aspect 2, wider than the box's 1, so it gives 200x100; a 200x400 picture
    // has aspect 0.5 and gives 100x200.
    if (given(in.width) && given(in.height) && knownAspect && in.fitContain) {
        const double aspect = double(*in.assetWidth) / *in.assetHeight;
        if (aspect > in.width / in.height)
            return QSize(int(std::lround(in.width * in.dpr)), int(std::lround(in.width / aspect * in.dpr)));
        return QSize(int(std::lround(in.height * aspect * in.dpr)), int(std::lround(in.height * in.dpr)));
    }
    // Without a contained fit or a known aspect, each side is scaled on its own and a side that is
    // not given stays 0.
    return QSize(given(in.width) ? int(std::lround(in.width * in.dpr)) : 0, given(in.height) ? int(std::lround(in.height * in.dpr)) : 0);
}

// Rows are searched in order and the first one listing the extension supplies the tile. Unknown
// extensions and the empty name that rebuild() passes without an asset get the generic file tile.
ThumbnailFallback thumbnailFallbackFor(const QString &fileName)
{
    struct Row {
        QStringList extensions;
        ThumbnailFallback tile;
    };
    static const QList<Row> rows = {
        {{"obj", "fbx", "glb", "gltf", "stl", "3ds"}, {"view_in_ar", 84, QColor(0x3B82F6), QColor(0x8B5CF6)}},
        {{"pdf"}, {"picture_as_pdf", 64, QColor(0xEF4444), QColor(0x7F1D1D)}},
        {{"zip", "rar", "7z", "tar", "gz"}, {"inventory_2", 64, QColor(0xF59E0B), QColor(0xB45309)}},
        {{"rs", "dart", "js", "ts", "py", "json", "yaml", "html", "css"}, {"code", 64, QColor(0x10B981), QColor(0x064E3B)}},
        {{"txt", "docx", "doc", "rtf", "md"}, {"description", 64, QColor(0x0EA5E9), QColor(0x075985)}},
        {{"psd", "ai", "eps", "raw", "cr2", "nef", "arw", "dng", "xcf", "aseprite"},
         {"palette", 64, QColor(0x6366F1), QColor(0x312E81)}},
    };
    const QString extension = thumbnailExtension(fileName);
    for (const Row &row : rows)
        if (row.extensions.contains(extension))
            return row.tile;
    return {QStringLiteral("insert_drive_file"), 64, QColor(0x64748B), QColor(0x1E293B)};
}

// Hashes the id's UTF-16 units with multiplier 31, so an asset keeps the same pair of the four
// between runs, which a seeded hash would not promise. "ab" gives 97 * 31 + 98 = 3105, and 3105 %
// 4 is pair 1; an empty id gives pair 0.
int audioPlaceholderPair(const QString &assetId)
{
    quint32 hash = 0;
    for (QChar unit : assetId)
        hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFF;
    return int(hash % 4);
}

// ---- the view's object

AssetThumbnailSources::AssetThumbnailSources(QObject *parent) : QObject(parent), m_region(new RegionThumbnailGeometry(this))
{
    m_notifier.prime(*this);
}

AssetThumbnailSources::~AssetThumbnailSources()
{
    // Members are destroyed before QObject's own destructor cuts connections, so a provider signal
    // in between would run rebuild() on dead members. Disconnecting here closes that gap.
    m_connections.disconnectAll();
}

void AssetThumbnailSources::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    notifyChanges();
    follow();
}

void AssetThumbnailSources::setAsset(const Asset &asset)
{
    // An equal asset is ignored, so assigning the same one again does not throw away the position
    // already reached in the chain.
    if (m_asset == asset)
        return;
    m_asset = asset;
    notifyChanges();
    follow();
}

void AssetThumbnailSources::setCache(DecodedImageCache *cache)
{
    if (cache == m_cache)
        return;
    m_cache = cache;
    // follow() rather than rebuild(), because the connection to the cleared signal has to move to
    // the new cache. Listeners are told by the publish() at its end.
    follow();
}

void AssetThumbnailSources::setPreviewSizeName(const QString &name)
{
    // An unknown name falls back to small. The size is part of the preview provider's key, so a
    // change needs follow() to fetch another entry.
    const PreviewSize size = previewSizeFromName(name).value_or(PreviewSize::small);
    if (size == m_previewSize)
        return;
    m_previewSize = size;
    notifyChanges();
    follow();
}

void AssetThumbnailSources::setAllowOriginal(bool allow)
{
    if (allow == m_allowOriginal)
        return;
    m_allowOriginal = allow;
    notifyChanges();
    follow();
}

// No watched provider depends on the override, so rebuild() is enough; it restarts the chain at
// the first source. An empty string removes the override.
void AssetThumbnailSources::setSourceOverride(const QString &source)
{
    if (source == m_sourceOverride)
        return;
    m_sourceOverride = source;
    notifyChanges();
    rebuild();
}

// Generates one setter per decode input, with the parameter type taken from the field itself.
// These inputs affect only the decode size, so the providers stay as they are, but rebuild() does
// restart the chain at position 0.
#define QUONTA_DECODE_SETTER(Name, field)                                                                                   \
    void AssetThumbnailSources::Name(decltype(ThumbnailDecodeInputs::field) value)                                        \
    {                                                                                                                      \
        if (m_decode.field == value)                                                                                       \
            return;                                                                                                        \
        m_decode.field = value;                                                                                            \
        notifyChanges();                                                                                                   \
        rebuild();                                                                                                         \
    }
QUONTA_DECODE_SETTER(setBoxWidth, width)
QUONTA_DECODE_SETTER(setBoxHeight, height)
QUONTA_DECODE_SETTER(setCacheWidth, cacheWidth)
QUONTA_DECODE_SETTER(setCacheHeight, cacheHeight)
QUONTA_DECODE_SETTER(setFitContain, fitContain)
QUONTA_DECODE_SETTER(setDevicePixelRatio, dpr)
#undef QUONTA_DECODE_SETTER

QString AssetThumbnailSources::extension() const
{
    return m_asset ? thumbnailExtension(m_asset->filename) : QString();
}

int AssetThumbnailSources::audioPair() const
{
    return m_asset ? audioPlaceholderPair(m_asset->id) : 0;
}

// Answers 0 when either dimension is unknown or not positive, which callers must treat as no ratio
// rather than divide by.
qreal AssetThumbnailSources::aspectRatio() const
{
    if (!m_asset || !m_asset->width || !m_asset->height || *m_asset->width <= 0 || *m_asset->height < 1)
        return 0;
    return qreal(*m_asset->width) / *m_asset->height;
}

// Falls back to "0" while no version provider is held, which is the case without a scope or an
// asset and for derived assets.
QString AssetThumbnailSources::versionKey() const
{
    return QString::number(m_version ? m_version->state() : 0);
}

QUrl AssetThumbnailSources::source() const
{
    // The URL is empty in every mode but Picture, even though a fallback may still hold its
    // exhausted source list.
    if (m_mode != Mode::Picture || m_position >= m_sources.size())
        return {};
    const QString &path = m_sources[m_position];
    // The versioned identity: the same path under a newer version is read from disk again.
    return ThumbnailImageProvider::sourceUrl(path, path + QLatin1Char(':') + versionKey(), m_cache ? m_cache->generation() : 0);
}

// Lists the server URL for the wanted size and then the small one as a substitute; when small was
// wanted, the second is a repeat and is dropped. The result is empty while the server address or
// the current library is not known.
QStringList encryptedPreviewSources(RuntimeScope &runtime, const QString &assetId, PreviewSize size)
{
    const std::optional<QString> base = runtime.localServerStateProvider()->state();
    std::optional<QString> libraryId;
    // A failing engine call is treated like no open library, so the view shows a placeholder
    // instead of letting the exception escape into a signal handler.
    try {
        if (const QString id = engineCurrentLibraryId(); !id.isEmpty())
            libraryId = id;
    } catch (const std::exception &) {
    }
    if (!base || !libraryId)
        return {};
    QStringList out;
    for (const PreviewSize s : {size, PreviewSize::small}) {
        const auto url = desktopAssetPreviewUrl(*runtime.desktopSessions(), *base, *libraryId, assetId, previewSizeName(s));
        if (url && !out.contains(*url))
            out.append(*url);
    }
    return out;
}

void AssetThumbnailSources::follow()
{
    // Old connections go first; otherwise each call would add another set and a former asset's
    // providers could still trigger rebuild(). The handles are reset too, because rebuild() reads
    // which of them are set to tell what kind of asset it has.
    m_connections.disconnectAll();
    m_watchedPreview.reset();
    m_storedThumbnail.reset();
    m_original.reset();
    m_version.reset();
    m_presentation.reset();
    // Looked up only while no cache is set, so one given through setCache() is kept. If the lookup
    // finds none, the next follow() tries again.
    if (!m_cache)
        m_cache = ThumbnailImageProvider::cacheOf(qmlEngine(this));
    if (m_cache)
        m_connections << connect(m_cache, &DecodedImageCache::cleared, this, &AssetThumbnailSources::rebuild);
    if (!m_scope || !m_asset) {
        rebuild();
        return;
    }
    // A library switch replaces the providers followed here.
    m_connections << connect(m_scope, &AppScope::librarySwitched, this, &AssetThumbnailSources::follow, Qt::QueuedConnection);
    auto *libraryPath = RuntimeScope::of(*m_scope).libraryPathSyncProvider();
    m_connections << connect(libraryPath, &DerivedProviderBase::stateChanged, this, &AssetThumbnailSources::rebuild);
    PicturesScope &pictures = PicturesScope::of(*m_scope);
    const Asset &asset = *m_asset;
    // A derived asset needs only its presentation and the library path. Returning here leaves the
    // other handles unset, and the set presentation is what sends rebuild() to rebuildDerived().
    if (asset.filePath.startsWith(kDerivedPrefix)) {
        m_presentation = pictures.derivedAssetPresentationProvider().get(asset.id);
        m_connections << connect(m_presentation.get(), &AsyncProviderBase::stateChanged, this, &AssetThumbnailSources::rebuild);
        rebuild();
        return;
    }
    if (isEncryptedOriginal(asset)) {
        // Its previews are sealed on disk: only the loopback server, with the library's session,
        // hands them out decrypted (and only while the folder is open).
        RuntimeScope &runtime = RuntimeScope::of(*m_scope);
        m_connections << connect(runtime.localServerStateProvider(), &LocalServerState::stateChanged, this,
                                 &AssetThumbnailSources::rebuild);
        m_connections << connect(runtime.desktopSessions(), &DesktopSessions::sessionChanged, this,
                                 &AssetThumbnailSources::rebuild);
        m_version = pictures.thumbnailVersionForAssetProvider().get(asset.id);
        m_connections << connect(m_version.get(), &DerivedProviderBase::stateChanged, this, &AssetThumbnailSources::rebuild);
        rebuild();
        return;
    }
    const QString ext = thumbnailExtension(asset.filename);
    // A custom thumbnail takes precedence over the generated one.
    const std::optional<QString> stored = asset.customThumbnailPath ? asset.customThumbnailPath : asset.thumbnailPath;
    const bool audioWithoutCover = isAudioThumbnailExtension(ext) && !stored;
    const auto watchPath = [this](const std::shared_ptr<DerivedProvider<std::optional<QString>>> &entry) {
        m_connections << connect(entry.get(), &DerivedProviderBase::stateChanged, this, &AssetThumbnailSources::rebuild);
    };
    // For audio without a stored cover the preview provider is deliberately left unset; rebuild()
    // reads that absence as audioWithoutCover and keeps previews out of the chain.
    if (!audioWithoutCover) {
        m_watchedPreview = pictures.assetPreviewPathProvider().get({asset.id, m_previewSize});
        watchPath(m_watchedPreview);
    }
    m_storedThumbnail = pictures.assetThumbnailPathProvider().get({asset.id, stored});
    watchPath(m_storedThumbnail);
    if (m_allowOriginal && isRasterImageExtension(ext)) {
        m_original = pictures.assetOriginalFilePathProvider().get(asset);
        watchPath(m_original);
    }
    m_version = pictures.thumbnailVersionForAssetProvider().get(asset.id);
    m_connections << connect(m_version.get(), &DerivedProviderBase::stateChanged, this, &AssetThumbnailSources::rebuild);
    rebuild();
}

// All three fields change before the notification, so a listener never sees a new mode with an old
// list. The list is taken by value, which lets sourceFailed() pass m_sources itself.
void AssetThumbnailSources::publish(Mode mode, QStringList sources, int position)
{
    m_mode = mode;
    m_sources = std::move(sources);
    m_position = position;
    notifyChanges();
}

void AssetThumbnailSources::rebuild()
{
    if (!m_asset) {
        m_fallback = thumbnailFallbackFor(QString());
        publish(Mode::Fallback, {}, 0);
        return;
    }
    const Asset &asset = *m_asset;
    m_fallback = thumbnailFallbackFor(asset.filename);
    if (m_presentation) {
        rebuildDerived();
        return;
    }
    const QString ext = thumbnailExtension(asset.filename);
    const bool audio = isAudioThumbnailExtension(ext);
    // Encrypted assets use server URLs only. The remembered preview paths are cleared so that a
    // failed URL cannot be mistaken for a cache file to delete.
    if (isEncryptedOriginal(asset) && m_scope) {
        m_watchedPath.reset();
        m_smallPath.reset();
        ThumbnailDecodeInputs decode = m_decode;
        decode.assetWidth = asset.width;
        decode.assetHeight = asset.height;
        m_decodeSize = asset.isAnimated ? QSize() : thumbnailDecodeSize(decode);
        const QStringList sources = encryptedPreviewSources(RuntimeScope::of(*m_scope), asset.id, m_previewSize);
        publish(sources.isEmpty() ? (audio ? Mode::Audio : Mode::Fallback) : Mode::Picture, sources, 0);
        return;
    }
    const std::optional<QString> libraryPath =
        m_scope ? RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state() : std::optional<QString>();
    const bool knownLibrary = libraryPath && !libraryPath->isEmpty();
    ThumbnailSourceCandidates c;
    c.previewSize = m_previewSize;
    c.audioWithoutCover = !m_watchedPreview;
    if (!m_sourceOverride.isEmpty())
        c.sourceOverride = m_sourceOverride;
    // This path is computed from the library, the id and the size, not looked up; whether the file
    // exists is checked when the chain is ordered.
    if (knownLibrary)
        c.exactPreview = assetPreviewFilePath(*libraryPath, asset.id, m_previewSize);
    c.watchedPreview = m_watchedPreview ? m_watchedPreview->state() : std::nullopt;
    if (!audio && knownLibrary)
        c.smallPreview = existingAssetPreviewPath(libraryPath, asset.id, PreviewSize::small);
    c.storedThumbnail = m_storedThumbnail ? m_storedThumbnail->state() : std::nullopt;
    c.original = m_original ? m_original->state() : std::nullopt;
    // Remembered for sourceFailed(), which may delete a failed file only if it is one of these
    // two.
    m_watchedPath = c.watchedPreview;
    m_smallPath = c.smallPreview;
    // Animated pictures keep their own size: their frames are not resized on decode.
    ThumbnailDecodeInputs decode = m_decode;
    decode.assetWidth = asset.width;
    decode.assetHeight = asset.height;
    m_decodeSize = asset.isAnimated ? QSize() : thumbnailDecodeSize(decode);
    QStringList sources = orderThumbnailSources(c);
    publish(sources.isEmpty() ? (audio ? Mode::Audio : Mode::Fallback) : Mode::Picture, sources, 0);
}

// Shows the region's own rendered file when there is one, otherwise sets up a nested source object
// and the region geometry to cut it from the source asset. m_scope can be used unchecked because
// follow() sets the presentation only with a scope present.
void AssetThumbnailSources::rebuildDerived()
{
    const auto &state = m_presentation->state();
    if (state.isLoading()) {
        publish(Mode::DerivedLoading, {}, 0);
        return;
    }
    const DerivedAssetPresentation *p = state.hasValue() && state.value() ? &*state.value() : nullptr;
    // Everything the region needs must be there: a spatial kind, an available backing, a source
    // asset and a selection. Requiring a source that is not derived keeps the nested object from
    // nesting again.
    const bool usable = p && p->kind == DerivedAssetPresentation::Kind::spatial
                        && p->backing.availability == DerivedAssetAvailabilityState::available && p->sourceAsset
                        && p->spatialSelection && !p->sourceAsset->filePath.startsWith(kDerivedPrefix);
    if (!usable) {
        publish(Mode::DerivedHidden, {}, 0);
        return;
    }
    const std::optional<QString> libraryPath = RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state();
    if (const auto cached = regionRepresentationPath(libraryPath, p->backing); cached && QFile::exists(*cached)) {
        // Only the width is fixed, at 200, 500 or 1000 pixels for small, medium and large; the
        // height is passed as 0.
        const int width = m_previewSize == PreviewSize::large ? 1000 : m_previewSize == PreviewSize::medium ? 500 : 200;
        m_decodeSize = QSize(width, 0);
        // Cleared so that a region file that fails to load is not deleted as a broken preview.
        m_watchedPath.reset();
        m_smallPath.reset();
        publish(Mode::Picture, {*cached}, 0);
        return;
    }
    // Cut live from the source: its original first, then its large preview and smaller pictures.
    if (!m_regionSource) {
        m_regionSource = new AssetThumbnailSources(this);
        m_regionSource->setPreviewSizeName(QStringLiteral("large"));
        m_regionSource->setAllowOriginal(true);
    }
    m_regionSource->setCache(m_cache);
    m_regionSource->setScope(m_scope);
    // Set after the cache and the scope, so that the original provider read next belongs to this
    // source asset.
    m_regionSource->setAsset(*p->sourceAsset);
    // In the large order the original would come after the exact preview; passing its path as the
    // override moves it to the front. While the path is unknown, the empty string leaves the
    // normal order.
    if (m_regionSource->m_original)
        m_regionSource->setSourceOverride(m_regionSource->m_original->state().value_or(QString()));
    m_region->setAssetWidth(p->sourceAsset->width.value_or(0));
    m_region->setAssetHeight(p->sourceAsset->height.value_or(0));
    m_region->setGeometry(p->spatialSelection->geometry);
    publish(Mode::Region, {}, 0);
}

void AssetThumbnailSources::sourceFailed()
{
    // A report that arrives after the mode has changed, or with no current source, is ignored.
    if (m_mode != Mode::Picture || m_position >= m_sources.size())
        return;
    // Copied, because rebuild() below replaces the list it comes from.
    const QString failed = m_sources[m_position];
    const bool preview = failed == m_watchedPath || failed == m_smallPath;
    removeBrokenPreviewCacheFile(failed, m_watchedPath, m_smallPath);
    // The chain restarts only if the file is really gone. If deletion failed, rebuild() would
    // offer the same broken file again and the view would loop, so that case moves on to the next
    // source.
    if (preview && m_scope && m_asset && !QFile::exists(failed)) {
        // The preview's path is computed again: the file is missing now, so the engine is asked to
        // render it; the chain restarts from what exists.
        const std::optional<QString> libraryPath = RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state();
        // The failed path does not carry its size, so each size's path is computed and compared;
        // the match gives the version key to trigger, made of the asset id, a colon and the size
        // name.
        for (PreviewSize size : {PreviewSize::small, PreviewSize::medium, PreviewSize::large})
            if (libraryPath && assetPreviewFilePath(*libraryPath, m_asset->id, size) == failed) {
                GridScope::of(*m_scope).thumbnailVersionProvider()->trigger(m_asset->id + QLatin1Char(':') + ::previewSizeName(size));
                rebuild();
                return;
            }
    }
    if (m_position + 1 < m_sources.size()) {
        publish(Mode::Picture, m_sources, m_position + 1);
        return;
    }
    // A derived asset whose region file fails is hidden; it gets no file type tile.
    if (m_presentation) {
        publish(Mode::DerivedHidden, {}, 0);
        return;
    }
    publish(isAudioThumbnailExtension(extension()) ? Mode::Audio : Mode::Fallback, m_sources, 0);
}

AppScope *AssetThumbnailSources::scope() const { return m_scope; }
