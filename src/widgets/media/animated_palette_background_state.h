// The sound's colour backdrop: the asset's palette (the grid's palette store) taken to four
// colours, and where each of the three blobs stands at a moment of the backdrop's turn. While
// the palette loads, fails or is empty there are no colours and nothing is drawn.
#pragma once

#include "core/utils/property_notifier.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

template<class T>
class AsyncProvider;

class AppScope;

Q_MOC_INCLUDE("core/providers/app_scope.h")

// Where one blob stands at a moment of the turn: x and y in alignment units, radius as a share
// of the shorter side, and its opacity.
class PaletteBlobPlace {
    Q_GADGET
    QML_VALUE_TYPE(paletteBlobPlace)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double opacity MEMBER opacity)

public:
    double x = 0;
    double y = 0;
    double radius = 0;
    double opacity = 0;
};

class AnimatedPaletteBackgroundState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // Four colours, or none.
    Q_PROPERTY(QList<QColor> colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(int periodMs READ periodMs CONSTANT)

public:
    explicit AnimatedPaletteBackgroundState(QObject *parent = nullptr);
    ~AnimatedPaletteBackgroundState() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    QList<QColor> colors() const { return m_colors; }
    int periodMs() const;

    // Blob `index` (0 to 2) at `turn` (0 to 1 through the period).
    Q_INVOKABLE PaletteBlobPlace blob(int index, double turn) const;

signals:
    void scopeChanged();
    void assetIdChanged();
    void colorsChanged();

private:
    void watch();
    void readColors();

    AppScope *m_scope = nullptr;
    QString m_assetId;
    std::shared_ptr<AsyncProvider<QList<QColor>>> m_palette;
    QMetaObject::Connection m_paletteConnection;
    QList<QColor> m_colors;
    PropertyNotifier m_notifier;
};
