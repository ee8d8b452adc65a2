// What the center panel shows, for QML: the content of the history's base entry (the grid, a
// tag group's tags or its assets), the detail view or graph drawn over it, whether the filter
// and control bars show, and whether a drag from outside is over the panel.
#pragma once

#include "features/home/logic/center_panel_view.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;

class CenterPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ContentKind content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString tagGroupId READ tagGroupId NOTIFY tagGroupIdChanged)
    Q_PROPERTY(CoverKind cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY coverAssetIdChanged)
    Q_PROPERTY(bool commandSurface READ commandSurface NOTIFY commandSurfaceChanged)
    // True while a drag from outside that carries files or web items is over the panel.
    // The detail view's backdrop: glass while the immersive background is on (or the preview
    // settings are not loaded), else the opaque surface.
    Q_PROPERTY(bool immersiveBackground READ immersiveBackground NOTIFY immersiveBackgroundChanged)
    Q_PROPERTY(bool externalDragActive READ externalDragActive WRITE setExternalDragActive NOTIFY externalDragActiveChanged)

public:
    enum ContentKind { Grid, TagRows, TagAssets };
    Q_ENUM(ContentKind)
    enum CoverKind { NoCover, DetailCover, GraphCover };
    Q_ENUM(CoverKind)

    // Made by QML: takes its window's scope once QML begins making it.
    explicit CenterPanelState(QObject *parent = nullptr);
    CenterPanelState(AppScope *scope, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    ContentKind content() const { return ContentKind(m_view.content); }
    const QString &tagGroupId() const { return m_view.tagGroupId; }
    CoverKind cover() const { return CoverKind(m_view.cover); }
    const QString &coverAssetId() const { return m_view.coverAssetId; }
    bool commandSurface() const { return m_view.commandSurface; }
    bool immersiveBackground() const { return m_immersive; }
    bool externalDragActive() const { return m_externalDrag; }
    void setExternalDragActive(bool active);

    // Whether a drag offering `formats` may be dropped here as an import.
    Q_INVOKABLE bool acceptsExternalDrag(const QStringList &formats) const;

signals:
    void contentChanged();
    void tagGroupIdChanged();
    void coverChanged();
    void coverAssetIdChanged();
    void commandSurfaceChanged();
    void immersiveBackgroundChanged();
    void externalDragActiveChanged();

private:
    void attach();
    void follow();
    void read();
    void readImmersive();

    QPointer<AppScope> m_scope;
    bool m_attached = false;
    QMetaObject::Connection m_controlConnection;
    CenterPanelView::View m_view;
    bool m_immersive = true;
    bool m_externalDrag = false;
};
