// The regions tool over one detail view: whether it runs on the shown image, the image's region
// editor, and the steps that ask about a draft first (a mode change, closing the tool) or confirm
// (deleting a region). While it exists it holds the navigation guard, so Back closes the tool
// before it navigates and no navigation loses a draft.
#pragma once

#include "features/semantic_media/spatial/region_editor_controller.h"
#include "widgets/asset_view_state.h"

#include <QMatrix4x4>
#include <QObject>
#include <QRectF>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppScope;
class DialogHost;
class QQuickItem;
class RegionNavigationGuard;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

// "Delete region?" through `dialogs`, then the region (`region`, else the selection's only one)
// deleted by `editor`; a failed delete toasts in `view`'s window.
enum class RegionDeleteOutcome { Kept, Deleted, Failed };
QCoro::Task<RegionDeleteOutcome> confirmAndDeleteRegion(QPointer<DialogHost> dialogs, QPointer<QObject> view, QPointer<RegionEditorController> editor,
                                         SpatialSelection selection, std::optional<Asset> region);

// One of a tool's actions on its bar: shown dimmed, never pressed (no tool but the regions tool
// acts yet); its tooltip says why.
struct MediaToolHudChip {
    Q_GADGET
    QML_VALUE_TYPE(mediaToolHudChip)
    Q_PROPERTY(QString commandId MEMBER commandId)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString reason MEMBER reason)

public:
    QString commandId;
    QString label;
    // A Material icon's name.
    QString icon;
    QString reason;
    bool operator==(const MediaToolHudChip &) const = default;
};

class RegionToolHost : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int sourceWidth READ sourceWidth WRITE setSourceWidth NOTIFY sourceWidthChanged)
    Q_PROPERTY(int sourceHeight READ sourceHeight WRITE setSourceHeight NOTIFY sourceHeightChanged)
    // A media tool session works on the shown asset (the HUD shows).
    Q_PROPERTY(bool sessionActive READ sessionActive NOTIFY sessionActiveChanged)
    // The regions tool is that session's tool.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString toolTitle READ toolTitle NOTIFY toolTitleChanged)
    Q_PROPERTY(QString toolIcon READ toolIcon NOTIFY toolIconChanged)
    // The running tool's bar actions, in its order (none for the regions tool, whose bar has its
    // modes).
    Q_PROPERTY(QList<MediaToolHudChip> hudActions READ hudActions NOTIFY hudActionsChanged)
    // The shown image's editor, while the regions tool runs on it.
    Q_PROPERTY(RegionEditorController *controller READ controller NOTIFY controllerChanged)
    Q_PROPERTY(bool sizeKnown READ sizeKnown NOTIFY sizeKnownChanged)

public:
    explicit RegionToolHost(QObject *parent = nullptr);
    ~RegionToolHost() override;

    int sourceWidth() const { return m_sourceWidth; }
    void setSourceWidth(int w);
    int sourceHeight() const { return m_sourceHeight; }
    void setSourceHeight(int h);
    bool sessionActive() const;
    bool active() const;
    QString toolTitle() const;
    QString toolIcon() const;
    QList<MediaToolHudChip> hudActions() const;
    RegionEditorController *controller() const;
    bool sizeKnown() const { return m_sourceWidth >= 1 && m_sourceHeight >= 1; }
    QSizeF sourceSize() const { return QSizeF(m_sourceWidth, m_sourceHeight); }

    // After the draft question: the mode, then the canvas takes the focus.
    Q_INVOKABLE void requestMode(int mode);
    // After the draft question: the session ends.
    Q_INVOKABLE void closeTool();
    // While the regions tool runs, its canvas takes the keys back (after the bar's menu).
    Q_INVOKABLE void focusCanvas();
    // Asks "Delete region?" first; the region asset goes for good only on Delete.
    Q_INVOKABLE void deleteSelected();
    // The draft bar's place in a view of `viewSize` showing the layout box of `viewportSize`
    // through `viewTransform`; empty without a shape.
    QRectF draftBarRect(const QMatrix4x4 &viewTransform, QSizeF viewportSize, QSizeF viewSize) const;
    // The same for the canvas `layoutBox` shown in `view` through whatever transforms lie between.
    Q_INVOKABLE QRectF draftBarRectIn(QQuickItem *layoutBox, QQuickItem *view) const;

signals:
    void sourceWidthChanged();
    void sourceHeightChanged();
    void sessionActiveChanged();
    void activeChanged();
    void toolTitleChanged();
    void toolIconChanged();
    void hudActionsChanged();
    void controllerChanged();
    void sizeKnownChanged();
    // The canvas takes the keys back (after a mode change).
    void canvasFocusRequested();
    // A failed delete (its toast is shown already).
    void deleteFailed();

private:
    void follow() override;
    void assetChanged() override { publish(); }
    void rebuildGuard();
    void publish();

    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    std::unique_ptr<RegionNavigationGuard> m_guard;
    PropertyNotifier m_notifier;
};
