// An SVG drawing for the detail viewer, redrawn at `renderScale` times its size once a zoom
// settles, so it stays sharp. Drawings that paint in the current colour come out white at 70 %
// over the dark viewer. `source` is a file path or, for an encrypted original, its loopback
// address (read into memory, never from disk).
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

class SvgDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QSizeF naturalSize READ naturalSize NOTIFY naturalSizeChanged)

public:
    explicit SvgDrawing(QQuickItem *parent = nullptr);
    ~SvgDrawing() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    double renderScale() const { return m_renderScale; }
    void setRenderScale(double scale);
    bool ready() const { return m_ready; }
    QSizeF naturalSize() const;

    void paint(QPainter *painter) override;

    // The SVG text with the current colour made white at 70 %.
    static QByteArray withLightCurrentColor(const QByteArray &svg);

signals:
    void sourceChanged();
    void renderScaleChanged();
    void readyChanged();
    void naturalSizeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    void setData(const QByteArray &data);
    void updateTextureSize();

    QString m_source;
    double m_renderScale = 1.0;
    bool m_ready = false;
    QSvgRenderer m_renderer;
    QPointer<QNetworkReply> m_reply;
};
