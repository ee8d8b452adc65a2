/*
 * Loads a picture through an asynchronous image provider and draws it as one quad that carries its
 * own box size and radius. A new source or size runs load(), which clears the old picture and
 * sends a request; finish() takes the answer, and showImage() stores it and raises m_imageSerial.
 * updatePaintNode compares that serial with the node's to decide whether the texture must be made
 * again, while size, radius and fill mode only rewrite vertices. With the software renderer a
 * plain image node takes the quad's place.
 */
#include "widgets/thumbnails/rounded_picture.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// These match the numbers of Image.Stretch and Image.PreserveAspectCrop, so QML can pass either
// enum value to fillMode.
constexpr int kStretch = 0;
constexpr int kCrop = 2;

class RoundedPictureMaterial : public QSGMaterial {
public:
    // Set even for pictures without alpha: a material not marked as blending is drawn as opaque,
    // and partly transparent pixels would then replace what lies behind them.
    RoundedPictureMaterial() { setFlag(Blending); }
    // The address of the static is the identity of this material. The renderer compares only
    // materials of one type, which is what makes the cast in compare() valid.
    QSGMaterialType *type() const override
    {
        static QSGMaterialType kind;
        return &kind;
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial *other) const override
    {
        const auto *o = static_cast<const RoundedPictureMaterial *>(other);
        // Pictures in one atlas texture share its key, so they draw in one batch.
        const qint64 a = texture->comparisonKey(), b = o->texture->comparisonKey();
        if (a != b)
            return a < b ? -1 : 1;
        return int(texture->filtering()) - int(o->texture->filtering());
    }
    // The node's own texture, set before the node is first drawn.
    QSGTexture *texture = nullptr;
};

class RoundedPictureShader : public QSGMaterialShader {
public:
    RoundedPictureShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/Quonta/Widgets/thumbnails/shaders/rounded_picture.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/Quonta/Widgets/thumbnails/shaders/rounded_picture.frag.qsb"));
    }
    // Writes only what the renderer marks dirty, and returns whether the buffer changed. The
    // matrix takes 16 floats, 64 bytes, and the opacity follows at offset 64; the uniform block of
    // both shaders must keep this layout.
    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override
    {
        QByteArray *buffer = state.uniformData();
        bool changed = false;
        if (state.isMatrixDirty()) {
            std::memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, 4);
            changed = true;
        }
        return changed;
    }
    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture, QSGMaterial *material, QSGMaterial *) override
    {
        if (binding != 1)
            return;
        QSGTexture *t = static_cast<RoundedPictureMaterial *>(material)->texture;
        // Carries out the texture's pending upload before the draw that samples it.
        t->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = t;
    }
};

QSGMaterialShader *RoundedPictureMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new RoundedPictureShader;
}

// Nine floats for each corner, in the order vertexAttributes() declares them (2, 2, 2, 3); change
// both together, and the vertex shader's inputs too. Box and radius travel here rather than as
// uniforms, so pictures of different sizes can still share a batch.
struct Vertex {
    float x, y, u, v;
    float fromCentreX, fromCentreY;
    float halfWidth, halfHeight, radius;
};

// Static because QSGGeometry keeps a reference to the set, which must outlive every node.
const QSGGeometry::AttributeSet &vertexAttributes()
{
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 2, QSGGeometry::FloatType, QSGGeometry::TexCoordAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 2, QSGGeometry::FloatType, QSGGeometry::TexCoord1Attribute),
        QSGGeometry::Attribute::createWithAttributeType(3, 3, QSGGeometry::FloatType, QSGGeometry::TexCoord2Attribute)};
    static const QSGGeometry::AttributeSet set = {4, sizeof(Vertex), attributes};
    return set;
}

// The part of the picture the box shows, in the picture's pixels: all of it stretched, or the
// centred part that covers the box at the picture's proportions.
QRectF shownPart(QSize picture, QSizeF box, int fillMode)
{
    const QRectF whole(QPointF(0, 0), QSizeF(picture));
    // An empty box would make the scale 0 and the divisions below meaningless.
    if (fillMode != kCrop || box.isEmpty())
        return whole;
    // The larger ratio makes the picture cover the box. A 400 x 200 picture in a 100 x 100 box has
    // ratios 0.25 and 0.5; at 0.5 the box shows 200 x 200 pixels, starting at x 100.
    const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

// The texture of one picture, made through the window; it goes with whichever node holds it.
std::unique_ptr<QSGTexture> makeTexture(QQuickWindow *window, const QImage &image, bool mipmap, bool smooth)
{
    // A texture in a shared atlas cannot have mipmap levels of its own, so asking for mipmaps
    // gives up the atlas and the batching that comes with it.
    QQuickWindow::CreateTextureOptions options = mipmap ? QQuickWindow::TextureHasMipmaps : QQuickWindow::TextureCanUseAtlas;
    if (image.hasAlphaChannel())
        options |= QQuickWindow::TextureHasAlphaChannel;
    std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(image, options));
    if (texture) {
        texture->setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);
        texture->setMipmapFiltering(mipmap ? QSGTexture::Linear : QSGTexture::None);
    }
    return texture;
}

