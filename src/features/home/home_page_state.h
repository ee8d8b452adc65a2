// What the home page decides: which panes it shows (from the main filter, the navigation
// history, the user's two toggles and the preview settings), the pane set built for those
// answers and replaced only when one of them changes, the stored widths brought in once they
// arrive, the debounced width saves, the geometry it publishes for the title bar and the hover
// previews, the grid refresh after finished imports and the veil of a library switch.
//
//   HomePageState {
//       id: state
//       workspace: DesktopWorkspace.Library
//       windowWidth: page.Window.width
//       row: paneRow
//   }
#pragma once

#include "core/utils/property_notifier.h"
#include "core/workspace/desktop_workspace.h"
#include "home_panes.h"
#include "features/home/logic/home_layout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppScope;
class LibraryController;

class HomePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(DesktopWorkspaceNs::DesktopWorkspace workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    // The full width of the window (the activity bar included): the panes' limits derive from it.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(HomePaneRow *row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(HomeSplitController *splitController READ splitController NOTIFY splitControllerChanged)
    Q_PROPERTY(bool tagsView READ tagsView NOTIFY tagsViewChanged)
    Q_PROPERTY(QString detailAssetId READ detailAssetId NOTIFY detailAssetIdChanged)
    Q_PROPERTY(bool leftShown READ leftShown NOTIFY leftShownChanged)
    Q_PROPERTY(bool rightShown READ rightShown NOTIFY rightShownChanged)
    Q_PROPERTY(bool railMode READ railMode NOTIFY railModeChanged)
    Q_PROPERTY(bool leftPanelVisible READ leftPanelVisible NOTIFY leftPanelVisibleChanged)
    Q_PROPERTY(bool rightPanelVisible READ rightPanelVisible NOTIFY rightPanelVisibleChanged)
    // Whether the title bar's toggles act: the left one unless an open asset hides the rail,
    // the right one except on the Tags page.
    Q_PROPERTY(bool canToggleLeftPanel READ canToggleLeftPanel NOTIFY canToggleLeftPanelChanged)
    Q_PROPERTY(bool canToggleRightPanel READ canToggleRightPanel NOTIFY canToggleRightPanelChanged)
    Q_PROPERTY(bool switchingLibrary READ switchingLibrary NOTIFY switchingLibraryChanged)
    // The display name of the library being opened; empty when the switch named none.
    Q_PROPERTY(QString switchingLibraryName READ switchingLibraryName NOTIFY switchingLibraryNameChanged)

public:
    struct Dependencies {
        AppScope *scope = nullptr;
        // The window's library switch, for the veil; none: no veil.
        LibraryController *libraries = nullptr;
    };

    // Made by QML: takes its window's scope and library switch once QML begins making it.
    explicit HomePageState(QObject *parent = nullptr);
    HomePageState(Dependencies dependencies, QObject *parent = nullptr);
    ~HomePageState() override;

    void classBegin() override;
    void componentComplete() override;

    DesktopWorkspace workspace() const { return m_workspace; }
    void setWorkspace(DesktopWorkspace workspace);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    HomePaneRow *row() const { return m_row; }
    void setRow(HomePaneRow *row);
    HomeSplitController *splitController() const { return m_split; }
    bool tagsView() const { return m_flags.tagsView; }
    const QString &detailAssetId() const { return m_detailAssetId; }
    bool leftShown() const { return m_flags.leftShown; }
    bool rightShown() const { return m_flags.rightShown; }
    bool railMode() const { return m_flags.railMode; }
    bool leftPanelVisible() const { return m_leftPanelVisible; }
    bool rightPanelVisible() const { return m_rightPanelVisible; }
    bool canToggleLeftPanel() const;
    bool canToggleRightPanel() const { return !m_flags.tagsView; }
    bool switchingLibrary() const { return m_switching; }
    const QString &switchingLibraryName() const { return m_switchingName; }

    Q_INVOKABLE void toggleLeftPanel();
    Q_INVOKABLE void toggleRightPanel();
    Q_INVOKABLE void toggleContextRailWidth();
    // The automations view covers the page: the center pane is the whole page and there is no
    // left pane.
    Q_INVOKABLE void publishWholePage(double pageWidth);
    // The import queue's latest list, as the number of its finished jobs.
    Q_INVOKABLE void importQueueUpdated(int completedJobs);

signals:
    void tagsViewChanged();
    void canToggleRightPanelChanged();
    void workspaceChanged();
    void windowWidthChanged();
    void rowChanged();
    void splitControllerChanged();
    void detailAssetIdChanged();
    void leftShownChanged();
    void rightShownChanged();
    void railModeChanged();
    void leftPanelVisibleChanged();
    void rightPanelVisibleChanged();
    void canToggleLeftPanelChanged();
    void switchingLibraryChanged();
    void switchingLibraryNameChanged();

private:
    void attach();
    void rebuild();
    void applySavedSizes(double leftWidth, double detailsWidth);
    void paneSetFor(const HomeLayout::PaneFlags &flags, double leftWidth, double detailsWidth);
    void panesLaidOut();
    void offer(HomeLayout::DebouncedWidthSave &save, QTimer &timer, double width);
    void writeDue(HomeLayout::DebouncedWidthSave &save, int which);
    void publishSidebarWidth(double width);
    void readSwitch();
    // What a rebuild reads, without watching anything.
    bool readShowMediaViewRail() const;
    double readContextRailWidth() const;

    AppScope *m_scope = nullptr;
    QPointer<LibraryController> m_libraries;
    bool m_attached = false;
    DesktopWorkspace m_workspace = DesktopWorkspace::library;
    double m_windowWidth = 0;
    QPointer<HomePaneRow> m_row;
    HomeSplitController *m_split = nullptr;
    bool m_hasFlags = false;
    HomeLayout::PaneFlags m_flags;
    QString m_detailAssetId;
    bool m_sizesApplied = false;
    bool m_leftPanelVisible = true;
    bool m_rightPanelVisible = true;
    bool m_canToggleLeft = true;
    std::optional<double> m_compactRailWidth;
    HomeLayout::DebouncedWidthSave m_libraryPanelSave;
    HomeLayout::DebouncedWidthSave m_detailsSave;
    HomeLayout::DebouncedWidthSave m_railSave;
    QTimer m_libraryPanelTimer;
    QTimer m_detailsTimer;
    QTimer m_railTimer;
    QElapsedTimer m_clock;
    HomeLayout::CompletedImportsWatch m_imports;
    bool m_switching = false;
    QString m_switchingName;
    PropertyNotifier m_notifier;
};
