// One asset picker's state for its QML grid: the list it loads (the whole library, or a search),
// the assets it shows (never an excluded one, only those the host's filter keeps) as rows the
// grid view's layout item places, the remembered selection, the layout and the tile size with
// its wheel zoom. The dialog makes one per opening; a host embedding the grid makes its own.
#pragma once

#include "asset_picker_selection.h"
#include "asset_picker_source.h"
#include "features/asset_grid/cards/card_asset.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetPickerController : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AssetPickerDialog::show or the host of an embedded picker grid")
    // The window's scope the cards read their settings and pictures from.
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool multiSelect READ multiSelect CONSTANT)
    Q_PROPERTY(bool searchAsYouType READ searchAsYouType CONSTANT)
    // The host's label of the Select button and message when nothing shows; empty: the defaults.
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The host is saving: taps are ignored and both bar buttons are disabled.
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    // A LayoutMode of Quonta.Core (grid at first; never stored).
    Q_PROPERTY(int layoutMode READ layoutMode WRITE setLayoutMode NOTIFY layoutModeChanged)
    // 0 .. 1, 0.3 at first; the tile extent and the list row height follow it.
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double tileExtent READ tileExtent NOTIFY tileExtentChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionCountChanged)
    // Rises on every change of the selection, for bindings that ask isSelected().
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionRevisionChanged)
    // Select and Clear: not busy and something selected.
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Rises whenever the rows are replaced: a cell that keeps its index reads its asset again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum class Body { Loading, Error, Empty, Content };
    Q_ENUM(Body)

    struct Options {
        QString title;
        QSet<QString> excludedAssetIds;
        bool multiSelect = false;
        QStringList initialSelectedIds;
        QList<Asset> initialSelectedAssets;
        AssetPickerSelection::Filter assetFilter;
        // A confirmed multi-selection goes here instead of closing the picker.
        std::function<void(const QList<Asset> &)> onConfirm;
        // The remembered selection after every toggle and after Clear.
        std::function<void(const QList<Asset> &)> onSelectionChanged;
        QString confirmLabel;
        QString emptyMessage;
        bool isBusy = false;
        std::optional<int> maxSelection;
        bool searchAsYouType = false;
    };

    struct Dependencies {
        AppScope *scope = nullptr;
        // Empty: the engine's calls.
        AssetPickerSource::Dependencies engine;
    };

    AssetPickerController(Dependencies dependencies, Options options, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    AppScope *scope() const;
    QString title() const { return m_options.title; }
    bool multiSelect() const { return m_options.multiSelect; }
    bool searchAsYouType() const { return m_options.searchAsYouType; }
    QString confirmLabel() const { return m_options.confirmLabel; }
    QString emptyMessage() const { return m_options.emptyMessage; }
    Body body() const { return m_body; }
    QString errorText() const { return m_source.errorMessage(); }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    int layoutMode() const { return m_layoutMode; }
    void setLayoutMode(int mode);
    double size() const { return m_size; }
    void setSize(double size);
    double tileExtent() const;
    double rowHeight() const;
    int selectionCount() const { return int(m_selection.selectedIds().size()); }
    int selectionRevision() const { return m_selectionRevision; }
    bool canConfirm() const { return m_selection.canConfirm(m_busy); }
    int count() const { return int(m_visible.size()); }
    int revision() const { return m_revision; }

    const QList<Asset> &visibleAssets() const { return m_visible; }
    const AssetPickerSelection &selection() const { return m_selection; }
    AssetPickerSource &source() { return m_source; }
    // The asset a single pick chose, and the list a confirmed multi-selection gave when the host
    // took no onConfirm.
    const std::optional<Asset> &picked() const { return m_picked; }
    const std::optional<QList<Asset>> &confirmed() const { return m_confirmed; }

    // Loads every asset (empty query) or the search's result; the newest load wins.
    Q_INVOKABLE void search(const QString &query);
    Q_INVOKABLE CardAsset assetAt(int index) const;
    Q_INVOKABLE bool isSelected(const QString &id) const { return m_selection.isSelected(id); }
    // A tap on the card at `index`: ignored while busy, a pick in single selection, a toggle in
    // multi-select.
    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void confirmSelection();
    // One wheel event with Control or Meta held: up (a positive delta) enlarges the tiles by one
    // step of 0.05, down makes them smaller; no vertical delta changes nothing.
    Q_INVOKABLE void zoomByWheel(double angleDeltaY);

    static constexpr double kSizeStep = 0.05;

signals:
    void bodyChanged();
    void errorTextChanged();
    void busyChanged();
    void layoutModeChanged();
    void sizeChanged();
    void tileExtentChanged();
    void rowHeightChanged();
    void selectionCountChanged();
    void selectionRevisionChanged();
    void canConfirmChanged();
    void countChanged();
    void revisionChanged();
    // Single selection: an asset was picked (picked() holds it).
    void assetPicked();
    // Multi-select without onConfirm: the selection was confirmed (confirmed() holds it).
    void selectionConfirmed();

private:
    void sourceChanged();
    void selectionTouched(bool tellHost);
    void setBody(Body body);

    QPointer<AppScope> m_scope;
    Options m_options;
    AssetPickerSource m_source;
    AssetPickerSelection m_selection;
    QList<Asset> m_visible;
    Body m_body = Body::Loading;
    bool m_busy = false;
    int m_layoutMode;
    double m_size = 0.3;
    int m_selectionRevision = 0;
    int m_revision = 0;
    bool m_canConfirm = false;
    std::optional<Asset> m_picked;
    std::optional<QList<Asset>> m_confirmed;
};
