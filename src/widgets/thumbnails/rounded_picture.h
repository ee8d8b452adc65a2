// A picture that fills its box, cropped or stretched, with rounded corners: one geometry node
// over a texture this item owns, so a board or grid of hundreds of them needs no layer each.
//
// The picture comes from an image provider of the item's engine (an "image://" address, as an
// Image would ask for it, at `sourceSize`). The item keeps the decoded picture and makes its
// texture from it through its window; the texture lives in the item's node and goes with it:
// replaced when the picture changes, freed when the node is (the item leaving its window, the
// window's scene graph released), and made again from the kept picture when a node is needed
// again. Nothing it draws is ever read from a texture another item may free.
//
// The software renderer runs no shaders: there the picture is drawn with square corners.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QUrl>

class QQuickImageResponse;

class RoundedPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // The size the provider is asked to decode to, as an Image's `sourceSize`.
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Image.PreserveAspectCrop (the default) or Image.Stretch.
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool mipmap READ mipmap WRITE setMipmap NOTIFY mipmapChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    // The numbers of Image.Status, so views read either the same way.
    enum Status { Null, Ready, Loading, Error };
    Q_ENUM(Status)

    explicit RoundedPicture(QQuickItem *parent = nullptr);
    ~RoundedPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);
    bool mipmap() const { return m_mipmap; }
    void setMipmap(bool mipmap);
    Status status() const { return m_status; }

    // The decoded picture drawn (null until one is ready).
    QImage image() const { return m_image; }

signals:
    void sourceChanged();
    void sourceSizeChanged();
    void radiusChanged();
    void fillModeChanged();
    void mipmapChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void load();
    void dropResponse();
    void finish(QQuickImageResponse *response);
    void setStatus(Status status);
    void showImage(const QImage &image);

    QUrl m_source;
    QSize m_sourceSize;
    double m_radius = 0;
    int m_fillMode = 2; // Image.PreserveAspectCrop
    bool m_mipmap = false;
    Status m_status = Null;
    QImage m_image;
    // Raised with every picture, so the node knows when its texture is out of date.
    quint64 m_imageSerial = 0;
    QPointer<QQuickImageResponse> m_response;
};
