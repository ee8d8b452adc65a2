/*
 * Turns picture files or bytes into a QImage, scaled down towards the size asked for. The first 12
 * bytes choose the way: libavif, libheif, or QImageReader for everything else. The two codec
 * libraries are resolved at run time into tables of function pointers, and a failure at any step
 * gives a null image. Each way takes its final size from decodeSizeFor().
 */
#include "widgets/thumbnails/picture_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLibrary>
#include <QLoggingCategory>
#include <avif/avif.h>
#include <libheif/heif.h>
#include <cmath>
#include <memory>

namespace picture_decoding {

// Scales by the larger of the two factors, so the result covers the requested box and keeps its
// proportions; it is never enlarged. A 4000x3000 picture asked for at 400x400 has factors 0.1 and
// 0.133 and becomes 533x400. With only width 400 given it becomes 400x300, and with neither side
// given it keeps its own size.
QSize decodeSizeFor(QSize own, QSize requested)
{
    // Also keeps the divisions below from dividing by zero.
    if (own.width() <= 0 || own.height() <= 0)
        return own;
    const int w = requested.width() > 0 ? requested.width() : 0;
    const int h = requested.height() > 0 ? requested.height() : 0;
    double factor = 1.0;
    if (w > 0 && h > 0)
        factor = std::max(double(w) / own.width(), double(h) / own.height());
    else if (w > 0)
        factor = double(w) / own.width();
    else if (h > 0)
        factor = double(h) / own.height();
    if (factor >= 1.0)
        return own;
    // A very flat picture must not round to nothing: 10000x2 at width 100 gives a height of 0.02,
    // which is raised to 1.
    return QSize(std::max(1, int(std::lround(own.width() * factor))), std::max(1, int(std::lround(own.height() * factor))));
}

namespace {

Q_LOGGING_CATEGORY(lcAvif, "quonta.thumbnails.avif")

// libavif and the codecs it links (some twenty libraries) are loaded by soname the first time an
// AVIF picture is decoded, never linked: linked, they were all mapped and bound before the
// window's first frame, for pictures most libraries never hold.
struct AvifCalls {
    // decltype takes only the type from the header's declaration and never uses the function, so
    // these fields create no link dependency.
    decltype(&avifDecoderCreate) decoderCreate = nullptr;
    decltype(&avifDecoderDestroy) decoderDestroy = nullptr;
    decltype(&avifDecoderSetIOMemory) decoderSetIOMemory = nullptr;
    decltype(&avifDecoderParse) decoderParse = nullptr;
    decltype(&avifDecoderNextImage) decoderNextImage = nullptr;
    decltype(&avifRGBImageSetDefaults) rgbImageSetDefaults = nullptr;
    decltype(&avifImageYUVToRGB) imageYUVToRGB = nullptr;
};

// The callers chain these with &&, so resolving stops at the first missing name and the library's
// error string still describes that one.
template<class F>
bool resolveInto(QLibrary &lib, F &into, const char *name)
{
    into = reinterpret_cast<F>(lib.resolve(name));
    return into != nullptr;
}

// A codec library's calls, loaded by soname on first use and kept loaded; null (with one warning
// in `category`) when the library or one of its calls is missing, and `kind` pictures then do
// not decode.
template<class Calls, class Resolve>
std::unique_ptr<Calls> loadCalls(const char *soname, int version, QLibrary::LoadHints hints, const QLoggingCategory &category,
                                 const char *kind, Resolve resolveAll)
{
    // Destroying a QLibrary does not unload the library, so the resolved pointers outlive this
    // local object.
    QLibrary lib(QString::fromLatin1(soname), version);
    // The hints have to be set before load() to take effect.
    lib.setLoadHints(hints);
    const QString name = QStringLiteral("lib") + QString::fromLatin1(soname);
    if (!lib.load()) {
        qCWarning(category).noquote() << kind << "pictures cannot be shown:" << name << "could not be loaded:" << lib.errorString();
        return nullptr;
    }
    auto calls = std::make_unique<Calls>();
    if (!resolveAll(lib, *calls)) {
        qCWarning(category).noquote() << kind << "pictures cannot be shown: this" << name << "lacks" << lib.errorString();
        return nullptr;
    }
    return calls;
}

// A decoded picture at the size asked for.
QImage atRequestedSize(const QImage &image, QSize requested)
{
    // The size already carries the proportions, apart from rounding, so the scaling below can
    // ignore them and hit it exactly.
    const QSize size = decodeSizeFor(image.size(), requested);
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

const AvifCalls *avifCalls()
{
    // Initialised once even when several decoding threads arrive together. A failed load is kept
    // as null too, so it is neither tried nor warned about again.
    static const std::unique_ptr<AvifCalls> calls = loadCalls<AvifCalls>(
        "avif", QUONTA_AVIF_SO_VERSION, QLibrary::PreventUnloadHint, lcAvif(), "AVIF", [](QLibrary &lib, AvifCalls &c) {
            return resolveInto(lib, c.decoderCreate, "avifDecoderCreate") && resolveInto(lib, c.decoderDestroy, "avifDecoderDestroy")
                   && resolveInto(lib, c.decoderSetIOMemory, "avifDecoderSetIOMemory")
                   && resolveInto(lib, c.decoderParse, "avifDecoderParse")
                   && resolveInto(lib, c.decoderNextImage, "avifDecoderNextImage")
                   && resolveInto(lib, c.rgbImageSetDefaults, "avifRGBImageSetDefaults")
                   && resolveInto(lib, c.imageYUVToRGB, "avifImageYUVToRGB");
        });
    return calls.get();
}

bool isAvif(const QByteArray &head)
{
    // ISO base media file: "ftyp" at offset 4, then the brand.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis");
}

QImage decodeAvif(const QByteArray &data, QSize requested)
{
    const AvifCalls *avif = avifCalls();
    if (!avif)
        return {};
    // The deleter comes from the loaded table; the name inside decltype gives only its type.
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avif->decoderCreate(), avif->decoderDestroy);
    if (!decoder)
        return {};
    decoder->maxThreads = 1;
    // The order is fixed: input, then headers, then a frame. libavif reads the bytes in place, so
    // `data` must outlive the decoder. Only the first frame is taken, so an animated picture shows
    // as a still.
    if (avif->decoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())) != AVIF_RESULT_OK
        || avif->decoderParse(decoder.get()) != AVIF_RESULT_OK || avif->decoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    avifRGBImage rgb;
    // Fills in the dimensions from the decoded frame and sets default format and depth, so the two
    // overrides must come after it.
    avif->rgbImageSetDefaults(&rgb, decoder->image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    QImage image(int(rgb.width), int(rgb.height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // libavif writes straight into the QImage's own memory, so format, depth and row length must
    // match Format_RGBA8888.
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avif->imageYUVToRGB(decoder->image, &rgb) != AVIF_RESULT_OK)
        return {};
    return atRequestedSize(image, requested);
}

Q_LOGGING_CATEGORY(lcHeif, "quonta.thumbnails.heif")

// HEIC and HEIF pictures go through libheif, loaded by soname on the first one like libavif
// (its HEVC decoder and their dependencies stay out of the start-up).
struct HeifCalls {
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryImageHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
};

const HeifCalls *heifCalls()
{
    // As with libavif, the result of the first attempt is kept, a failure included.
    static const std::unique_ptr<HeifCalls> calls = loadCalls<HeifCalls>(
        "heif", QUONTA_HEIF_SO_VERSION, QLibrary::ResolveAllSymbolsHint, lcHeif(), "HEIC", [](QLibrary &lib, HeifCalls &c) {
            return resolveInto(lib, c.contextAlloc, "heif_context_alloc") && resolveInto(lib, c.contextFree, "heif_context_free")
                   && resolveInto(lib, c.readFromMemory, "heif_context_read_from_memory_without_copy")
                   && resolveInto(lib, c.primaryImageHandle, "heif_context_get_primary_image_handle")
                   && resolveInto(lib, c.handleRelease, "heif_image_handle_release")
                   && resolveInto(lib, c.decodeImage, "heif_decode_image") && resolveInto(lib, c.imageRelease, "heif_image_release")
                   && resolveInto(lib, c.planeReadonly, "heif_image_get_plane_readonly")
                   && resolveInto(lib, c.imageWidth, "heif_image_get_width")
                   && resolveInto(lib, c.imageHeight, "heif_image_get_height");
        });
    return calls.get();
}

// Shares no brand with isAvif(), so the order in which the two are asked does not matter.
bool isHeif(const QByteArray &head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    return brands.contains(head.mid(8, 4));
}

QImage decodeHeif(const QByteArray &data, QSize requested)
{
    const HeifCalls *heif = heifCalls();
    if (!heif)
        return {};
    // The bytes are not copied, so `data` must stay alive as long as the context. Context, handle
    // and image are declared in this order so that they are released in reverse.
    std::unique_ptr<heif_context, decltype(heif->contextFree)> context(heif->contextAlloc(), heif->contextFree);
    if (!context || heif->readFromMemory(context.get(), data.constData(), size_t(data.size()), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif->primaryImageHandle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle)
        return {};
    std::unique_ptr<heif_image_handle, decltype(heif->handleRelease)> handle(rawHandle, heif->handleRelease);
    heif_image *rawImage = nullptr;
    // Interleaved RGBA is the layout Format_RGBA8888 expects, so the plane can be wrapped below
    // without converting it.
    if (heif->decodeImage(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code != heif_error_Ok
        || !rawImage)
        return {};
    std::unique_ptr<heif_image, decltype(heif->imageRelease)> decoded(rawImage, heif->imageRelease);
    // Rows may be padded: 101 pixels need 404 bytes, but a row might take 416. The stride is
    // therefore passed on to QImage instead of being worked out from the width.
    int stride = 0;
    const uint8_t *pixels = heif->planeReadonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif->imageWidth(decoded.get(), heif_channel_interleaved);
    const int height = heif->imageHeight(decoded.get(), heif_channel_interleaved);
    if (!pixels || width < 1 || height < 1)
        return {};
    // A copy: the plane belongs to the decoded image, released on return.
    return atRequestedSize(QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy(), requested);
}

QImage decodeWithReader(QImageReader &reader, QSize requested)
{
    reader.setAutoTransform(true);
    const QSize own = reader.size();
    // The reader's size is before the orientation is applied; a turned picture swaps its sides.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (own.isValid()) {
        // Scaling happens before the turn, so the request is swapped to match. A picture stored as
        // 4000x3000 and shown upright, asked for at width 600, becomes a request for height 600:
        // it is read at 800x600 and turned to 600x800. The flag tested is also part of the 270
        // degree turn.
        const QSize wanted = turned ? requested.transposed() : requested;
        const QSize size = decodeSizeFor(own, wanted);
        // Set before read(), which lets formats such as JPEG decode fewer pixels instead of
        // shrinking a full picture afterwards.
        if (size != own)
            reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (image.isNull() || own.isValid())
        return image;
    // A reader that cannot tell the size beforehand decodes at full size; scale down after.
    return atRequestedSize(image, requested);
}

} // namespace

QImage decodeFile(const QString &path, QSize requested)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // peek() leaves the position at the start, so whichever decoder follows sees the whole file.
    const QByteArray head = file.peek(12);
    if (isAvif(head))
        return decodeAvif(file.readAll(), requested);
    if (isHeif(head))
        return decodeHeif(file.readAll(), requested);
    QImageReader reader(&file);
    return decodeWithReader(reader, requested);
}

QImage decodeData(const QByteArray &data, QSize requested)
{
    // left() returns fewer bytes for short data, and both tests then answer false, which leaves it
    // to QImageReader.
    if (isAvif(data.left(12)))
        return decodeAvif(data, requested);
    if (isHeif(data.left(12)))
        return decodeHeif(data, requested);
    QBuffer buffer;
    // The data goes in before open(), as an open QBuffer does not accept new data this way.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWithReader(reader, requested);
}

} // namespace picture_decoding
