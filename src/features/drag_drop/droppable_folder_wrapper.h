// A drop region around a sidebar row. The window's own asset drags are taken (`assetsDropped`);
// with `acceptsExternal`, files, links and web content from other applications too
// (`externalDropped`, in the form the window's imports read: { urls, text, html, formats }).
// Any other drag is offered no operation.
#pragma once

#include <QQuickItem>
#include <QVariantMap>

class QMimeData;

class DroppableFolderWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool acceptsExternal READ acceptsExternal WRITE setAcceptsExternal NOTIFY acceptsExternalChanged)
    Q_PROPERTY(bool dragOver READ dragOver NOTIFY dragOverChanged)

public:
    explicit DroppableFolderWrapper(QQuickItem *parent = nullptr);

    bool acceptsExternal() const { return m_acceptsExternal; }
    void setAcceptsExternal(bool accepts);
    bool dragOver() const { return m_dragOver; }

    // What a drop of `mime` does here; shared with the tests.
    enum class Route { refuse, ownAssets, external };
    static Route routeFor(const QMimeData &mime, bool acceptsExternal);
    // The drop as the window's imports read it.
    static QVariantMap externalDrop(const QMimeData &mime);

signals:
    void acceptsExternalChanged();
    void dragOverChanged();
    void assetsDropped(const QStringList &assetIds, const QString &sourceFolderId);
    void externalDropped(const QVariantMap &drop);
    // Reading the dragged assets failed.
    void dropFailed(const QString &error);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool answer(QDragMoveEvent *event) const;
    void setDragOver(bool over);
    bool m_acceptsExternal = true;
    bool m_dragOver = false;
};
