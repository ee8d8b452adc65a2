// The window's three pieces of hover state (and the card in inline rename) shared by the grid's cards, the hover overlays, the
// drag code and the grid: the asset under the pointer, the asset whose full hover overlay is on
// screen, and the asset whose card reaction picker is open. An empty id means none.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppScope;

// One asset id or none. Setting the same id again does not notify.
class AssetIdState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's hover state")
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)

public:
    using QObject::QObject;
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    Q_INVOKABLE void clear() { setAssetId(QString()); }
    // Clears only while the id is still `owner`'s: an overlay that closes late leaves a newer
    // owner's id alone.
    Q_INVOKABLE void release(const QString &owner);

signals:
    void assetIdChanged();

private:
    QString m_assetId;
};

// The asset card under the pointer: a card publishes its id when its hover starts and clears it
// when the hover ends; the others end theirs when another id is published.
class AssetHover : public AssetIdState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's hover state")
public:
    using AssetIdState::AssetIdState;
};

// Window state, a child of the AppScope made on first use; kept for the window's life.
class AssetHoverScope : public QObject {
    Q_OBJECT

public:
    static AssetHoverScope &of(AppScope &scope);
    explicit AssetHoverScope(AppScope &scope);

    AssetHover *assetHoverProvider() const { return m_hover; }
    AssetIdState *activeHoverOverlayAssetIdProvider() const { return m_overlay; }
    AssetIdState *activeReactionPickerAssetIdProvider() const { return m_picker; }
    // The asset whose card shows the inline rename field: set by its name label and the asset
    // menu's rename, cleared by the card's commit.
    AssetIdState *assetRenameIdProvider() const { return m_rename; }

private:
    AssetHover *m_hover;
    AssetIdState *m_overlay;
    AssetIdState *m_picker;
    AssetIdState *m_rename;
};
