// What one host of the workbench shows: whether it docks there (beta features on, a panel with
// a body offered, the active panel's extent the host's), the header's panel buttons, the
// height and whether the body fits; its operations go to the window's controller, so both
// hosts show the same layout. The detail view hosts it below the media, the home page across
// the window (there only for the selected asset, whose MIME type it reads).
#pragma once

#include "core/utils/property_notifier.h"
#include "features/media_workbench/model/media_workbench_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
class MediaWorkbenchController;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// One button of the header.
struct WorkbenchPanelButton {
    Q_GADGET
    QML_VALUE_TYPE(workbenchPanelButton)
    Q_PROPERTY(QString panelId MEMBER panelId)
    // The panel kind's name: the key of its label.
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool active MEMBER active)

public:
    QString panelId;
    QString labelKey;
    QString icon;
    bool active = false;
    bool operator==(const WorkbenchPanelButton &) const = default;
};

class MediaWorkbenchViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The detail view gives the shown asset's type; the home page leaves it empty and the
    // selected asset's is read, when it is the asset given.
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType NOTIFY mimeTypeChanged)
    Q_PROPERTY(Host host READ host WRITE setHost NOTIFY hostChanged)
    // The full height of the area the host docks into.
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY availableHeightChanged)

    Q_PROPERTY(bool docked READ docked NOTIFY dockedChanged)
    Q_PROPERTY(QList<WorkbenchPanelButton> panels READ panels NOTIFY panelsChanged)
    Q_PROPERTY(Kind activeKind READ activeKind NOTIFY activeKindChanged)
    Q_PROPERTY(bool fullWidth READ fullWidth NOTIFY fullWidthChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
    Q_PROPERTY(double maxHeight READ maxHeight NOTIFY maxHeightChanged)
    // The workbench's height (0 while it does not dock here).
    Q_PROPERTY(double height READ height NOTIFY heightChanged)
    // The body is made: not collapsed and the height reaches the panel's smallest.
    Q_PROPERTY(bool bodyShown READ bodyShown NOTIFY bodyShownChanged)

public:
    enum class Host { MediaOnly, FullWidth };
    Q_ENUM(Host)
    enum class Kind { Timeline, References, Tags };
    Q_ENUM(Kind)

    static constexpr double kHandleHeight = 6;
    static constexpr double kHeaderHeight = 34;
    static constexpr double kResizeStep = 24;

    explicit MediaWorkbenchViewState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    const QString &assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    const QString &mimeType() const { return m_mimeType; }
    void setMimeType(const QString &mimeType);
    Host host() const { return m_host; }
    void setHost(Host host);
    double availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(double height);

    bool docked() const;
    QList<WorkbenchPanelButton> panels() const;
    Kind activeKind() const;
    bool fullWidth() const;
    bool collapsed() const;
    bool maximized() const;
    // The smaller of 68 % of the area and the area less 120 px, but at least 40.
    double maxHeight() const;
    double height() const;
    bool bodyShown() const;

    Q_INVOKABLE void selectPanel(const QString &panelId);
    Q_INVOKABLE void toggleHorizontalExtent();
    Q_INVOKABLE void setCompact();
    Q_INVOKABLE void toggleMaximized();
    Q_INVOKABLE void toggleCollapsed();
    // Positive grows; the handle's drag and its accessible steps (±24).
    Q_INVOKABLE void resizeBy(double delta);

signals:
    void scopeChanged();
    void assetIdChanged();
    void mimeTypeChanged();
    void hostChanged();
    void availableHeightChanged();
    void dockedChanged();
    void panelsChanged();
    void activeKindChanged();
    void fullWidthChanged();
    void collapsedChanged();
    void maximizedChanged();
    void maxHeightChanged();
    void heightChanged();
    void bodyShownChanged();

private:
    void publish() { m_notifier.publish(*this); }
    bool betaOn() const;
    QString effectiveMimeType() const;
    // The panels offered whose body is built: none while the host does not dock.
    QList<MediaWorkbenchPanelDescriptor> offered() const;
    const MediaWorkbenchState &layout() const;
    MediaWorkbenchController *controller() const;

    QPointer<AppScope> m_scope;
    QString m_assetId;
    QString m_mimeType;
    Host m_host = Host::MediaOnly;
    double m_availableHeight = 0;
    QList<QMetaObject::Connection> m_watches;
    PropertyNotifier m_notifier;
};
