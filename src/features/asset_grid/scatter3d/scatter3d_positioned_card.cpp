#include "scatter3d_positioned_card.h"

#include "scatter3d_rules.h"
#include "scatter3d_view_rules.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace {

double lerp(double from, double to, double t) { return from + (to - from) * t; }

// The layer's texels per card pixel: a power of two at most 1, no finer than the card on screen
// and coarser as the blur grows (a kernel step stays about a texel, so the cost does not grow
// with sigma). Powers of two, so a scroll makes the layer again only when a card crosses a step.
double layerTextureScale(double screenScale, double screenSigma)
{
    const double steps = std::max(0.0, std::ceil(std::log2(1 / std::max(0.01, screenScale)) - 0.001));
    const double blurDivisor = screenSigma < 1.5 ? 1 : screenSigma < 3 ? 2 : screenSigma < 6 ? 4 : 8;
    return std::pow(2.0, -steps) / blurDivisor;
}

} // namespace

void Scatter3DCardTransform::setMatrix(const QMatrix4x4 &matrix)
{
    if (matrix == m_matrix)
        return;
    m_matrix = matrix;
    update();
}

Scatter3DPositionedCard::Scatter3DPositionedCard(QQuickItem *parent)
    : QQuickItem(parent), m_transform(new Scatter3DCardTransform(this))
{
}

void Scatter3DPositionedCard::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

void Scatter3DPositionedCard::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    emit assetIdChanged();
}

void Scatter3DPositionedCard::setBody(QQuickItem *body)
{
    if (body == m_body)
        return;
    m_body = body;
    if (body)
        m_transform->appendToItem(body);
    updateLook();
    emit bodyChanged();
}

void Scatter3DPositionedCard::setWash(QQuickItem *wash)
{
    if (wash == m_wash)
        return;
    m_wash = wash;
    updateLook();
    emit washChanged();
}

void Scatter3DPositionedCard::setLift(double lift)
{
    if (lift == m_lift)
        return;
    m_lift = lift;
    updateLook();
    emit liftChanged();
}

void Scatter3DPositionedCard::place(const Scatter3DSceneEntry &entry, QSizeF base, double viewportTop)
{
    const bool wasInteractive = m_entry.isInteractive;
    const double contrast = m_entry.contrast;
    m_entry = entry;
    m_base = base;
    m_margin = scatter3DHoverMargin(entry.width, entry.height, entry.blurSigma);
    setIndex(entry.index);
    setAssetId(entry.assetId);
    setPosition({entry.left - m_margin, viewportTop + entry.top - m_margin});
    setSize({entry.width + 2 * m_margin, entry.height + 2 * m_margin});
    setVisible(true);
    updateLook();
    if (contrast != entry.contrast)
        emit contrastChanged();
    if (wasInteractive != entry.isInteractive)
        emit interactiveChanged();
    emit placed();
}

void Scatter3DPositionedCard::release()
{
    const bool wasInteractive = m_entry.isInteractive;
    m_entry.isInteractive = false;
    setVisible(false);
    setIndex(-1);
    setAssetId(QString());
    if (wasInteractive)
        emit interactiveChanged();
}

void Scatter3DPositionedCard::updateLook()
{
    const double projection = m_base.width() > 0 ? m_entry.width / m_base.width() : 1.0;
    const double grow = lerp(1, 1.12, m_lift);
    const double sigma = lerp(m_entry.blurSigma, 0, m_lift) / std::max(0.01, projection); // in the body's own pixels
    QQuickWindow *shown = window();
    const double pixelRatio = shown ? shown->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    const QSGRendererInterface::GraphicsApi api = shown ? shown->rendererInterface()->graphicsApi() : QQuickWindow::graphicsApi();
    // A sharp card takes its contrast from the grey wash, which costs no render pass of its own.
    const bool layered = sigma * projection >= 0.5 && api != QSGRendererInterface::Software;
    const double screenScale = std::min(1.0, projection * grow * pixelRatio);
    const double textureScale = layerTextureScale(screenScale, sigma * screenScale);
    const QSize textureSize(std::max(1, int(std::ceil(m_base.width() * textureScale))),
                            std::max(1, int(std::ceil(m_base.height() * textureScale))));
    const QSizeF step(sigma / std::max(1.0, m_base.width()), sigma / std::max(1.0, m_base.height()));
    if (layered && step != m_blurStep) {
        m_blurStep = step;
        emit blurStepChanged();
    }
    if (layered != m_layerEnabled || (layered && textureSize != m_textureSize)) {
        const bool enabledBefore = m_layerEnabled;
        const QSize sizeBefore = m_textureSize;
        m_layerEnabled = layered;
        m_textureSize = textureSize;
        if (m_layerEnabled != enabledBefore)
            emit layerEnabledChanged();
        if (m_textureSize != sizeBefore)
            emit layerTextureSizeChanged();
    }

    if (m_body) {
        // Centred in the box, and scaled about its centre to the projected size.
        m_body->setPosition({m_margin + (m_entry.width - m_base.width()) / 2, m_margin + (m_entry.height - m_base.height()) / 2});
        m_body->setSize(m_base);
        m_body->setOpacity(m_entry.opacity);
        m_transform->setMatrix(scatter3DCardTransform(m_base, lerp(m_entry.tiltX, 0, m_lift), lerp(m_entry.tiltY, 0, m_lift), projection * grow));
    }
    if (m_wash) {
        // Lowering the contrast about middle grey is the same as laying grey over the card at
        // 1 − contrast (the slight raise of the nearest cards is left out).
        const double wash = layered ? 0 : std::max(0.0, 1 - m_entry.contrast);
        m_wash->setOpacity(wash);
        m_wash->setVisible(wash > 0.004);
    }
}
