/*
 * Turns the inputs of one duplicate question, and the choices made in it, into ready-made texts
 * and cards, and turns the answer back into a typed resolution. The free functions work out
 * labels, folder paths, sizes and playable sources; DuplicateAlertState combines them with two
 * keep flags, a merge flag and a candidate index. A change to any of these runs publish(), which
 * rebuilds the candidate rows and then reports the properties. The cards are computed afresh on
 * each read, so they follow the flags without being stored. result() writes a map whose keys and
 * resolution names duplicateAnswerFrom() must read back unchanged.
 */
#include "duplicate_alert.h"

#include "localization/app_localizations.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "core/providers/app_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace {

// Each signal in its two spellings, and the key of its label.
struct SignalName {
    // Also the key handed to the label message, whichever spelling the engine sent.
    const char *snake;
    const char *camel;
};
constexpr SignalName kSignals[] = {
    {"exact_sha256", "ExactSha256"},
    {"exact_fast_hash", "ExactFastHash"},
    {"same_canonical_source_url", "SameCanonicalSourceUrl"},
    {"same_file_size", "SameFileSize"},
    {"near_file_size", "NearFileSize"},
    {"same_duration", "SameDuration"},
    {"same_dimensions", "SameDimensions"},
    {"same_normalized_filename", "SameNormalizedFilename"},
    {"same_mime_family", "SameMimeFamily"},
    {"matching_requested_folder", "MatchingRequestedFolder"},
    {"matching_requested_tags", "MatchingRequestedTags"},
    {"similar_color_palette", "SimilarColorPalette"},
    {"similar_thumbnail", "SimilarThumbnail"},
    {"different_file_hash", "DifferentFileHash"},
};

// Depth-first search that keeps the names from the root to the current folder in `trail`. For B
// under A the trail grows to [A, B] and `found` becomes "A / B". `found` is written only on a
// match, and the first folder with the id wins.
bool walkFolderPath(const QList<Folder> &folders, const QString &id, QStringList &trail, QString &found)
{
    for (const Folder &f : folders) {
        trail.append(f.name);
        if (f.id == id) {
            found = trail.join(QStringLiteral(" / "));
            return true;
        }
        if (walkFolderPath(f.children, id, trail, found))
            return true;
        // Takes this folder off again before its next sibling is tried; otherwise the sibling's
        // path would contain it.
        trail.removeLast();
    }
    return false;
}

std::optional<qint64> diskLength(const QString &path)
{
    // Tested first, so that a network address from an event never reaches the disk query below.
    if (!isLocalPreviewSource(path))
        return std::nullopt;
    const QFileInfo info(path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return info.size();
}

QString localPathOf(const QString &source)
{
    return source.startsWith(QLatin1String("file:")) ? QUrl(source).toLocalFile() : source;
}

} // namespace

// Both spellings lead to the snake one: "ExactSha256" is looked up as "exact_sha256". The
// comparison is exact, and an id outside the table gets the "other" label.
QString duplicateSignalLabel(const AppLocalizations &texts, const QString &signalId)
{
    for (const SignalName &s : kSignals)
        if (signalId == QLatin1String(s.snake) || signalId == QLatin1String(s.camel))
            return texts.select(QStringLiteral("duplicateSignalLabel"), QString::fromLatin1(s.snake));
    return texts.select(QStringLiteral("duplicateSignalLabel"), QStringLiteral("other"));
}

QString duplicateSizeText(const AppLocalizations &texts, qint64 bytes)
{
    // Dividing by 1024.0 keeps the fraction that integer division would drop. The message supplies
    // the unit and its place.
    return fillMessage(texts.duplicateSizeKilobytes(), {{QStringLiteral("size"), QString::number(bytes / 1024.0, 'f', 1)}});
}

// Lower case serves only the comparison: "Cats", " cats " and "Dogs" give "Cats", "Dogs".
QStringList uniqueLabels(const QStringList &values)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString folded = trimmed.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append(trimmed);
    }
    return out;
}

