// The duplicate question as the user sees it: the incoming (or trashed) version on the left, one
// library version on the right, the ranked candidates to compare, and whether the import's tags
// and folders are merged into a kept library version. The state decides everything the dialog
// draws and answers one map; the dialog only draws it.
#pragma once

#include "duplicate_resolver.h"
#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppLocalizations;
#include "widgets/thumbnails/asset_thumbnail_sources.h"

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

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

// One side of the comparison as the dialog draws it: the badge over the preview, the name, size
// and status lines, the preview (a library thumbnail, a picture or video file, or an icon) and
// the version's folders and tags under their headings.
class DuplicateCard {
    Q_GADGET
    QML_VALUE_TYPE(duplicateCard)
    Q_PROPERTY(QString badge MEMBER badge)
    // "imported", "trashed" or "library": the badge's colour.
    Q_PROPERTY(QString badgeKind MEMBER badgeKind)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString sizeText MEMBER sizeText)
    Q_PROPERTY(QString statusLine MEMBER statusLine)
    Q_PROPERTY(int statusGap MEMBER statusGap)
    // "thumbnail", "image", "video" or "icon"; the source of an image or a video, the key that
    // names the preview (a new key makes a new player), the icon's name.
    Q_PROPERTY(QString previewKind MEMBER previewKind)
    Q_PROPERTY(QString previewSource MEMBER previewSource)
    Q_PROPERTY(QString previewKey MEMBER previewKey)
    Q_PROPERTY(QString previewIcon MEMBER previewIcon)
    Q_PROPERTY(QString folderHeading MEMBER folderHeading)
    Q_PROPERTY(QStringList folderLines MEMBER folderLines)
    Q_PROPERTY(QString tagHeading MEMBER tagHeading)
    Q_PROPERTY(QStringList tagNames MEMBER tagNames)
    Q_PROPERTY(QString noFolders MEMBER noFolders)
    Q_PROPERTY(QString noTags MEMBER noTags)

public:
    QString badge;
    QString badgeKind;
    bool selected = false;
    QString name;
    QString sizeText;
    QString statusLine;
    int statusGap = 4;
    QString previewKind;
    QString previewSource;
    QString previewKey;
    QString previewIcon;
    QString folderHeading;
    QStringList folderLines;
    QString tagHeading;
    QStringList tagNames;
    QString noFolders;
    QString noTags;

    bool operator==(const DuplicateCard &) const = default;
};

// One ranked candidate of the strip above the cards.
class DuplicateCandidateRow {
    Q_GADGET
    Q_PROPERTY(QString number MEMBER number)         // "#2"
    Q_PROPERTY(QString confidence MEMBER confidence) // "89%"
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString signalsCount MEMBER signalsCount)
    Q_PROPERTY(QStringList signalLabels MEMBER signalLabels)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString number;
    QString confidence;
    QString name;
    QString signalsCount;
    QStringList signalLabels;
    bool selected = false;

    bool operator==(const DuplicateCandidateRow &) const = default;
};

Q_DECLARE_METATYPE(DuplicateCard)
Q_DECLARE_METATYPE(DuplicateCandidateRow)

// The strip's rows, in the engine's order.
class DuplicateCandidateRows : public ListModel<DuplicateCandidateRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the duplicate question")
public:
    explicit DuplicateCandidateRows(QObject *parent = nullptr);
};

class DuplicateAlertState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the duplicate question's host")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(bool keepExisting READ keepExisting NOTIFY keepExistingChanged)
    Q_PROPERTY(bool keepImported READ keepImported NOTIFY keepImportedChanged)
    Q_PROPERTY(bool mergeTags READ mergeTags NOTIFY mergeTagsChanged)
    Q_PROPERTY(bool mergeEnabled READ mergeEnabled NOTIFY mergeEnabledChanged)
    Q_PROPERTY(int selectedCandidateIndex READ selectedCandidateIndex NOTIFY selectedCandidateIndexChanged)
    Q_PROPERTY(bool showsCandidates READ showsCandidates CONSTANT)
    Q_PROPERTY(DuplicateCandidateRows *candidateRows READ candidateRows CONSTANT)
    Q_PROPERTY(DuplicateCard leftCard READ leftCard NOTIFY leftCardChanged)
    Q_PROPERTY(DuplicateCard rightCard READ rightCard NOTIFY rightCardChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY primaryLabelChanged)
    Q_PROPERTY(QString resolution READ resolutionName NOTIFY resolutionChanged)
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

    AppScope *scope() const;
    QString title() const;
    QString subtitle() const;
    bool keepExisting() const { return m_keepExisting; }
    bool keepImported() const { return m_keepImported; }
    bool mergeTags() const { return m_mergeTags; }
    bool mergeEnabled() const { return resolution() != DuplicateResolution::replaceExisting; }
    int selectedCandidateIndex() const { return m_selectedCandidateIndex; }
    bool showsCandidates() const { return !m_in.candidates.isEmpty(); }
    DuplicateCandidateRows *candidateRows() const { return m_candidateRows; }
    DuplicateCard leftCard() const;
    DuplicateCard rightCard() const;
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
    Q_INVOKABLE void refreshTexts() { publish(); }

signals:
    void titleChanged();
    void subtitleChanged();
    void keepExistingChanged();
    void keepImportedChanged();
    void mergeTagsChanged();
    void mergeEnabledChanged();
    void selectedCandidateIndexChanged();
    void leftCardChanged();
    void rightCardChanged();
    void primaryLabelChanged();
    void resolutionChanged();

private:
    DuplicateCard assetCard(const Asset &asset, const QString &badge, const QString &badgeKind, bool selected) const;
    DuplicateCard newFileCard(const QString &badge, bool selected) const;
    DuplicateCard metadata(const QString &folderLabel, const QStringList &folders, const QString &tagLabel,
                           const QStringList &tags) const;
    QList<DuplicateCandidateRow> candidates() const;
    // After a choice or a new language: the rows, then each property that changed.
    void publish();
    const AppLocalizations &texts() const { return m_texts(); }

    Inputs m_in;
    std::function<const AppLocalizations &()> m_texts;
    bool m_keepExisting = true;
    bool m_keepImported = false;
    bool m_mergeTags = true;
    int m_selectedCandidateIndex = 0;
    DuplicateCandidateRows *m_candidateRows = nullptr;
    PropertyNotifier m_notifier;
};

// The dialog's answer as the import takes it: a closed dialog (no map) is cancel with merge on;
// a missing "selectedAssetId" is the existing asset, a missing "mergeTags" is on.
DuplicateResolutionResult duplicateAnswerFrom(const QVariant &answer, const QString &existingAssetId);
