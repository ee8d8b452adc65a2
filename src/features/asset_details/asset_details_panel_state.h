// What the details pane shows for the grid's selection, and what its controls do. One asset
// selected: its header, palette, rating, social row, form and file facts, with every edit
// going through AssetActions; several assets: their common tags and folders, edited for all of
// them at once; a folder card: its folder's details; nothing: the empty state, which in the
// Trash offers Restore All.
//
// Text edits carry the asset they were typed for: a commit that arrives after the selection
// moved on still goes to that asset, compared with the value shown when it was typed.
#pragma once

#include "core/settings/view_settings.h"
#include "features/asset_grid/cards/asset_social_metadata.h"
#include "features/asset_grid/rules/grid_shared_palette.h"
#include "engine_types_assets.h"
#include "engine_types_automations.h"
#include "features/asset_details/logic/assignment_logic.h"
#include "features/asset_details/panel_rows.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "core/utils/property_notifier.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;
class QuontaSnackBar;

class AssetDetailsPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(bool inTrash READ inTrash NOTIFY inTrashChanged)
    Q_PROPERTY(bool trashHasItems READ trashHasItems NOTIFY trashHasItemsChanged)
    Q_PROPERTY(QString folderId READ folderId NOTIFY folderIdChanged)
    // A region asset whose details show instead of the grid's selection (the regions tool's
    // chosen region); empty: the grid's selection.
    Q_PROPERTY(QString regionId READ regionId WRITE setRegionId NOTIFY regionIdChanged)
    // Several assets selected: how many.
    Q_PROPERTY(int batchCount READ batchCount NOTIFY batchCountChanged)

    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString filename READ filename NOTIFY filenameChanged)
    Q_PROPERTY(QString filenameStem READ filenameStem NOTIFY filenameStemChanged)
    Q_PROPERTY(QString extension READ extension NOTIFY extensionChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QString aiPrompt READ aiPrompt NOTIFY aiPromptChanged)
    Q_PROPERTY(QString linksText READ linksText NOTIFY linksTextChanged)
    Q_PROPERTY(int rating READ rating NOTIFY ratingChanged)
    Q_PROPERTY(bool isManaged READ isManaged NOTIFY isManagedChanged)
    Q_PROPERTY(bool isMissing READ isMissing NOTIFY isMissingChanged)
    Q_PROPERTY(bool isEditable READ isEditable NOTIFY isEditableChanged)
    Q_PROPERTY(qreal heroWidth READ heroWidth NOTIFY heroWidthChanged)
    Q_PROPERTY(qreal heroHeight READ heroHeight NOTIFY heroHeightChanged)
    // The file card's rows.
    Q_PROPERTY(InfoRowList *infoRows READ infoRows CONSTANT)

    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(bool paletteLoading READ paletteLoading NOTIFY paletteLoadingChanged)
    // The swatches' rows, changed in place; they keep the last palette while the next one
    // loads (the row shows none meanwhile), so a selection refills the swatches already made.
    Q_PROPERTY(PanelRows *paletteRows READ paletteRows CONSTANT)

    // What the settings and the rules fired on view let the content show.
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsLoadedChanged)
    Q_PROPERTY(QStringList hiddenKeys READ hiddenKeys NOTIFY hiddenKeysChanged)
    Q_PROPERTY(QStringList sections READ sections NOTIFY sectionsChanged)
    // The sections of several assets, in the user's order: "batch_tags", "batch_folders".
    Q_PROPERTY(QStringList batchSections READ batchSections NOTIFY batchSectionsChanged)
    Q_PROPERTY(bool showHeader READ showHeader NOTIFY showHeaderChanged)
    Q_PROPERTY(bool showActionRow READ showActionRow NOTIFY showActionRowChanged)
    Q_PROPERTY(bool showReactions READ showReactions NOTIFY showReactionsChanged)
    Q_PROPERTY(bool showTitle READ showTitle NOTIFY showTitleChanged)
    Q_PROPERTY(bool showFilename READ showFilename NOTIFY showFilenameChanged)
    Q_PROPERTY(bool showAiPrompt READ showAiPrompt NOTIFY showAiPromptChanged)
    Q_PROPERTY(bool showPalette READ showPalette NOTIFY showPaletteChanged)
    Q_PROPERTY(bool showStars READ showStars NOTIFY showStarsChanged)
    Q_PROPERTY(bool showDescription READ showDescription NOTIFY showDescriptionChanged)
    Q_PROPERTY(bool showNotes READ showNotes NOTIFY showNotesChanged)
    Q_PROPERTY(bool showLinks READ showLinks NOTIFY showLinksChanged)
    Q_PROPERTY(bool showLinkedAssets READ showLinkedAssets NOTIFY showLinkedAssetsChanged)

