#include "svg_drawing.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace {
// No texture side beyond this, whatever the zoom.
constexpr int kMaxTextureSide = 8192;
} // namespace

SvgDrawing::SvgDrawing(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

SvgDrawing::~SvgDrawing()
{
    if (m_reply)
        m_reply->abort();
}

void SvgDrawing::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void SvgDrawing::setRenderScale(double scale)
{
    scale = std::max(0.1, scale);
    if (qFuzzyCompare(scale, m_renderScale))
        return;
    m_renderScale = scale;
    emit renderScaleChanged();
    updateTextureSize();
    update();
}

QSizeF SvgDrawing::naturalSize() const
{
    return m_ready ? QSizeF(m_renderer.defaultSize()) : QSizeF();
}

QByteArray SvgDrawing::withLightCurrentColor(const QByteArray &svg)
{
    QByteArray out = svg;
    out.replace("currentColor", "#ffffff");
    // The opacity goes on the root element, so what the current colour painted stays 70 % white.
    static const QRegularExpression root(QStringLiteral("<svg\\b"));
    QString text = QString::fromUtf8(out);
    if (svg.contains("currentColor")) {
        const auto match = root.match(text);
        if (match.hasMatch())
            text.insert(match.capturedEnd(), QStringLiteral(" opacity=\"0.7\""));
    }
    return text.toUtf8();
}

void SvgDrawing::load()
{
    if (m_reply) {
        m_reply->abort();
        m_reply = nullptr;
    }
    setData({});
    if (m_source.isEmpty())
        return;
    const QUrl url(m_source);
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        QQmlEngine *engine = qmlEngine(this);
        QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
        if (!network)
            return;
        QNetworkRequest request(url);
        request.setTransferTimeout(30000);
        m_reply = network->get(request);
        connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply] {
            if (!reply)
                return;
            reply->deleteLater();
            if (reply != m_reply)
                return;
            m_reply = nullptr;
            if (reply->error() == QNetworkReply::NoError)
                setData(reply->readAll());
        });
        return;
    }
    QFile file(m_source);
    if (file.open(QIODevice::ReadOnly))
        setData(file.readAll());
}

void SvgDrawing::setData(const QByteArray &data)
{
    const QSizeF sizeBefore = naturalSize();
    const bool ok = !data.isEmpty() && m_renderer.load(withLightCurrentColor(data));
    if (ok != m_ready) {
        m_ready = ok;
        emit readyChanged();
    }
    if (naturalSize() != sizeBefore)
        emit naturalSizeChanged();
    updateTextureSize();
    update();
}

void SvgDrawing::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    updateTextureSize();
}

void SvgDrawing::updateTextureSize()
{
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    double w = width() * m_renderScale * dpr, h = height() * m_renderScale * dpr;
    const double longest = std::max(w, h);
    if (longest > kMaxTextureSide) {
        w *= kMaxTextureSide / longest;
        h *= kMaxTextureSide / longest;
    }
    setTextureSize(QSize(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h)))));
}

void SvgDrawing::paint(QPainter *painter)
{
    if (!m_ready)
        return;
    QSizeF natural = m_renderer.defaultSize();
    if (natural.isEmpty())
        natural = size();
    QSizeF fitted = natural.scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    m_renderer.render(painter, target);
}