// Geometry and material are plain members, so the node does not set the flags that would make the
// scene graph delete them.
class PictureNode : public QSGGeometryNode {
public:
    PictureNode() : m_geometry(vertexAttributes(), 4, 6, QSGGeometry::UnsignedShortType)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        // Two triangles sharing the diagonal from corner 1 to corner 2. shape() writes the corners
        // as top left, top right, bottom left, bottom right.
        const quint16 corners[] = {0, 1, 2, 2, 1, 3};
        std::memcpy(m_geometry.indexDataAsUShort(), corners, sizeof(corners));
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }
    // Replaces the texture; the old one is no longer named by anything that draws.
    void setTexture(std::unique_ptr<QSGTexture> texture)
    {
        // The material gets the new pointer before the assignment below frees the old texture.
        m_material.texture = texture.get();
        m_texture = std::move(texture);
        markDirty(DirtyMaterial);
    }
    QSGTexture *texture() const { return m_texture.get(); }

    // Needs a texture already set, since its place in an atlas goes into the coordinates. For a
    // 400 pixel wide picture at atlas x 0.5, width 0.25, pixel 100 maps to 0.5 + 0.25 * 0.25 =
    // 0.5625.
    void shape(QSizeF box, double radius, QSize picture, int fillMode)
    {
        const QRectF part = shownPart(picture, box, fillMode);
        const QRectF sub = m_texture->normalizedTextureSubRect();
        const auto u = [&](double px) { return float(sub.x() + px / picture.width() * sub.width()); };
        const auto v = [&](double py) { return float(sub.y() + py / picture.height() * sub.height()); };
        const float hw = float(box.width() / 2), hh = float(box.height() / 2);
        // At most half the shorter side: a radius of 60 in a 100 x 40 box becomes 20.
        const float r = float(std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2));
        auto *out = static_cast<Vertex *>(m_geometry.vertexData());
        const bool right[] = {false, true, false, true}, bottom[] = {false, false, true, true};
        for (int i = 0; i < 4; ++i) {
            const float x = right[i] ? float(box.width()) : 0.f, y = bottom[i] ? float(box.height()) : 0.f;
            out[i] = Vertex{x, y, u(right[i] ? part.right() : part.left()), v(bottom[i] ? part.bottom() : part.top()),
                            x - hw, y - hh, hw, hh, r};
        }
        markDirty(DirtyGeometry);
    }

    quint64 serial = 0;

private:
    QSGGeometry m_geometry;
    RoundedPictureMaterial m_material;
    std::unique_ptr<QSGTexture> m_texture;
};

// Without shaders: the picture in an image node that owns its texture, corners square.
class SoftwarePictureNode : public QSGNode {
public:
    explicit SoftwarePictureNode(QQuickWindow *window) : image(window->createImageNode())
    {
        // The image node frees its texture when it is given another or is deleted, and as a child
        // it is deleted with this node.
        image->setOwnsTexture(true);
        appendChildNode(image);
    }
    QSGImageNode *image;
    quint64 serial = 0;
};

} // namespace

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // Smoothing is a property of QQuickItem with no setter here, so its signal has to ask for the
    // repaint.
    connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
}

RoundedPicture::~RoundedPicture()
{
    dropResponse();
}

void RoundedPicture::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void RoundedPicture::setSourceSize(const QSize &size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    emit sourceSizeChanged();
    load();
}

