// WebP files written at test time with libwebp's own encoder: animations of flat-coloured
// frames (one colour per frame, so a cell's centre tells which frame it holds) and stills.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <functional>
#include <stdexcept>

#include <webp/encode.h>
#include <webp/mux.h>

namespace webp_fixtures {

inline QColor frameColor(int k)
{
    return QColor::fromHsv((k * 47) % 360, 255, 255);
}

inline QImage flatFrame(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

// An animation of `delays.size()` frames of width × height; `paint` fills frame k.
// `quality` below 0 encodes losslessly.
inline QByteArray encodeAnimation(int width, int height, const QList<int> &delaysMs,
                                  const std::function<void(int k, QImage &frame)> &paint, int quality = -1)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder *encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = quality < 0 ? 1 : 0;
    config.quality = quality < 0 ? 0 : float(quality);
    config.method = 0;
    QImage image(width, height, QImage::Format_RGBA8888);
    int timestamp = 0;
    for (int k = 0; k < delaysMs.size(); ++k) {
        paint(k, image);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = width;
        picture.height = height;
        picture.use_argb = 1;
        WebPPictureImportRGBA(&picture, image.constBits(), int(image.bytesPerLine()));
        const bool added = WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!added)
            throw std::runtime_error("frame not encoded");
        timestamp += delaysMs[k];
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    QByteArray out(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

// Frame k filled with frameColor(k).
inline QByteArray animatedWebp(int width, int height, const QList<int> &delaysMs, bool lossless = true)
{
    return encodeAnimation(width, height, delaysMs, [](int k, QImage &frame) { frame.fill(frameColor(k)); }, lossless ? -1 : 50);
}

// A simple still WebP: no VP8X chunk, one lossless frame.
inline QByteArray stillWebp(int width, int height, const QColor &color)
{
    const QImage image = flatFrame(width, height, color);
    uint8_t *output = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(image.constBits(), width, height, int(image.bytesPerLine()), &output);
    QByteArray out(reinterpret_cast<const char *>(output), qsizetype(size));
    WebPFree(output);
    return out;
}

} // namespace webp_fixtures
