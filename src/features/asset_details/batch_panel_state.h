// What the details pane shows for a selection of several assets, and what its controls do:
// the header's counts and kinds, the storage badge, the information card, the shared rating,
// favourite and reactions, the shared property values, the sections in the user's order and
// the bulk actions. It reads the pane's batch selection (its one computation) and the social
// metadata of every selected asset; every action acts on every selected id, loaded or not.
// A failure is logged and toasted in the window's language, never left to escape a slot.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/asset_details/logic/assignment_logic.h"
#include "features/asset_details/panel_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("asset_details_panel_state.h")
class AppLocalizations;
class AssetDetailsPanelState;
class AssetSocialMetadataController;
class AssetThumbnailSources;
class QuontaSnackBar;

class BatchPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetDetailsPanelState *details READ details WRITE setDetails NOTIFY detailsChanged)
    // Every selected id, loaded or not, and the loaded ones the rest is computed from.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY loadedCountChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeTextChanged)
    // The one kind of the loaded assets ("images", ...), or empty with `kindCount` kinds.
    Q_PROPERTY(QString kindKey READ kindKey NOTIFY kindKeyChanged)
    Q_PROPERTY(int kindCount READ kindCount NOTIFY kindCountChanged)
    // "managed", "referenced" or "mixed".
    Q_PROPERTY(QString storage READ storage NOTIFY storageChanged)
    Q_PROPERTY(InfoRowList *infoRows READ infoRows CONSTANT)
    // The sections in the user's order, then the bulk actions ("batch_actions").
    Q_PROPERTY(QStringList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool showDescription READ showDescription NOTIFY showDescriptionChanged)
    Q_PROPERTY(bool showNotes READ showNotes NOTIFY showNotesChanged)
    Q_PROPERTY(bool inTrash READ inTrash NOTIFY inTrashChanged)
    Q_PROPERTY(bool regenerating READ regenerating NOTIFY regeneratingChanged)
    // 0: no rating shared.
    Q_PROPERTY(int commonRating READ commonRating NOTIFY commonRatingChanged)
    Q_PROPERTY(bool mixedRatings READ mixedRatings NOTIFY mixedRatingsChanged)
    // The shared values: empty with `…Multiple` when the assets disagree.
    Q_PROPERTY(QString titleValue READ titleValue NOTIFY titleValueChanged)
    Q_PROPERTY(bool titleMultiple READ titleMultiple NOTIFY titleMultipleChanged)
    Q_PROPERTY(QString stemValue READ stemValue NOTIFY stemValueChanged)
    Q_PROPERTY(bool stemMultiple READ stemMultiple NOTIFY stemMultipleChanged)
    Q_PROPERTY(QString descriptionValue READ descriptionValue NOTIFY descriptionValueChanged)
    Q_PROPERTY(bool descriptionMultiple READ descriptionMultiple NOTIFY descriptionMultipleChanged)
    Q_PROPERTY(QString notesValue READ notesValue NOTIFY notesValueChanged)
    Q_PROPERTY(bool notesMultiple READ notesMultiple NOTIFY notesMultipleChanged)
    // The heart and the reaction bar: ready once every selected asset's metadata arrived.
    Q_PROPERTY(bool socialReady READ socialReady NOTIFY socialReadyChanged)
    Q_PROPERTY(bool socialError READ socialError NOTIFY socialErrorChanged)
    Q_PROPERTY(bool allFavorite READ allFavorite NOTIFY allFavoriteChanged)
    Q_PROPERTY(bool mixedFavorite READ mixedFavorite NOTIFY mixedFavoriteChanged)
    // Every reaction of the selection in the order first met, and those only part carries.
    Q_PROPERTY(QStringList reactions READ reactions NOTIFY reactionsChanged)
    Q_PROPERTY(QStringList partialReactions READ partialReactions NOTIFY partialReactionsChanged)
    // The thumbnail stack: the first selected asset behind, the last four on the pile (the
    // last one on top).
    Q_PROPERTY(QString backdropId READ backdropId NOTIFY backdropIdChanged)
    Q_PROPERTY(QStringList stackIds READ stackIds NOTIFY stackIdsChanged)

