// One card of the 3D gallery as the gallery places it: a box of `hoverMargin` free space around
// the card's body, which holds the grid's own cell at its size before projection and is turned,
// scaled, faded and (through its face's layer) blurred as the card's scene entry says, eased
// towards facing the viewer by `lift` while hovered.
//
// Every frame of a scroll moves every card, so the look is worked out here in one pass and
// given straight to the body and its grey wash; the few values the QML reads (the layer's
// switch and size, the blur step) are only announced when they change.
#pragma once

#include "scatter3d_scene.h"

#include <QMatrix4x4>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class Scatter3DCardTransform : public QQuickTransform {
    Q_OBJECT

public:
    using QQuickTransform::QQuickTransform;
    void setMatrix(const QMatrix4x4 &matrix);
    void applyTo(QMatrix4x4 *matrix) const override { *matrix *= m_matrix; }

private:
    QMatrix4x4 m_matrix;
};

class Scatter3DPositionedCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The item that is turned and scaled, and the grey that lowers a sharp card's contrast.
    Q_PROPERTY(QQuickItem *body READ body WRITE setBody NOTIFY bodyChanged)
    Q_PROPERTY(QQuickItem *wash READ wash WRITE setWash NOTIFY washChanged)
    // The hover value (0 … 1), eased by the QML.
    Q_PROPERTY(double lift READ lift WRITE setLift NOTIFY liftChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY interactiveChanged)
    Q_PROPERTY(double hoverMargin READ hoverMargin NOTIFY placed)
    Q_PROPERTY(double contrast READ contrast NOTIFY contrastChanged)
    // The face's layer: on only for a visible blur (and never on the software renderer, which
    // has no shaders), at a texture size reduced with the blur; the shader's step per tap.
    Q_PROPERTY(bool layerEnabled READ layerEnabled NOTIFY layerEnabledChanged)
    Q_PROPERTY(QSize layerTextureSize READ layerTextureSize NOTIFY layerTextureSizeChanged)
    Q_PROPERTY(QSizeF blurStep READ blurStep NOTIFY blurStepChanged)

public:
    explicit Scatter3DPositionedCard(QQuickItem *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    QQuickItem *body() const { return m_body; }
    void setBody(QQuickItem *body);
    QQuickItem *wash() const { return m_wash; }
    void setWash(QQuickItem *wash);
    double lift() const { return m_lift; }
    void setLift(double lift);
    bool interactive() const { return m_entry.isInteractive; }
    double hoverMargin() const { return m_margin; }
    double contrast() const { return m_entry.contrast; }
    bool layerEnabled() const { return m_layerEnabled; }
    QSize layerTextureSize() const { return m_textureSize; }
    QSizeF blurStep() const { return m_blurStep; }

    // Shows the card for `entry`, its body laid out at `base` (its size before projection), in
    // a view whose visible top lies `viewportTop` below the view's own.
    void place(const Scatter3DSceneEntry &entry, QSizeF base, double viewportTop);
    // Back to the pool: hidden, taking no input, showing no asset.
    void release();

signals:
    void indexChanged();
    void assetIdChanged();
    void bodyChanged();
    void washChanged();
    void liftChanged();
    void interactiveChanged();
    void placed();
    void contrastChanged();
    void layerEnabledChanged();
    void layerTextureSizeChanged();
    void blurStepChanged();

private:
    void updateLook();

    int m_index = -1;
    QString m_assetId;
    QPointer<QQuickItem> m_body;
    QPointer<QQuickItem> m_wash;
    Scatter3DCardTransform *m_transform;
    Scatter3DSceneEntry m_entry;
    QSizeF m_base;
    double m_margin = 18;
    double m_lift = 0;
    bool m_layerEnabled = false;
    QSize m_textureSize{1, 1};
    QSizeF m_blurStep;
};
