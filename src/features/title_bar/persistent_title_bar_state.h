// What the library title bar shows and where: it follows the navigation history, the filter,
// the pane geometry the home page publishes, the grid's loaded assets, the selected asset and
// the active smart folder, and recomputes the layout and the breadcrumb on every change. It
// also runs the Refresh button.
//
//   PersistentTitleBarState {
//       scope: Shell.scope
//       windowWidth: bar.width
//       toggleActions: 2
//   }
#pragma once

#include "core/utils/connection_list.h"
#include "features/title_bar/logic/title_bar_layout.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

// The layout as QML reads it: one value, replaced as a whole.
class TitleBarGeometry {
    Q_GADGET
    QML_VALUE_TYPE(titleBarGeometry)
    Q_PROPERTY(double availableWidth MEMBER availableWidth)
    Q_PROPERTY(double leftGroupX MEMBER leftGroupX)
    Q_PROPERTY(double leftInset MEMBER leftInset)
    Q_PROPERTY(double searchX MEMBER searchX)
    Q_PROPERTY(double searchWidth MEMBER searchWidth)
    Q_PROPERTY(bool showsSearchField MEMBER showsSearchField)
    Q_PROPERTY(bool showsBreadcrumb MEMBER showsBreadcrumb)
    Q_PROPERTY(double dragRegionX MEMBER dragRegionX)
    Q_PROPERTY(bool showsDetailGlass MEMBER showsDetailGlass)
    Q_PROPERTY(double contentAreaOffset MEMBER contentAreaOffset)
    Q_PROPERTY(double contentAreaWidth MEMBER contentAreaWidth)
    Q_PROPERTY(bool showsLibraryMenu MEMBER showsLibraryMenu)
    Q_PROPERTY(double libraryMenuX MEMBER libraryMenuX)
    Q_PROPERTY(double libraryMenuWidth MEMBER libraryMenuWidth)
    // "newRule", "importAndRefresh" or "none".
    Q_PROPERTY(QString rightGroup MEMBER rightGroup)
    Q_PROPERTY(bool detailView MEMBER detailView)

public:
    double availableWidth = 0;
    double leftGroupX = 0;
    double leftInset = 10;
    double searchX = 0;
    double searchWidth = 0;
    bool showsSearchField = false;
    bool showsBreadcrumb = false;
    double dragRegionX = 0;
    bool showsDetailGlass = false;
    double contentAreaOffset = 210;
    double contentAreaWidth = 0;
    bool showsLibraryMenu = false;
    double libraryMenuX = 12;
    double libraryMenuWidth = 0;
    QString rightGroup = QStringLiteral("importAndRefresh");
    bool detailView = false;

    bool operator==(const TitleBarGeometry &) const = default;
};

class PersistentTitleBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    // How many panel toggles the page gives the bar (0, 1 or 2).
    Q_PROPERTY(int toggleActions READ toggleActions WRITE setToggleActions NOTIFY toggleActionsChanged)
    Q_PROPERTY(bool libraryPanelVisible READ libraryPanelVisible WRITE setLibraryPanelVisible NOTIFY libraryPanelVisibleChanged)
    // The library picker's width with the library's whole name (0: no picker).
    Q_PROPERTY(double libraryMenuWanted READ libraryMenuWanted WRITE setLibraryMenuWanted NOTIFY libraryMenuWantedChanged)
    // The window's language ("en", "fr"), for the breadcrumb's texts.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(TitleBarGeometry geometry READ geometry NOTIFY geometryChanged)
    // Empty: the breadcrumb draws nothing.
    Q_PROPERTY(QString breadcrumb READ breadcrumb NOTIFY breadcrumbChanged)
    // The asset a detail view names; empty when none is resolved.
    Q_PROPERTY(QString detailAssetId READ detailAssetId NOTIFY detailAssetIdChanged)

public:
    struct Dependencies {
        AppScope *scope = nullptr;
        // The engine's search index rebuild; empty: the engine's own.
        std::function<QCoro::Task<void>()> rebuildSearchIndex;
    };

    explicit PersistentTitleBarState(QObject *parent = nullptr);
    PersistentTitleBarState(Dependencies dependencies, QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const { return m_deps.scope; }
    void setScope(AppScope *scope);
    double windowWidth() const { return m_inputs.windowWidth; }
    void setWindowWidth(double width);
    int toggleActions() const { return m_inputs.toggleActions; }
    void setToggleActions(int count);
    bool libraryPanelVisible() const { return m_inputs.libraryPanelVisible; }
    void setLibraryPanelVisible(bool visible);
    double libraryMenuWanted() const { return m_inputs.libraryMenuWanted; }
    void setLibraryMenuWanted(double width);
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language);
    const TitleBarGeometry &geometry() const { return m_geometry; }
    const TitleBarLayout::Layout &layout() const { return m_layout; }
    const QString &breadcrumb() const { return m_breadcrumb; }
    QString detailAssetId() const { return m_detailAsset ? m_detailAsset->id : QString(); }

    // Rebuilds the search index, reloads the grid and checks for missing files, all at once;
    // none is waited for and each reports its own failure.
    Q_INVOKABLE void refresh();
    // The panel toggle's tooltip (English in every language).
    Q_INVOKABLE static QString panelToggleTooltip(bool leftSide, bool panelVisible);

signals:
    void scopeChanged();
    void windowWidthChanged();
    void toggleActionsChanged();
    void libraryPanelVisibleChanged();
    void libraryMenuWantedChanged();
    void languageChanged();
    void geometryChanged();
    void breadcrumbChanged();
    void detailAssetIdChanged();

private:
    void attach();
    void attachLibrary();
    void rebuild();

    Dependencies m_deps;
    bool m_complete = false;
    ConnectionList m_connections;
    ConnectionList m_libraryConnections;
    TitleBarLayout::Inputs m_inputs;
    TitleBarLayout::Layout m_layout;
    TitleBarGeometry m_geometry;
    QString m_language = QStringLiteral("en");
    QString m_breadcrumb;
    std::optional<Asset> m_detailAsset;
};
