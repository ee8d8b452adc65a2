#include "widgets/thumbnails/picture_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLibrary>
#include <QLoggingCategory>
#include <avif/avif.h>
#include <cmath>
#include <memory>

namespace picture_decoding {

QSize decodeSizeFor(QSize own, QSize requested)
{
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
    return QSize(std::max(1, int(std::lround(own.width() * factor))), std::max(1, int(std::lround(own.height() * factor))));
}

namespace {

Q_LOGGING_CATEGORY(lcAvif, "quonta.thumbnails.avif")

// libavif and the codecs it links (some twenty libraries) are loaded by soname the first time an
// AVIF picture is decoded, never linked: linked, they were all mapped and bound before the
// window's first frame, for pictures most libraries never hold.
struct AvifCalls {
    decltype(&avifDecoderCreate) decoderCreate = nullptr;
    decltype(&avifDecoderDestroy) decoderDestroy = nullptr;
    decltype(&avifDecoderSetIOMemory) decoderSetIOMemory = nullptr;
    decltype(&avifDecoderParse) decoderParse = nullptr;
    decltype(&avifDecoderNextImage) decoderNextImage = nullptr;
    decltype(&avifRGBImageSetDefaults) rgbImageSetDefaults = nullptr;
    decltype(&avifImageYUVToRGB) imageYUVToRGB = nullptr;
};

template<class F>
bool resolveInto(QLibrary &lib, F &into, const char *name)
{
    into = reinterpret_cast<F>(lib.resolve(name));
    return into != nullptr;
}

// Null when libavif cannot be loaded; AVIF pictures then do not decode.
const AvifCalls *avifCalls()
{
    static const std::unique_ptr<AvifCalls> calls = []() -> std::unique_ptr<AvifCalls> {
        QLibrary lib(QStringLiteral("avif"), QUONTA_AVIF_SO_VERSION);
        lib.setLoadHints(QLibrary::PreventUnloadHint);
        if (!lib.load()) {
            qCWarning(lcAvif).noquote() << "AVIF pictures cannot be shown: libavif could not be loaded:" << lib.errorString();
            return nullptr;
        }
        auto c = std::make_unique<AvifCalls>();
        const bool all = resolveInto(lib, c->decoderCreate, "avifDecoderCreate") && resolveInto(lib, c->decoderDestroy, "avifDecoderDestroy")
                         && resolveInto(lib, c->decoderSetIOMemory, "avifDecoderSetIOMemory")
                         && resolveInto(lib, c->decoderParse, "avifDecoderParse")
                         && resolveInto(lib, c->decoderNextImage, "avifDecoderNextImage")
                         && resolveInto(lib, c->rgbImageSetDefaults, "avifRGBImageSetDefaults")
                         && resolveInto(lib, c->imageYUVToRGB, "avifImageYUVToRGB");
        if (!all) {
            qCWarning(lcAvif).noquote() << "AVIF pictures cannot be shown: this libavif lacks" << lib.errorString();
            return nullptr;
        }
        return c;
    }();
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
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avif->decoderCreate(), avif->decoderDestroy);
    if (!decoder)
        return {};
    decoder->maxThreads = 1;
    if (avif->decoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())) != AVIF_RESULT_OK
        || avif->decoderParse(decoder.get()) != AVIF_RESULT_OK || avif->decoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    avifRGBImage rgb;
    avif->rgbImageSetDefaults(&rgb, decoder->image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    QImage image(int(rgb.width), int(rgb.height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avif->imageYUVToRGB(decoder->image, &rgb) != AVIF_RESULT_OK)
        return {};
    const QSize size = decodeSizeFor(image.size(), requested);
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage decodeWithReader(QImageReader &reader, QSize requested)
{
    reader.setAutoTransform(true);
    const QSize own = reader.size();
    // The reader's size is before the orientation is applied; a turned picture swaps its sides.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (own.isValid()) {
        const QSize wanted = turned ? requested.transposed() : requested;
        const QSize size = decodeSizeFor(own, wanted);
        if (size != own)
            reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (image.isNull() || own.isValid())
        return image;
    // A reader that cannot tell the size beforehand decodes at full size; scale down after.
    const QSize size = decodeSizeFor(image.size(), requested);
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage decodeFile(const QString &path, QSize requested)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (isAvif(file.peek(12)))
        return decodeAvif(file.readAll(), requested);
    QImageReader reader(&file);
    return decodeWithReader(reader, requested);
}

QImage decodeData(const QByteArray &data, QSize requested)
{
    if (isAvif(data.left(12)))
        return decodeAvif(data, requested);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWithReader(reader, requested);
}

} // namespace picture_decoding