std::optional<QString> folderPath(const QList<Folder> &tree, const QString &folderId)
{
    QStringList trail;
    QString found;
    if (walkFolderPath(tree, folderId, trail, found))
        return found;
    return std::nullopt;
}

QStringList assetFolderPaths(const Asset &asset, const QList<Folder> &tree)
{
    QStringList lines;
    // A folder the tree does not hold, as while the tree is still empty, shows its bare name
    // instead of a path.
    for (const Folder &f : asset.folders)
        lines.append(folderPath(tree, f.id).value_or(f.name));
    return uniqueLabels(lines);
}

// Names come first, then the ids as paths. A requested name "Art" and the id of a top-level folder
// "Art" therefore make one line. An id the tree does not hold is shown as it is.
QStringList newFolderPaths(const QStringList &requestedNames, const QStringList &requestedIds, const QList<Folder> &tree)
{
    QStringList lines = requestedNames;
    for (const QString &id : requestedIds)
        lines.append(folderPath(tree, id).value_or(id));
    return uniqueLabels(lines);
}

QStringList assetTagNames(const Asset &asset)
{
    // An empty flat list counts as absent, so the grouped tags are still consulted. A tag that
    // sits in two groups is shown once.
    if (asset.tagNames && !asset.tagNames->isEmpty())
        return uniqueLabels(*asset.tagNames);
    QStringList names;
    for (const auto &[group, tags] : asset.groupedTags)
        for (const Tag &tag : tags)
            names.append(tag.name);
    return uniqueLabels(names);
}