void RoundedPicture::setRadius(double radius)
{
    // Cleaned before the comparison: NaN never equals itself, so it would signal a change on every
    // call.
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedPicture::setFillMode(int mode)
{
    // Any mode but stretch becomes crop; 1, for instance, is stored as 2.
    mode = mode == kStretch ? kStretch : kCrop;
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void RoundedPicture::setMipmap(bool mipmap)
{
    if (mipmap == m_mipmap)
        return;
    m_mipmap = mipmap;
    emit mipmapChanged();
    // The texture is made again with or without its smaller levels.
    ++m_imageSerial;
    update();
}

// load() does nothing until now, so the properties set in QML lead to one request with their final
// values instead of one for each setter.
void RoundedPicture::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void RoundedPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move needs no new vertices, as they are relative to the item.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void RoundedPicture::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// A null image counts as a picture too: it raises the serial, and the next paint removes the node.
void RoundedPicture::showImage(const QImage &image)
{
    m_image = image;
    ++m_imageSerial;
    update();
}

void RoundedPicture::dropResponse()
{
    if (!m_response)
        return;
    // Disconnected before the cancel, so a finished signal raised by it does not reach this item.
    disconnect(m_response, nullptr, this, nullptr);
    m_response->cancel();
    m_response->deleteLater();
    m_response = nullptr;
}

void RoundedPicture::load()
{
    if (!isComponentComplete())
        return;
    dropResponse();
    // What was shown goes at once, as an Image's picture does when its source changes.
    showImage({});
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    // Only asynchronous providers are accepted; another scheme, an unknown host or a synchronous
    // provider ends in Error.
    auto *provider = engine && m_source.scheme() == QLatin1String("image")
                         ? dynamic_cast<QQuickAsyncImageProvider *>(engine->imageProvider(m_source.host()))
                         : nullptr;
    if (!provider) {
        qWarning("RoundedPicture: no picture provider for %s", qPrintable(m_source.toString()));
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    const QString id = m_source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    QQuickImageResponse *response = provider->requestImageResponse(id, m_sourceSize.isValid() ? m_sourceSize : QSize());
    m_response = response;
    connect(response, &QQuickImageResponse::finished, this, [this, response] { finish(response); });
}

void RoundedPicture::finish(QQuickImageResponse *response)
{
    // A call already queued when its response was dropped may still arrive. It belongs to an
    // earlier request and must not replace the current picture.
    if (response != m_response)
        return;
    // Cleared before any signal goes out, so a handler that starts a new load does not cancel this
    // finished response. deleteLater keeps it alive for the reads below.
    m_response = nullptr;
    response->deleteLater();
    QImage image;
    if (response->errorString().isEmpty()) {
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        if (factory)
            image = factory->image();
    }
    // An error text, a missing factory and an empty picture all end here; the item stays blank
    // because load() already cleared it.
    if (image.isNull()) {
        setStatus(Error);
        return;
    }
    // The picture comes before the status, so a handler that sees Ready can already read image().
    showImage(image);
    setStatus(Ready);
}

QSGNode *RoundedPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QSizeF box = size();
    if (m_image.isNull() || box.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    // The casts of the old node rely on the window keeping one kind of renderer while the node
    // lives.
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *node = static_cast<SoftwarePictureNode *>(old);
        if (!node)
            node = new SoftwarePictureNode(window());
        if (node->serial != m_imageSerial || !node->image->texture()) {
            // release() hands the texture to the image node, which owns it from here.
            node->image->setTexture(makeTexture(window(), m_image, false, smooth()).release());
            node->serial = m_imageSerial;
        }
        node->image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
        node->image->setRect(QRectF(QPointF(0, 0), box));
        node->image->setSourceRect(shownPart(m_image.size(), box, m_fillMode));
        return node;
    }
    auto *node = static_cast<PictureNode *>(old);
    if (!node)
        node = new PictureNode;
    // A new node starts at serial 0, and load() raises the item's serial before a picture can
    // arrive, so the first paint makes the texture.
    if (node->serial != m_imageSerial || !node->texture()) {
        auto texture = makeTexture(window(), m_image, m_mipmap, smooth());
        // Without a texture nothing can be shaped or drawn, so the node goes; a later paint starts
        // with a new one and tries again.
        if (!texture) {
            delete node;
            return nullptr;
        }
        node->setTexture(std::move(texture));
        node->serial = m_imageSerial;
    }
    const auto filtering = smooth() ? QSGTexture::Linear : QSGTexture::Nearest;
    // A change of smoothing only switches the filter and keeps the texture. The material is marked
    // dirty because compare() takes filtering into account.
    if (node->texture()->filtering() != filtering) {
        node->texture()->setFiltering(filtering);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    // Runs after the texture is settled, as a new one may lie elsewhere in an atlas.
    node->shape(box, m_radius, m_image.size(), m_fillMode);
    return node;
}