public:
    explicit BatchPanelState(QObject *parent = nullptr);
    ~BatchPanelState() override;

    AssetDetailsPanelState *details() const { return m_details; }
    void setDetails(AssetDetailsPanelState *details);

    int count() const { return m_batch ? m_batch->count() : 0; }
    int loadedCount() const { return m_batch ? int(m_batch->selectedAssets.size()) : 0; }
    QString sizeText() const;
    QString kindKey() const;
    int kindCount() const;
    QString storage() const;
    InfoRowList *infoRows() { return &m_infoRows; }
    QStringList sections() const { return m_sections; }
    bool showDescription() const { return m_showDescription; }
    bool showNotes() const { return m_showNotes; }
    bool inTrash() const;
    bool regenerating() const { return m_regenerating; }
    int commonRating() const { return m_batch && m_batch->commonRating ? int(*m_batch->commonRating) : 0; }
    bool mixedRatings() const { return m_batch && m_batch->hasMixedRatings; }
    QString titleValue() const;
    bool titleMultiple() const;
    QString stemValue() const;
    bool stemMultiple() const;
    QString descriptionValue() const;
    bool descriptionMultiple() const;
    QString notesValue() const;
    bool notesMultiple() const;
    bool socialReady() const { return m_socialReady; }
    bool socialError() const { return m_socialError; }
    bool allFavorite() const { return m_allFavorite; }
    bool mixedFavorite() const { return m_mixedFavorite; }
    QStringList reactions() const { return m_reactions; }
    QStringList partialReactions() const { return m_partialReactions; }
    Q_INVOKABLE bool isPartial(const QString &emoji) const { return m_partialReactions.contains(emoji); }
    QString backdropId() const;
    QStringList stackIds() const;

    // The card of one stacked asset: 220 on its long side, 200 × 150 without dimensions.
    Q_INVOKABLE QSizeF cardSize(const QString &assetId) const;
    Q_INVOKABLE void showPicture(AssetThumbnailSources *sources, const QString &assetId) const;

    // ---- the action row
    Q_INVOKABLE void toggleFavorite();
    // A star of 1 to 5: the shared rating clears, any other is set on every selected asset.
    Q_INVOKABLE void tapStar(int value);
    // A fully carried reaction is removed from all, a partly carried one added to the others.
    Q_INVOKABLE void tapReaction(const QString &emoji);
    Q_INVOKABLE void clearReactions();
    Q_INVOKABLE void pickReaction();
    Q_INVOKABLE void exportPack();
    // The conversion export's dialog over the selection.
    Q_INVOKABLE void exportToDisk();

    // ---- the batch dialogs, for every selected id
    Q_INVOKABLE void renameSelection();
    // "title", "description" or "notes".
    Q_INVOKABLE void editText(const QString &field);

    // ---- the bulk actions
    Q_INVOKABLE void regenerateThumbnails();
    Q_INVOKABLE void moveToTrash();
    Q_INVOKABLE void restoreAll();
    Q_INVOKABLE void deleteForever();

signals:
    void detailsChanged();
    void countChanged();
    void loadedCountChanged();
    void sizeTextChanged();
    void kindKeyChanged();
    void kindCountChanged();
    void storageChanged();
    void sectionsChanged();
    void showDescriptionChanged();
    void showNotesChanged();
    void inTrashChanged();
    void regeneratingChanged();
    void commonRatingChanged();
    void mixedRatingsChanged();
    void titleValueChanged();
    void titleMultipleChanged();
    void stemValueChanged();
    void stemMultipleChanged();
    void descriptionValueChanged();
    void descriptionMultipleChanged();
    void notesValueChanged();
    void notesMultipleChanged();
    void socialReadyChanged();
    void socialErrorChanged();
    void allFavoriteChanged();
    void mixedFavoriteChanged();
    void reactionsChanged();
    void partialReactionsChanged();
    void backdropIdChanged();
    void stackIdsChanged();

private:
    void follow();
    void refresh();
    void refreshLayout();
    void followSocial();
    void scheduleSocial();
    void refreshSocial();
    AppScope *scope() const;
    QStringList ids() const { return m_batch ? m_batch->selectedAssetIds : QStringList{}; }
    const AppLocalizations &texts() const;
    QuontaSnackBar *snackBar() const;
    void toast(const QString &message);
    // "{count} …" with an Undo.
    void toastCount(const QString &message, int count, std::function<void()> undo);
    // Logs the failure and toasts its words, in the window's language.
    void failed(const char *what, const std::exception &error);

    QCoro::Task<void> runSocial(QString failureMessage, std::function<QCoro::Task<void>()> run);
    QCoro::Task<void> rate(QStringList ids, std::optional<quint8> rating);
    QCoro::Task<void> doPickReaction();
    QCoro::Task<void> doMoveToTrash(QStringList ids, QList<Asset> loaded);
    QCoro::Task<void> doRestore(QStringList ids);
    QCoro::Task<void> doDeleteForever(QStringList ids);

    QPointer<AssetDetailsPanelState> m_details;
    std::shared_ptr<assignment::BatchSelectionState> m_batch;
    QList<QMetaObject::Connection> m_connections;
    QList<std::shared_ptr<AssetSocialMetadataController>> m_social;
    QList<QMetaObject::Connection> m_socialConnections;
    QStringList m_socialIds;
    InfoRowList m_infoRows;
    QStringList m_sections;
    bool m_showDescription = true;
    bool m_showNotes = true;
    bool m_regenerating = false;
    bool m_socialScheduled = false;
    bool m_socialReady = false;
    bool m_socialError = false;
    bool m_allFavorite = false;
    bool m_mixedFavorite = false;
    QStringList m_reactions;
    QStringList m_partialReactions;
    PropertyNotifier m_notifier;
};
