// A custom icon file drawn into its square: SVG or raster, scaled to fit without cropping,
// optionally tinted in "source in" mode (the colour where the file has pixels, nothing where it
// is transparent), animated formats playing. Painted on the CPU, so the tint shows with every
// scene graph backend, the software one included.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QMovie;

class IconFileImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
    // Read as SVG whatever the content sniffing says; otherwise the format is found from the content.
    Q_PROPERTY(bool svg READ svg WRITE setSvg NOTIFY svgChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // The tint applies only while `tinted` is true.
    Q_PROPERTY(bool tinted READ tinted WRITE setTinted NOTIFY tintChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // False while the file cannot be decoded: nothing is drawn then.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit IconFileImage(QQuickItem *parent = nullptr);
    ~IconFileImage() override;

    // The file decoded to fit inside `box` (device pixels), keeping its aspect ratio; a null
    // image when it cannot be read.
    static QImage decodeToFit(const QString &file, const QSize &box, bool svg = false);
    // Every pixel takes `color`, keeping the source's coverage ("source in").
    static QImage tinted(const QImage &image, const QColor &color);

    QString file() const { return m_file; }
    void setFile(const QString &file);
    bool svg() const { return m_svg; }
    void setSvg(bool svg);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool tinted() const { return m_tinted; }
    void setTinted(bool tinted);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    bool ready() const { return m_ready; }

    void paint(QPainter *painter) override;

signals:
    void fileChanged();
    void svgChanged();
    void animatedChanged();
    void playingChanged();
    void tintChanged();
    void readyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QSize box() const;
    void reload();  // the file or its kind changed
    void decode();  // a new size or frame
    void retint();
    void setReady(bool ready);

    QString m_file;
    bool m_svg = false;
    bool m_animated = false;
    bool m_playing = true;
    bool m_tinted = false;
    QColor m_tint;
    bool m_ready = false;
    std::unique_ptr<QMovie> m_movie;
    QImage m_source; // decoded and fitted to the item's device pixels
    QImage m_frame;  // what paint() draws: m_source, tinted when asked
};