public:
    enum class Body { Empty, Asset, Folder, Batch };
    Q_ENUM(Body)

    explicit AssetDetailsPanelState(QObject *parent = nullptr);
    ~AssetDetailsPanelState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);

    Body body() const
    {
        return m_asset ? Body::Asset : !m_folderId.isEmpty() ? Body::Folder : m_batch ? Body::Batch : Body::Empty;
    }
    // The selection of several assets the pane shows, none otherwise. A new object on every
    // change of the selection or of its loaded assets.
    const std::shared_ptr<assignment::BatchSelectionState> &batch() const { return m_batch; }
    int batchCount() const { return m_batch ? int(m_batch->selectedAssetIds.size()) : 0; }
    // The folder whose details show (a folder card, or a folder's view without an asset).
    QString folderId() const { return m_folderId; }
    QString regionId() const { return m_regionId; }
    void setRegionId(const QString &id);
    bool inTrash() const { return m_inTrash; }
    bool trashHasItems() const { return m_trashHasItems; }
    const std::optional<Asset> &asset() const { return m_asset; }

    QString assetId() const { return m_asset ? m_asset->id : QString(); }
    QString title() const { return m_asset ? m_asset->title.value_or(QString()) : QString(); }
    QString filename() const { return m_asset ? m_asset->filename : QString(); }
    QString filenameStem() const;
    QString extension() const;
    QString description() const { return m_asset ? m_asset->description.value_or(QString()) : QString(); }
    QString notes() const { return m_asset ? m_asset->notes.value_or(QString()) : QString(); }
    QString aiPrompt() const { return m_asset ? m_asset->aiPrompt.value_or(QString()) : QString(); }
    QString linksText() const { return m_asset ? m_asset->links.value_or(QString()) : QString(); }
    int rating() const { return m_asset && m_asset->rating ? int(*m_asset->rating) : 0; }
    bool isManaged() const { return m_asset && m_asset->isManaged; }
    bool isMissing() const { return m_asset && m_asset->isMissing; }
    bool isEditable() const { return m_asset && !m_asset->isMissing && !m_inTrash; }
    qreal heroWidth() const;
    qreal heroHeight() const;
    InfoRowList *infoRows() { return &m_infoRows; }

    QColor accent() const { return m_accent; }
    // The first ten palette colours: {color, tooltip}, as the swatches show them.
    QVariantList palette() const { return m_palette; }
    bool paletteLoading() const { return m_paletteLoading; }
    PanelRows *paletteRows() { return &m_paletteRows; }

    bool settingsLoaded() const { return m_settingsLoaded; }
    QStringList hiddenKeys() const { return m_hidden; }
    QStringList sections() const { return m_sections; }
    QStringList batchSections() const { return m_batchSections; }
    bool showHeader() const { return !m_hidden.contains(QStringLiteral("header")); }
    bool showReactions() const { return !m_hidden.contains(QStringLiteral("reaction")); }
    bool showActionRow() const { return showReactions() || !m_hidden.contains(QStringLiteral("rating")); }
    bool showTitle() const { return !m_hidden.contains(QStringLiteral("title")); }
    bool showFilename() const { return !m_hidden.contains(QStringLiteral("filename")); }
    bool showAiPrompt() const { return !m_hidden.contains(QStringLiteral("ai_prompt")); }
    bool showPalette() const { return m_settings.showColorPalette && !m_hidden.contains(QStringLiteral("colors")); }
    bool showStars() const { return m_settings.showRating && !m_hidden.contains(QStringLiteral("rating")); }
    bool showDescription() const { return m_settings.showDescription && !m_hidden.contains(QStringLiteral("description")); }
    bool showNotes() const { return m_settings.showNotes && !m_hidden.contains(QStringLiteral("notes")); }
    bool showLinks() const { return m_settings.showLinks && !m_hidden.contains(QStringLiteral("links")); }
    bool showLinkedAssets() const { return m_settings.showLinkedAssets; }
    bool showSuperTags() const { return m_settings.showSuperTags; }

    // The automation rules the hidden parts come from (the library's rules, followed).
    void setRules(QList<AutomationRule> rules);

    // ---- edits. `shown` is what the field showed for `assetId` when the text was typed.
    // field: "title", "description", "notes", "ai_prompt".
    Q_INVOKABLE void commitText(const QString &field, const QString &assetId, const QString &text, const QString &shown);
    // The stem typed, with the asset's extension put back; a name the card would refuse is
    // refused here too (toast, the field shows the stored name again).
    Q_INVOKABLE void commitFilename(const QString &assetId, const QString &typedStem, const QString &shownStem,
                                    const QString &extension);
    Q_INVOKABLE void commitLinks(const QString &assetId, const QString &text);
    Q_INVOKABLE void tapStar(int index);

    // ---- the banners and the empty state
    Q_INVOKABLE void relink();
    Q_INVOKABLE void deleteMissing();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void permanentlyDelete();
    Q_INVOKABLE void restoreAll();
    // Asks first, as the Trash's menu does.
    Q_INVOKABLE void wipeTrash();

    // ---- links and the social row
    Q_INVOKABLE void openLink(const QString &url);
    Q_INVOKABLE void redownload(const QString &url);
    Q_INVOKABLE void copyText(const QString &text, const QString &toast);
    Q_INVOKABLE void pickReaction();
    // The shown asset written into a pack the user names.
    Q_INVOKABLE void exportPack();
    // The conversion export's dialog over the shown asset.
    Q_INVOKABLE void exportToDisk();
    Q_INVOKABLE void toast(const QString &message);

    // Shows the current asset's picture in `sources` for as long as both live.
    Q_INVOKABLE void showPicture(AssetThumbnailSources *sources);
    // The content's scroll offset: the details title bar fades its background in by it.
    Q_INVOKABLE void setScrollOffset(qreal offset);

    // The accent made legible on the current theme.
    Q_INVOKABLE QColor legibleAccent(const QColor &accent, bool darkTheme) const;

