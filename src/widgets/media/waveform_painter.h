// The audio scrubber's waveform, drawn in the scene graph as one triangle mesh: the track, a
// rounded bar per waveform byte coloured up to the progress, and the play-position knob
// (waveform_geometry.h holds the geometry). It rebuilds only when the progress differs or the
// waveform is another array.
#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class WaveformPainter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray waveform READ waveform WRITE setWaveform NOTIFY waveformChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit WaveformPainter(QQuickItem *parent = nullptr);

    QByteArray waveform() const { return m_waveform; }
    void setWaveform(const QByteArray &waveform);
    double progress() const { return m_progress; }
    void setProgress(double progress);

signals:
    void waveformChanged();
    void progressChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QByteArray m_waveform;
    double m_progress = 0;
};
