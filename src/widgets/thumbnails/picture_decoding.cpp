#include "widgets/thumbnails/picture_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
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

bool isAvif(const QByteArray &head)
{
    // ISO base media file: "ftyp" at offset 4, then the brand.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis");
}

QImage decodeAvif(const QByteArray &data, QSize requested)
{
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), &avifDecoderDestroy);
    if (!decoder)
        return {};
    decoder->maxThreads = 1;
    if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())) != AVIF_RESULT_OK
        || avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoder->image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    QImage image(int(rgb.width), int(rgb.height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avifImageYUVToRGB(decoder->image, &rgb) != AVIF_RESULT_OK)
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
