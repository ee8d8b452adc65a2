// A drop region around a grid card: the window's own asset drags that carry any asset but the
// card's are offered the copy operation, and dropping them asks to link them to the card
// (`assetsDropped`, with the dragged ids less the card's, first occurrences in order, and the
// drop's place in the window). Drags from outside are offered nothing here. While `linking`
// (its link choice runs) it takes no drop.
#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QStringList>

class QMimeData;

class DroppableAssetRelationshipWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(bool linking READ linking WRITE setLinking NOTIFY linkingChanged)
    Q_PROPERTY(bool dragOver READ dragOver NOTIFY dragOverChanged)

public:
    explicit DroppableAssetRelationshipWrapper(QQuickItem *parent = nullptr);

    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    bool linking() const { return m_linking; }
    void setLinking(bool linking);
    bool dragOver() const { return m_dragOver; }

    // The dragged ids of one of our drags without `assetId`, each once; empty for any other drag.
    static QStringList othersOf(const QMimeData &mime, const QString &assetId);

signals:
    void assetIdChanged();
    void linkingChanged();
    void dragOverChanged();
    void assetsDropped(const QStringList &assetIds, QPointF windowPosition);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool answer(QDragMoveEvent *event) const;
    void setDragOver(bool over);
    QString m_assetId;
    bool m_linking = false;
    bool m_dragOver = false;
};