// Goes by the ending alone, in either case, so it also answers for a file that is not on disk.
bool isDuplicateVideoPath(const QString &path)
{
    const QString lower = path.toLower();
    for (const char *ext : {".mp4", ".webm", ".mov", ".mkv", ".avi", ".m4v"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

std::optional<QString> assetPlaybackSource(const Asset &asset, const std::optional<QString> &libraryPath,
                                           const std::function<std::optional<QString>(const QString &assetId)> &loopbackUrl)
{
    // Must precede the absolute-path test: a .qrx file with an absolute path would otherwise be
    // returned as a plain file instead of its loopback URL.
    if (asset.filePath.toLower().endsWith(QLatin1String(".qrx")))
        return loopbackUrl ? loopbackUrl(asset.id) : std::nullopt;
    if (QDir::isAbsolutePath(asset.filePath))
        return asset.filePath;
    if (!libraryPath || libraryPath->isEmpty())
        return std::nullopt;
    // Only joins the two paths; whether the file exists is not checked.
    return QDir(*libraryPath).filePath(asset.filePath);
}

bool isLocalPreviewSource(const QString &source)
{
    if (source.isEmpty())
        return false;
    if (source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(source);
        return url.isLocalFile() && url.host().isEmpty() && QDir::isAbsolutePath(url.toLocalFile());
    }
    // Anything else with a scheme ("http://", "smb://", "data:") is not a file of this machine.
    const QUrl url(source);
    // A one-letter scheme is a drive: "C:/a.png" parses with scheme "c" and must go on to the
    // absolute-path test. The last test then turns away "//server/share" paths, which name another
    // machine.
    if (!url.scheme().isEmpty() && url.scheme().size() > 1)
        return false;
    return QDir::isAbsolutePath(source) && !source.startsWith(QLatin1String("//"));
}

Asset missingExistingAsset(const QString &assetId, const QString &fileHash)
{
    Asset placeholder;
    placeholder.id = assetId;
    placeholder.filename = QStringLiteral("Existing Asset (Not Found)");
    // Not a video type, so assetCard() gives the placeholder a thumbnail preview and looks for no
    // playback source.
    placeholder.mimeType = QStringLiteral("unknown");
    placeholder.fileHash = fileHash;
    placeholder.isManaged = true;
    placeholder.isMissing = false;
    return placeholder;
}

// The last function returns the row's number, which candidates() makes from the position, so no
// two rows of a list share it.
DuplicateCandidateRows::DuplicateCandidateRows(QObject *parent)
    : ListModel<DuplicateCandidateRow>(
          {{"number", [](const DuplicateCandidateRow &r) { return QVariant(r.number); }},
           {"confidence", [](const DuplicateCandidateRow &r) { return QVariant(r.confidence); }},
           {"name", [](const DuplicateCandidateRow &r) { return QVariant(r.name); }},
           {"signalsCount", [](const DuplicateCandidateRow &r) { return QVariant(r.signalsCount); }},
           {"signalLabels", [](const DuplicateCandidateRow &r) { return QVariant(r.signalLabels); }},
           {"selected", [](const DuplicateCandidateRow &r) { return QVariant(r.selected); }}},
          [](const DuplicateCandidateRow &r) { return r.number; }, parent)
{
}

DuplicateAlertState::DuplicateAlertState(Inputs inputs, std::function<const AppLocalizations &()> texts, QObject *parent)
    : QObject(parent), m_in(std::move(inputs)), m_texts(std::move(texts)), m_candidateRows(new DuplicateCandidateRows(this))
{
    // newFileCard() calls fileLength without a test, and an empty std::function throws. The
    // default must therefore be in place before a card is first read.
    if (!m_in.fileLength)
        m_in.fileLength = diskLength;
    m_candidateRows->setItems(candidates());
    m_notifier.prime(*this);
}

void DuplicateAlertState::publish()
{
    // The rows are rebuilt whole because they hold both the selected mark and translated labels,
    // so a new choice and a new language each change them.
    m_candidateRows->setItems(candidates());
    m_notifier.publish(*this);
}

QString DuplicateAlertState::title() const
{
    if (m_in.isRestoreConflict)
        return texts().duplicateRestoreTitle();
    // Decided by the engine's matches, not by `candidates`, which decides whether the strip is
    // shown. The title can therefore speak of possible duplicates while no strip is visible.
    return m_in.matchCandidates.isEmpty() ? texts().duplicateExistsTitle() : texts().duplicatePossibleTitle();
}

QString DuplicateAlertState::subtitle() const
{
    if (m_in.isRestoreConflict)
        return texts().duplicateRestoreSubtitle();
    return m_in.matchCandidates.isEmpty() ? texts().duplicateExistsSubtitle() : texts().duplicatePossibleSubtitle();
}

// Both kept is keepBoth, only the imported one is replaceExisting, and what remains is
// useExisting. The toggles leave at least one flag on, so the last case means only the existing
// one. Cancel does not arise here; it comes from duplicateAnswerFrom().
DuplicateResolution DuplicateAlertState::resolution() const
{
    if (m_keepExisting && m_keepImported)
        return DuplicateResolution::keepBoth;
    return m_keepImported ? DuplicateResolution::replaceExisting : DuplicateResolution::useExisting;
}

// duplicateAnswerFrom() compares against these exact names; one changed here alone would be read
// back as cancel.
QString DuplicateAlertState::resolutionName() const
{
    switch (resolution()) {
    case DuplicateResolution::replaceExisting:
        return QStringLiteral("replaceExisting");
    case DuplicateResolution::keepBoth:
        return QStringLiteral("keepBoth");
    case DuplicateResolution::useExisting:
        return QStringLiteral("useExisting");
    case DuplicateResolution::cancel:
        break;
    }
    return QStringLiteral("cancel");
}

// The reference points into m_in and lives as long as this state. Without candidates it is the
// asset the question was opened with.
const Asset &DuplicateAlertState::selectedExistingAsset() const
{
    if (m_in.candidates.isEmpty())
        return m_in.existingAsset;
    const int index = m_selectedCandidateIndex < m_in.candidates.size() ? m_selectedCandidateIndex : 0;
    return m_in.candidates.at(index).asset;
}

QString DuplicateAlertState::primaryLabel() const
{
    return m_keepExisting && m_keepImported ? texts().duplicateKeepBoth() : texts().duplicateFinalise();
}

void DuplicateAlertState::toggleExisting()
{
    m_keepExisting = !m_keepExisting;
    // Switching off the only kept side switches it back on. From the starting state (existing
    // kept, imported not) a tap here changes nothing; the imported side has to be switched on
    // first.
    if (!m_keepExisting && !m_keepImported)
        m_keepExisting = true;
    publish();
}

void DuplicateAlertState::toggleImported()
{
    m_keepImported = !m_keepImported;
    if (!m_keepExisting && !m_keepImported)
        m_keepImported = true;
    publish();
}

// An index outside the list leaves the choice as it was. A valid one changes the right card and
// the id in result(), but not which sides are kept.
void DuplicateAlertState::selectCandidate(int index)
{
    if (index < 0 || index >= m_in.candidates.size())
        return;
    m_selectedCandidateIndex = index;
    publish();
}

void DuplicateAlertState::toggleMerge()
{
    if (mergeEnabled())
        setMergeTags(!m_mergeTags);
}

void DuplicateAlertState::setMergeTags(bool on)
{
    // An unchanged value ends here, without rebuilding the rows. While only the imported side is
    // kept, the stored choice cannot be changed, and it is still there when merging is enabled
    // again.
    if (!mergeEnabled() || on == m_mergeTags)
        return;
    m_mergeTags = on;
    publish();
}

QVariantMap DuplicateAlertState::result() const
{
    return {{QStringLiteral("resolution"), resolutionName()},
            {QStringLiteral("mergeTags"), m_mergeTags},
            {QStringLiteral("selectedAssetId"), selectedExistingAsset().id}};
}

QList<DuplicateCandidateRow> DuplicateAlertState::candidates() const
{
    QList<DuplicateCandidateRow> rows;
    for (int i = 0; i < m_in.candidates.size(); ++i) {
        const DuplicateCandidateEntry &entry = m_in.candidates.at(i);
        DuplicateCandidateRow row;
        for (const QString &id : entry.signals_)
            row.signalLabels.append(duplicateSignalLabel(texts(), id));
        row.number = QStringLiteral("#%1").arg(i + 1);
        // Only "%1" is replaced; the last percent sign stays, so 89 gives "89%".
        row.confidence = QStringLiteral("%1%").arg(entry.confidence);
        row.name = entry.asset.filename;
        row.signalsCount = texts().desktopDuplicateSignalsCount(entry.signals_.size());
        row.selected = i == m_selectedCandidateIndex;
        rows.append(row);
    }
    return rows;
}

// The part both kinds of card share. The "none" texts are filled in even when there are folders or
// tags, so whoever draws the card has to look at the lists.
DuplicateCard DuplicateAlertState::metadata(const QString &folderLabel, const QStringList &folders, const QString &tagLabel,
                                            const QStringList &tags) const
{
    DuplicateCard card;
    card.folderHeading = folderLabel.toUpper();
    card.folderLines = folders;
    card.tagHeading = tagLabel.toUpper();
    card.tagNames = tags;
    card.noFolders = texts().duplicateNoFolders();
    card.noTags = texts().duplicateNoTags();
    return card;
}

DuplicateCard DuplicateAlertState::assetCard(const Asset &asset, const QString &badge, const QString &badgeKind, bool selected) const
{
    DuplicateCard card = metadata(texts().duplicateFolders(), assetFolderPaths(asset, m_in.folderTree), texts().duplicateTags(),
                                  assetTagNames(asset));
    card.badge = badge;
    card.badgeKind = badgeKind;
    card.selected = selected;
    card.name = asset.filename;
    card.sizeText = duplicateSizeText(texts(), asset.fileSize);
    // Keeps what stands before the first 'T' of the timestamp, which is the day; a text without a
    // 'T' is used whole.
    card.statusLine = fillMessage(texts().duplicateImportedOn(), {{QStringLiteral("date"), asset.importedAt.section(QLatin1Char('T'), 0, 0)}});
    card.statusGap = 4;
    // The MIME type decides here, not the file name. A video without a reachable source falls back
    // to the thumbnail below.
    const std::optional<QString> playback = asset.mimeType.startsWith(QLatin1String("video"))
                                                ? assetPlaybackSource(asset, m_in.libraryPath, m_in.loopbackUrl)
                                                : std::nullopt;
    if (playback) {
        card.previewKind = QStringLiteral("video");
        card.previewSource = *playback;
        // The asset's id in the key gives each candidate its own, so choosing another one changes
        // the key.
        card.previewKey = QStringLiteral("duplicate-video-") + asset.id;
    } else {
        card.previewKind = QStringLiteral("thumbnail");
        card.previewKey = QStringLiteral("duplicate-preview-") + asset.id;
    }
    return card;
}

DuplicateCard DuplicateAlertState::newFileCard(const QString &badge, bool selected) const
{
    DuplicateCard card = metadata(texts().duplicateRequestedFolders(),
                                  newFolderPaths(m_in.requestedFolderNames, m_in.requestedFolderIds, m_in.folderTree),
                                  texts().duplicateRequestedTags(), uniqueLabels(m_in.requestedTagNames));
    const QString path = m_in.newFilePath;
    const std::optional<qint64> length = m_in.fileLength(path);
    // Taken as a local path, a '#' or '?' stays part of the name; parsed as URL text, it would cut
    // the name short.
    QString name = QUrl::fromLocalFile(localPathOf(path)).fileName();
    if (name.isEmpty())
        name = path.section(QLatin1Char('/'), -1);
    card.badge = badge;
    card.badgeKind = QStringLiteral("imported");
    card.selected = selected;
    card.name = name;
    // A file without a known length shows as 0 kilobytes.
    card.sizeText = duplicateSizeText(texts(), length.value_or(0));
    card.statusLine = texts().duplicateReadyToFinalize();
    card.statusGap = 2;

    // The paths come from engine events: only a file of this machine is ever opened.
    const bool exists = length.has_value();
    const bool video = isDuplicateVideoPath(path);
    auto icon = [&card](const QString &name) {
        card.previewKind = QStringLiteral("icon");
        card.previewIcon = name;
    };
    // The order of the branches matters: a video on disk plays even if a preview picture was
    // supplied, and the picture comes before the file itself for everything else.
    if (video && exists) {
        card.previewKind = QStringLiteral("video");
        // A plain path, whereas the image branches below give a file: URL; previewKind tells a
        // reader which to expect.
        card.previewSource = localPathOf(path);
        card.previewKey = QStringLiteral("duplicate-new-video-") + path;
    } else if (m_in.newPreviewPath) {
        if (isLocalPreviewSource(*m_in.newPreviewPath)) {
            card.previewKind = QStringLiteral("image");
            card.previewSource = QUrl::fromLocalFile(localPathOf(*m_in.newPreviewPath)).toString();
            card.previewKey = QStringLiteral("duplicate-new-preview-") + *m_in.newPreviewPath;
        } else {
            // A supplied preview that is not local ends in the icon; the new file itself is not
            // tried in its place.
            icon(QStringLiteral("upload"));
        }
    } else if (isAudioThumbnailExtension(thumbnailExtension(path))) {
        // A sound file is no picture: decoding it would show a good file as broken.
        icon(QStringLiteral("music_note"));
    } else if (!video) {
        if (exists) {
            card.previewKind = QStringLiteral("image");
            card.previewSource = QUrl::fromLocalFile(localPathOf(path)).toString();
            card.previewKey = QStringLiteral("duplicate-new-preview-") + path;
        } else {
            icon(QStringLiteral("upload"));
        }
    } else if (!m_in.matchCandidates.isEmpty()) {
        // Reached by a video that is not on disk and has no preview. With matches it gets a
        // neutral icon, without them the thumbnail of the existing asset.
        icon(QStringLiteral("movie"));
    } else {
        card.previewKind = QStringLiteral("thumbnail");
        // Names existingAsset because showAsset() loads that same asset for "fallback".
        card.previewKey = QStringLiteral("duplicate-new-fallback-") + m_in.existingAsset.id;
    }
    return card;
}

DuplicateCard DuplicateAlertState::leftCard() const
{
    // The trashed version takes the place of the import, so m_keepImported stands for keeping it.
    // A restore conflict without a trashed asset still shows the new file.
    if (m_in.isRestoreConflict && m_in.trashedAsset)
        return assetCard(*m_in.trashedAsset, texts().duplicateBadgeTrashed(), QStringLiteral("trashed"), m_keepImported);
    return newFileCard(texts().duplicateBadgeImported(), m_keepImported);
}

DuplicateCard DuplicateAlertState::rightCard() const
{
    QString badge;
    if (m_in.isRestoreConflict)
        badge = texts().duplicateBadgeActive();
    else if (!m_in.candidates.isEmpty())
        badge = fillMessage(texts().duplicateBadgeCandidate(), {{QStringLiteral("n"), QString::number(m_selectedCandidateIndex + 1)}});
    else
        badge = texts().duplicateBadgeExisting();
    return assetCard(selectedExistingAsset(), badge, QStringLiteral("library"), m_keepExisting);
}

// "left" has its own asset only in a restore conflict with a trashed version; in other cases it
// gets the right card's asset, as does any unknown name.
void DuplicateAlertState::showAsset(AssetThumbnailSources *thumbnail, const QString &which) const
{
    if (!thumbnail)
        return;
    if (m_in.scope)
        thumbnail->setScope(m_in.scope);
    if (which == QLatin1String("left") && m_in.isRestoreConflict && m_in.trashedAsset)
        thumbnail->setAsset(*m_in.trashedAsset);
    else if (which == QLatin1String("fallback"))
        thumbnail->setAsset(m_in.existingAsset);
    else
        thumbnail->setAsset(selectedExistingAsset());
}

DuplicateResolutionResult duplicateAnswerFrom(const QVariant &answer, const QString &existingAssetId)
{
    // These defaults are the whole answer for a closed dialog: a value that is no map converts to
    // an empty one, its resolution matches no name, and the function returns before reading the
    // other keys.
    DuplicateResolutionResult result{.resolution = DuplicateResolution::cancel, .selectedAssetId = existingAssetId, .mergeTags = true};
    const QVariantMap map = answer.toMap();
    const QString resolution = map.value(QStringLiteral("resolution")).toString();
    if (resolution == QLatin1String("replaceExisting"))
        result.resolution = DuplicateResolution::replaceExisting;
    else if (resolution == QLatin1String("keepBoth"))
        result.resolution = DuplicateResolution::keepBoth;
    else if (resolution == QLatin1String("useExisting"))
        result.resolution = DuplicateResolution::useExisting;
    else
        return result;
    const QVariant selected = map.value(QStringLiteral("selectedAssetId"));
    // An empty id counts as missing, so the result keeps the existing asset's id.
    if (selected.isValid() && !selected.toString().isEmpty())
        result.selectedAssetId = selected.toString();
    const QVariant merge = map.value(QStringLiteral("mergeTags"));
    result.mergeTags = !merge.isValid() || merge.toBool();
    return result;
}

// Null once the scope has been destroyed, since m_in holds it in a QPointer.
AppScope *DuplicateAlertState::scope() const { return m_in.scope; }
