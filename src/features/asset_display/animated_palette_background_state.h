// The sound's colour backdrop: the asset's palette (the grid's palette store) taken to four
// colours, and where each of the three blobs stands at a moment of the backdrop's turn. While
// the palette loads, fails or is empty there are no colours and nothing is drawn.
#pragma once

#include "features/asset_grid/rules/grid_shared_palette.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;

Q_MOC_INCLUDE("core/providers/app_scope.h")

class AnimatedPaletteBackgroundState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY sourceChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY sourceChanged)
    // Four colours, or none.
    Q_PROPERTY(QVariantList colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(int periodMs READ periodMs CONSTANT)

public:
    explicit AnimatedPaletteBackgroundState(QObject *parent = nullptr);
    ~AnimatedPaletteBackgroundState() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    QVariantList colors() const;
    int periodMs() const;

    // Blob `index` (0 to 2) at `turn` (0 to 1 through the period): x and y in alignment units,
    // radius as a share of the shorter side, opacity.
    Q_INVOKABLE QVariantMap blob(int index, double turn) const;

signals:
    void sourceChanged();
    void colorsChanged();

private:
    void watch();
    void publish();

    AppScope *m_scope = nullptr;
    QString m_assetId;
    std::shared_ptr<AssetPalettes::ColorsProvider> m_palette;
    QMetaObject::Connection m_paletteConnection;
    QList<QColor> m_colors;
};
