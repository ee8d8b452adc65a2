// The duplicate question as the user sees it: the incoming (or trashed) version on the left, one
// library version on the right, the ranked candidates to compare, and whether the import's tags
// and folders are merged into a kept library version. The state decides everything the dialog
// draws and answers one map; the dialog only draws it.
#pragma once

#include "duplicate_resolver.h"
#include "core/providers/app_scope.h"
#include "engine_types.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppLocalizations;
#include "widgets/thumbnails/asset_thumbnail_sources.h"

// A ranked candidate whose asset still exists, in the engine's order.
struct DuplicateCandidateEntry {
    Asset asset;
    int confidence = 0;
    QStringList signals_;
};

// The label of an engine match signal; both spellings of an id are known.
QString duplicateSignalLabel(const AppLocalizations &texts, const QString &signalId);
// Bytes as kilobytes with one decimal: 1536 → "1.5 KB" ("1.5 Ko").
QString duplicateSizeText(const AppLocalizations &texts, qint64 bytes);
// Trimmed, non-empty, each spelling once regardless of case; order and first spelling kept.
QStringList uniqueLabels(const QStringList &values);
// "A / B" for folder B under A; nothing when the tree does not hold the id.
std::optional<QString> folderPath(const QList<Folder> &tree, const QString &folderId);
QStringList assetFolderPaths(const Asset &asset, const QList<Folder> &tree);
QStringList newFolderPaths(const QStringList &requestedNames, const QStringList &requestedIds, const QList<Folder> &tree);
QStringList assetTagNames(const Asset &asset);
bool isDuplicateVideoPath(const QString &path);
// What a library video plays from: the loopback URL of an encrypted file, an absolute path, or
// the path inside the library; nothing when it cannot be reached.
std::optional<QString> assetPlaybackSource(const Asset &asset, const std::optional<QString> &libraryPath,
                                           const std::function<std::optional<QString>(const QString &assetId)> &loopbackUrl);
// Whether a preview may open `source` itself: only an absolute file on this machine (a path or a
// file: URL). Paths come from engine events, so a network address is never opened.
bool isLocalPreviewSource(const QString &source);
// The placeholder shown when the existing asset is gone.
Asset missingExistingAsset(const QString &assetId, const QString &fileHash);

class DuplicateAlertState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the duplicate question's host")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool keepExisting READ keepExisting NOTIFY changed)
    Q_PROPERTY(bool keepImported READ keepImported NOTIFY changed)
    Q_PROPERTY(bool mergeTags READ mergeTags NOTIFY changed)
    Q_PROPERTY(bool mergeEnabled READ mergeEnabled NOTIFY changed)
    Q_PROPERTY(int selectedCandidateIndex READ selectedCandidateIndex NOTIFY changed)
    Q_PROPERTY(bool showsCandidates READ showsCandidates NOTIFY changed)
    Q_PROPERTY(QVariantList candidateRows READ candidateRows NOTIFY changed)
    Q_PROPERTY(QVariantMap leftCard READ leftCard NOTIFY changed)
    Q_PROPERTY(QVariantMap rightCard READ rightCard NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QString resolution READ resolutionName NOTIFY changed)
    // The window's scope, for the thumbnails of library assets.
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)

public:
    struct Inputs {
        Asset existingAsset;
        QString newFilePath;
        std::optional<QString> newPreviewPath;
        std::optional<Asset> trashedAsset;
        bool isRestoreConflict = false;
        QList<DuplicateMatchCandidate> matchCandidates;
        QList<DuplicateCandidateEntry> candidates;
        QStringList requestedFolderIds;
        QStringList requestedFolderNames;
        QStringList requestedTagNames;
        // The library's folder tree (empty while it loads) and its folder.
        QList<Folder> folderTree;
        std::optional<QString> libraryPath;
        // The loopback address of an encrypted asset's file, nothing while the server is unknown.
        std::function<std::optional<QString>(const QString &assetId)> loopbackUrl;
        // Whether a file exists and its length; the disk when unset.
        std::function<std::optional<qint64>(const QString &path)> fileLength;
        QPointer<AppScope> scope;
    };

    DuplicateAlertState(Inputs inputs, std::function<const AppLocalizations &()> texts, QObject *parent = nullptr);

    AppScope *scope() const { return m_in.scope; }
    QString title() const;
    QString subtitle() const;
    bool keepExisting() const { return m_keepExisting; }
    bool keepImported() const { return m_keepImported; }
    bool mergeTags() const { return m_mergeTags; }
    bool mergeEnabled() const { return resolution() != DuplicateResolution::replaceExisting; }
    int selectedCandidateIndex() const { return m_selectedCandidateIndex; }
    bool showsCandidates() const { return !m_in.candidates.isEmpty(); }
    QVariantList candidateRows() const;
    QVariantMap leftCard() const;
    QVariantMap rightCard() const;
    QString primaryLabel() const;
    DuplicateResolution resolution() const;
    QString resolutionName() const;
    const Asset &selectedExistingAsset() const;

    // A tap on the right card: at least one side always stays kept.
    Q_INVOKABLE void toggleExisting();
    Q_INVOKABLE void toggleImported();
    Q_INVOKABLE void selectCandidate(int index);
    // The merge row; nothing while it is disabled.
    Q_INVOKABLE void toggleMerge();
    Q_INVOKABLE void setMergeTags(bool on);
    // {"resolution", "mergeTags", "selectedAssetId"}; the resolution by its name.
    Q_INVOKABLE QVariantMap result() const;
    // Shows a card's library asset in a thumbnail: the right card's, or the fallback of a new
    // file that cannot be previewed.
    Q_INVOKABLE void showAsset(AssetThumbnailSources *thumbnail, const QString &which) const;
    // The language changed: the texts are read again.
    Q_INVOKABLE void refreshTexts() { emit changed(); }

signals:
    void changed();

private:
    QVariantMap assetCard(const Asset &asset, const QString &badge, const QString &badgeKind, bool selected) const;
    QVariantMap newFileCard(const QString &badge, bool selected) const;
    QVariantMap metadata(const QString &folderLabel, const QStringList &folders, const QString &tagLabel,
                         const QStringList &tags) const;
    const AppLocalizations &texts() const { return m_texts(); }

    Inputs m_in;
    std::function<const AppLocalizations &()> m_texts;
    bool m_keepExisting = true;
    bool m_keepImported = false;
    bool m_mergeTags = true;
    int m_selectedCandidateIndex = 0;
};

// The dialog's answer as the import takes it: a closed dialog (no map) is cancel with merge on;
// a missing "selectedAssetId" is the existing asset, a missing "mergeTags" is on.
DuplicateResolutionResult duplicateAnswerFrom(const QVariant &answer, const QString &existingAssetId);
