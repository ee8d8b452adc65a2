// The audio scrubber's waveform, drawn in the scene graph as one triangle mesh: the track, a
// rounded bar per waveform byte coloured up to the progress, and the play-position knob
// (waveform_geometry.h, in the viewer's rules, holds the geometry). It rebuilds only when the
// progress differs or the waveform is another array.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class WaveformPainter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray waveform READ waveform WRITE setWaveform NOTIFY waveformChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    // The play-position knob over the bars; off, the bars' colours alone show the position.
    Q_PROPERTY(bool knob READ knob WRITE setKnob NOTIFY knobChanged)

public:
    explicit WaveformPainter(QQuickItem *parent = nullptr);

    QByteArray waveform() const { return m_waveform; }
    void setWaveform(const QByteArray &waveform);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool knob() const { return m_knob; }
    void setKnob(bool knob);

signals:
    void waveformChanged();
    void progressChanged();
    void knobChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // The software renderer's picture of a frame.
    QImage softwareFrame(const struct WaveformGeometry &g);

    QByteArray m_waveform;
    double m_progress = 0;
    bool m_knob = true;
    QByteArray m_layerWaveform;
    QSize m_layerSize;
    QImage m_unplayedLayer;
    QImage m_playedLayer;
};