signals:
    void scopeChanged();
    void dialogsChanged();
    void bodyChanged();
    void inTrashChanged();
    void trashHasItemsChanged();
    void folderIdChanged();
    void regionIdChanged();
    void batchCountChanged();
    void assetIdChanged();
    void titleChanged();
    void filenameChanged();
    void filenameStemChanged();
    void extensionChanged();
    void descriptionChanged();
    void notesChanged();
    void aiPromptChanged();
    void linksTextChanged();
    void ratingChanged();
    void isManagedChanged();
    void isMissingChanged();
    void isEditableChanged();
    void heroWidthChanged();
    void heroHeightChanged();
    void accentChanged();
    void paletteLoadingChanged();
    void settingsLoadedChanged();
    void hiddenKeysChanged();
    void sectionsChanged();
    void batchSectionsChanged();
    void showHeaderChanged();
    void showActionRowChanged();
    void showReactionsChanged();
    void showTitleChanged();
    void showFilenameChanged();
    void showAiPromptChanged();
    void showPaletteChanged();
    void showStarsChanged();
    void showDescriptionChanged();
    void showNotesChanged();
    void showLinksChanged();
    void showLinkedAssetsChanged();
    // For the sections built in C++, beside the properties: the shown record was replaced (any
    // of its fields may differ).
    void assetChanged();
    // The shown asset's tags or folders changed, nothing else of it (the full record following
    // the grid's, which names its tags only): the chips follow, the rest of the pane is left be.
    void assignmentsChanged();
    // The selection of several assets, or its loaded records, changed.
    void batchChanged();
    // The settings or the rules changed what the pane shows (its sections, its hidden parts).
    void layoutChanged();
    // A save of `field` failed or was refused: its field shows the stored value again.
    void commitFailed(const QString &field, const QString &assetId);

private:
    void follow();
    void rebuild();
    void showAsset(std::optional<Asset> asset);
    void followPalette();
    void refreshLayout();
    QList<InfoRow> makeInfoRows() const;
    void refreshInfoRows();
    // The library's rules as they stand, whenever they change.
    void followRules();
    // The shown asset's favourite and reactions, which rules on view may test.
    void followSocial();
    QCoro::Task<void> upgrade(QString assetId);
    // Reads the full records of the selected assets the grid holds only as a page's records.
    QCoro::Task<void> readBatchRecords();
    std::optional<Asset> nextPageRecordOfBatch() const;
    const AppLocalizations &texts() const;
    QuontaSnackBar *snackBar() const;
    void failed(const QString &prefix, const std::exception &error);

    QCoro::Task<void> saveText(QString field, QString assetId, QString text);
    QCoro::Task<void> saveFilename(QString assetId, QString name);
    QCoro::Task<void> rate(QString assetId, std::optional<quint8> rating, std::optional<quint8> previous);
    QCoro::Task<void> doRelink(QString assetId);
    QCoro::Task<void> doDeleteMissing(QString assetId);
    QCoro::Task<void> doRestore(QString assetId);
    QCoro::Task<void> doPermanentDelete(QString assetId);
    QCoro::Task<void> doRestoreAll();
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel);

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_libraryConnections;
    std::optional<Asset> m_asset;
    QString m_folderId;
    QString m_regionId;
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_regionRecord;
    QMetaObject::Connection m_regionConnection;
    std::shared_ptr<assignment::BatchSelectionState> m_batch;
    bool m_inTrash = false;
    bool m_trashHasItems = false;
    QColor m_accent;
    QVariantList m_palette;
    bool m_paletteLoading = false;
    PanelRows m_paletteRows{QVariantMap{{QStringLiteral("color"), QColor()}, {QStringLiteral("tooltip"), QString()}}};
    std::shared_ptr<AssetPalettes::DataProvider> m_paletteHold;
    std::shared_ptr<AssetPalettes::DominantProvider> m_dominantHold;
    DetailsPanelSettingsState m_settings;
    bool m_settingsLoaded = false;
    QList<AutomationRule> m_rules;
    QStringList m_hidden;
    QStringList m_sections;
    QStringList m_batchSections;
    InfoRowList m_infoRows;
    QString m_upgradedId;
    // The batch's full records by id, each with the grid record it was read for: a grid page
    // carries tag names only, no tags by group and no folders.
    QHash<QString, std::pair<Asset, Asset>> m_batchRecords;
    bool m_readingBatch = false;
    QList<QPointer<AssetThumbnailSources>> m_pictures;
    std::shared_ptr<AssetSocialMetadataController> m_social;
    QMetaObject::Connection m_socialConnection;
    PropertyNotifier m_notifier;
};
