// Makes an asset card draggable: a drag gesture on the card (its DragHandler calls `startDrag`)
// carries the card's asset, or the whole selection when the card is part of it, to the
// window's drop targets and to other applications. A card whose file is missing refuses.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <optional>

#include "draggable_asset_data.h"

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class DraggableAssetWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // While a drag of this card runs.
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit DraggableAssetWrapper(QQuickItem *parent = nullptr);

    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    AppScope *scope() const;
    void setScope(AppScope *scope);
    bool dragging() const { return m_dragging; }

    // Starts the drag after the current event (a drag runs its own event loop).
    Q_INVOKABLE void startDrag();

    // What the drag carries, without starting it; nothing when the card may not be dragged
    // (a missing file). Tests read it.
    struct Payload {
        DraggableAssetData data;
        std::optional<DragFile> file;
    };
    std::optional<Payload> payload() const;
    // The preview: the card as drawn, with the count on a red badge for more than one.
    static QImage preview(const QImage &card, int count);

signals:
    void assetIdChanged();
    void scopeChanged();
    void draggingChanged();

private:
    void runDrag();

    QString m_assetId;
    QPointer<AppScope> m_scope;
    bool m_dragging = false;
    bool m_pending = false;
};
