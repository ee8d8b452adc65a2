// Runs one picture address through an image provider and waits (bounded) for its picture.
#pragma once

#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QQuickImageResponse>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

namespace quonta_test {

// Waits in a local event loop until the response finishes, so decoding may happen in the
// background. A null image means the response had no texture factory.
inline QImage requestPicture(DecodedImageCache &cache, const QUrl &url, QSize size)
{
    ThumbnailImageProvider provider(cache);
    // The provider takes the bare id, without the scheme and host that the QML engine strips.
    QQuickImageResponse *response = provider.requestImageResponse(url.toString().mid(QStringLiteral("image://thumbnail/").size()), size);
    QSignalSpy finished(response, &QQuickImageResponse::finished);
    if (!finished.wait(10000))
        qFatal("the provider never answered");
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    QImage image = factory ? factory->image() : QImage();
    delete response;
    return image;
}

} // namespace quonta_test
