// The relationship picker's state: the intent in force (its direction and, for saved copies,
// the format may change until a link exists), the chosen assets, review or choose, saving, the
// error line, the workspace's groups and the library grid's controller (made again whenever the
// intent changes). Saving hands the chosen assets to the flow's session; success finishes the
// dialog with true.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/asset_picker/asset_picker_controller.h"
#include "features/asset_relationships/data/relationship_import.h"
#include "features/asset_relationships/logic/link_intent.h"
#include "features/asset_relationships/logic/link_session.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppScope;
class AppLocalizations;
class AssetThumbnailSources;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")

// One side of the workspace: its heading, what it says when empty, and its assets.
struct RelationshipAssetGroup {
    Q_GADGET
    QML_VALUE_TYPE(relationshipAssetGroup)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString emptyText MEMBER emptyText)
    Q_PROPERTY(bool large MEMBER large)
    Q_PROPERTY(QStringList assetIds MEMBER assetIds)
    Q_PROPERTY(QStringList names MEMBER names)
    Q_PROPERTY(QStringList fileNames MEMBER fileNames)

public:
    QString title;
    QString emptyText;
    bool large = false;
    QStringList assetIds;
    QStringList names;     // the trimmed title, else the file name
    QStringList fileNames; // "" where it reads as the name
    bool operator==(const RelationshipAssetGroup &o) const
    {
        return title == o.title && emptyText == o.emptyText && large == o.large && assetIds == o.assetIds && names == o.names &&
               fileNames == o.fileNames;
    }
};

// The workspace of an intent: its groups in order and whether an arrow row stands between the
// first two ("used to create").
struct RelationshipWorkspacePlan {
    QString key; // the preset's name, "archive" for every archive preset
    QList<RelationshipAssetGroup> groups;
    bool sideBySide = false; // the first two groups share a row
    bool arrowAfterFirst = false;
    QString help; // empty for inputs and outputs
};
RelationshipWorkspacePlan relationshipWorkspacePlan(const AppLocalizations &texts, const Asset &anchor, const RelationshipLinkIntent &intent,
                                                    const QList<Asset> &selected);
// The name an asset shows: its trimmed title, else its file name.
QString relationshipAssetName(const Asset &asset);

class RelationshipPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the link flow")
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmLabelChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(bool showSwap READ showSwap NOTIFY showSwapChanged)
    Q_PROPERTY(bool canChangeIntent READ canChangeIntent NOTIFY canChangeIntentChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool reviewing READ reviewing NOTIFY reviewingChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(QString selectedCountText READ selectedCountText NOTIFY selectedCountTextChanged)
    Q_PROPERTY(QList<RelationshipAssetGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(bool sideBySide READ sideBySide NOTIFY sideBySideChanged)
    Q_PROPERTY(bool arrowAfterFirst READ arrowAfterFirst NOTIFY arrowAfterFirstChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY helpTextChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    // Saved copies of a web page: the formats the anchor offers, and the one in force.
    Q_PROPERTY(bool showFormat READ showFormat NOTIFY showFormatChanged)
    Q_PROPERTY(QStringList formatLabels READ formatLabels NOTIFY formatLabelsChanged)
    Q_PROPERTY(int formatIndex READ formatIndex NOTIFY formatIndexChanged)
    // Fixed texts of the picker in the window's language.
    Q_PROPERTY(QString changeSelectionLabel READ changeSelectionLabel CONSTANT)
    Q_PROPERTY(QString changeDirectionLabel READ changeDirectionLabel CONSTANT)
    Q_PROPERTY(QString closeTooltip READ closeTooltip CONSTANT)
    Q_PROPERTY(QString usedToCreateLabel READ usedToCreateLabel CONSTANT)
    Q_PROPERTY(QString formatLabel READ formatLabel CONSTANT)
    Q_PROPERTY(QString importLabel READ importLabel CONSTANT)
    // The library grid of the intent in force; replaced when the intent changes.
    Q_PROPERTY(AssetPickerController *controller READ controller NOTIFY controllerChanged)

public:
    struct Dependencies {
        AppScope *scope = nullptr;
        std::function<const AppLocalizations &()> texts;
        RelationshipLinkSession *session = nullptr;
        QString libraryId;
        // The engine's current library id; empty: the engine's.
        std::function<QString()> currentLibraryId;
        // Every asset id the picker is about to link.
        std::function<void(const QStringList &ids)> onTargets;
        // Files from disk to import and link: the window's chooser (images only, or any file
        // the library takes; several unless `several` is false); empty when cancelled.
        std::function<QCoro::Task<QStringList>(bool imagesOnly, bool several)> pickFiles;
        // The loopback API the files go to; empty fields are the engine's own.
        QString baseUrl;
        std::function<std::unique_ptr<AssetRelationshipRepository>()> importer;
        std::function<QCoro::Task<std::optional<Asset>>(QString id)> readAsset;
    };

    RelationshipPickerState(Dependencies dependencies, Asset anchor, RelationshipLinkIntent intent, QList<Asset> others,
                            QObject *parent = nullptr);
    ~RelationshipPickerState() override;

    AppScope *scope() const;
    QString title() const;
    QString prompt() const;
    QString confirmLabel() const;
    QString kind() const { return linkIntentKind(m_intent); }
    bool showSwap() const { return kind() != QLatin1String("reference"); }
    bool canChangeIntent() const;
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }
    bool reviewing() const { return m_reviewing; }
    int selectedCount() const { return int(m_selected.size()); }
    QString selectedCountText() const;
    QList<RelationshipAssetGroup> groups() const { return m_plan.groups; }
    bool sideBySide() const { return m_plan.sideBySide; }
    bool arrowAfterFirst() const { return m_plan.arrowAfterFirst; }
    QString helpText() const { return m_plan.help; }
    bool compact() const { return kind() == QLatin1String("reference"); }
    bool showFormat() const { return kind() == QLatin1String("archive") && !m_intent.reverse(); }
    QStringList formatLabels() const;
    int formatIndex() const;
    AssetPickerController *controller() const { return m_controller; }
    QString changeSelectionLabel() const;
    QString changeDirectionLabel() const;
    QString closeTooltip() const;
    QString usedToCreateLabel() const;
    QString formatLabel() const;
    QString importLabel() const;
    const RelationshipLinkIntent &intent() const { return m_intent; }
    int pendingImports() const { return int(m_pending.size()); }
    const QList<Asset> &selected() const { return m_selected; }

    Q_INVOKABLE void changeSelection();
    Q_INVOKABLE void swapDirection();
    Q_INVOKABLE void chooseFormat(int index);
    // The confirm bar's button in review: saves the chosen assets.
    Q_INVOKABLE void confirmReview();
    Q_INVOKABLE void showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const;
    // The toolbar's import: files chosen (or, after a failure, those still pending) are imported
    // and linked one at a time; the dialog closes once every one is linked.
    Q_INVOKABLE void importFiles() { runImport(); }
    QCoro::Task<void> runImport();

    void changeIntent(const RelationshipLinkIntent &intent);
    QCoro::Task<void> save(QList<Asset> assets);

signals:
    void titleChanged();
    void promptChanged();
    void confirmLabelChanged();
    void kindChanged();
    void showSwapChanged();
    void canChangeIntentChanged();
    void savingChanged();
    void errorTextChanged();
    void reviewingChanged();
    void selectedCountChanged();
    void selectedCountTextChanged();
    void groupsChanged();
    void sideBySideChanged();
    void arrowAfterFirstChanged();
    void helpTextChanged();
    void compactChanged();
    void showFormatChanged();
    void formatLabelsChanged();
    void formatIndexChanged();
    void controllerChanged();
    // The links were made: the dialog closes with true.
    void finished();

private:
    const AppLocalizations &texts() const;
    bool canSave();
    void rebuild();
    void makeController();
    QList<RelationshipRoleDefinition> formats() const;

    Dependencies m_deps;
    Asset m_anchor;
    RelationshipLinkIntent m_intent;
    QList<Asset> m_selected;
    bool m_reviewing;
    bool m_saving = false;
    QString m_errorText;
    RelationshipWorkspacePlan m_plan;
    QPointer<AssetPickerController> m_controller;
    QList<RelationshipImportFile> m_pending;  // chosen, not yet linked, in pick order
    QHash<QString, QString> m_imported;        // path to asset id: a retry links what it imported
    PropertyNotifier m_notifier;
};
