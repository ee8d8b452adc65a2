// The duplicate question without a window: the dialog state's taps and answer, its texts in both
// languages, the cards' lists and previews, and the host that gathers the assets, shows the
// question and always answers it.
#include "features/asset_import/duplicate_alert.h"
#include "features/asset_import/duplicate_question_host.h"
#include "localization/app_localizations.h"

#include <QCoroSignal>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// The text getters in these tests return a reference to one of these two objects, so they live at
// namespace scope: the lambdas need no capture, and the reference stays valid for as long as a
// state or host keeps asking for texts.
const AppLocalizationsEn kEn;
const AppLocalizationsFr kFr;

// With no name given the file is called after the id, so asset("e1") becomes "e1.png"; the host
// tests use that name to tell whose question a dialog shows. The size and the import date come
// back on the asset card as "2.0 KB" and "2026-03-04".
Asset asset(const QString &id, const QString &name = {})
{
    Asset a;
    a.id = id;
    a.filename = name.isEmpty() ? id + QStringLiteral(".png") : name;
    a.fileSize = 2048;
    a.mimeType = QStringLiteral("image/png");
    a.importedAt = QStringLiteral("2026-03-04T10:11:12Z");
    return a;
}

// Children come in by value and are moved into the folder, so nested calls can write a whole tree
// in one expression.
Folder folder(const QString &id, const QString &name, QList<Folder> children = {})
{
    Folder f;
    f.id = id;
    f.name = name;
    f.children = std::move(children);
    return f;
}

// Candidates are the assets that could be loaded, match candidates the matches that were reported,
// and the two are filled separately. stateWith(0) still gets one match through std::max(0, 1),
// which is the case of matches whose assets have all vanished; stateWith(0, false) has neither.
std::unique_ptr<DuplicateAlertState> stateWith(int candidates, bool withMatches = true)
{
    DuplicateAlertState::Inputs in;
    in.existingAsset = asset(QStringLiteral("existing"));
    in.newFilePath = QStringLiteral("/nowhere/new.png");
    // Ids count from 1 while confidence falls from 90, so three candidates are c1 at 90, c2 at 89
    // and c3 at 88, already in ranked order.
    for (int i = 0; i < candidates; ++i)
        in.candidates.append({.asset = asset(QStringLiteral("c%1").arg(i + 1)), .confidence = 90 - i, .signals_ = {"exact_sha256"}});
    if (withMatches)
        for (int i = 0; i < std::max(candidates, 1); ++i)
            in.matchCandidates.append({.assetId = QStringLiteral("c%1").arg(i + 1), .confidence = 90 - i, .signals_ = {}});
    // No length means the new file counts as missing, so the tests built on this state do not
    // depend on the disk.
    in.fileLength = [](const QString &) { return std::nullopt; };
    return std::make_unique<DuplicateAlertState>(std::move(in), [] () -> const AppLocalizations & { return kEn; });
}

// The completer is left as the resolver makes it. It is a shared pointer, so a test can publish
// the resolver and then watch its own copy of the completer for the answer.
DuplicateResolver resolver(const QString &existing, QList<DuplicateMatchCandidate> candidates = {})
{
    DuplicateResolver r;
    r.existingAssetId = existing;
    r.newFilePath = QStringLiteral("/in/new.png");
    r.fileHash = QStringLiteral("hash");
    r.candidates = std::move(candidates);
    return r;
}

} // namespace

class DuplicateAlertTest : public QObject {
    Q_OBJECT

private slots:
    // Taps on the cards, the strip and the merge row, and the map the primary button answers.
    void tapSequences_data()
    {
        // The column names are looked up as strings by QFETCH and QTEST below, so a renamed column
        // has to be renamed there too. A tap is "left", "right", "merge" or "pick" followed by a
        // zero-based index.
        QTest::addColumn<int>("candidates");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("mergeTags");
        QTest::addColumn<bool>("mergeEnabled");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("rightBadge");

        // The starting point of each row: only the existing asset is kept and merging is on, so
        // the primary button answers useExisting without a tap.
        QTest::newRow("at once") << 0 << QStringList{} << "useExisting" << true << true << "existing" << "Finalise Selection" << "Existing";
        // The left tap adds the imported file to the kept existing one. Only this combination
        // changes the primary label.
        QTest::newRow("left keeps both") << 0 << QStringList{"left"} << "keepBoth" << true << true << "existing"
                                         << "Keep Both Versions" << "Existing";
        // Left keeps both, then right drops the existing asset, which leaves the imported file
        // alone. The merge row is disabled in that state, though its value stays true.
        QTest::newRow("left then right replaces") << 0 << QStringList{"left", "right"} << "replaceExisting" << true << false
                                                  << "existing" << "Finalise Selection" << "Existing";
        // The existing asset is the only kept side here, so dropping it would leave nothing to
        // keep and the tap has no effect.
        QTest::newRow("only kept side stays") << 0 << QStringList{"right"} << "useExisting" << true << true << "existing"
                                              << "Finalise Selection" << "Existing";
        // The first merge tap sets the value to false, and left then right disables the row. The
        // last merge tap comes while it is disabled and must not flip the value back, so the
        // answer still says false.
        QTest::newRow("merge off, then disabled keeps it") << 0 << QStringList{"merge", "left", "right", "merge"} << "replaceExisting"
                                                           << false << false << "existing" << "Finalise Selection" << "Existing";
        // Index 1 is the second candidate: the answer names c2, while the badge counts from 1 and
        // reads "Candidate 2".
        QTest::newRow("second of three") << 3 << QStringList{"pick1"} << "useExisting" << true << true << "c2" << "Finalise Selection"
                                         << "Candidate 2";
        // Valid indexes for three candidates are 0 to 2. Index 7 leaves the first one selected
        // instead of clearing or clamping the selection.
        QTest::newRow("pick beyond the list is ignored") << 3 << QStringList{"pick7"} << "useExisting" << true << true << "c1"
                                                         << "Finalise Selection" << "Candidate 1";
    }

    void tapSequences()
    {
        QFETCH(int, candidates);
        QFETCH(QStringList, taps);
        auto state = stateWith(candidates);
        // Taps run in the listed order, since the outcome depends on it. Whatever is not left,
        // right or merge is taken as a pick, and mid(4) cuts the word "pick" off before the number
        // is read.
        for (const QString &tap : taps) {
            if (tap == QLatin1String("left"))
                state->toggleImported();
            else if (tap == QLatin1String("right"))
                state->toggleExisting();
            else if (tap == QLatin1String("merge"))
                state->toggleMerge();
            else
                state->selectCandidate(tap.mid(4).toInt());
        }
        const QVariantMap result = state->result();
        // The answer holds exactly the resolution, the merge flag and the selected id; a new key
        // has to be added here on purpose.
        QCOMPARE(result.size(), 3);
        QTEST(result.value("resolution").toString(), "resolution");
        QTEST(result.value("mergeTags").toBool(), "mergeTags");
        QTEST(state->mergeEnabled(), "mergeEnabled");
        QTEST(result.value("selectedAssetId").toString(), "selected");
        QTEST(state->primaryLabel(), "primary");
        QTEST(state->rightCard().badge, "rightBadge");
        // Whatever the taps were, at least one side stays kept, otherwise the answer would have no
        // file to go on with.
        QVERIFY(state->keepExisting() || state->keepImported());
    }

    // A tap tells only what it changed: a binding to the title or the other card is not
    // re-evaluated, and a pick moves the strip's selection in place.
    void eachTapSignalsOnlyWhatItChanged()
    {
        auto state = stateWith(3);
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        const QMetaObject *meta = state->metaObject();
        // Starting at propertyOffset() leaves out what QObject itself declares, so only the
        // state's own properties are watched. A property added later is picked up here without a
        // change, and shows up in the lists below if a tap fires it.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Properties without a notify signal cannot be spied on. The property name is stored
            // next to its spy so that a failure names the property and not a signal index.
            if (property.hasNotifySignal())
                spies.emplace_back(QString::fromLatin1(property.name()), std::make_unique<QSignalSpy>(state.get(), property.notifySignal()));
        }
        // Reports the properties that fired since the last call and clears the spies, so each
        // check sees only the tap just before it. Sorting makes the result independent of the
        // order the properties are declared in.
        const auto fired = [&spies] {
            QStringList names;
            for (auto &[name, spy] : spies) {
                if (!spy->isEmpty())
                    names << name;
                spy->clear();
            }
            names.sort();
            return names;
        };
        // A reset would make a view rebuild the whole strip, while dataChanged touches single
        // rows. Both are counted to prove that a pick takes the second way.
        QSignalSpy resets(state->candidateRows(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(state->candidateRows(), &QAbstractItemModel::dataChanged);

        state->toggleImported();
        // Going from useExisting to keepBoth leaves the merge row enabled and the existing side
        // kept, so neither is in the list, and the right card is not told to redraw either.
        QCOMPARE(fired(), (QStringList{"keepImported", "leftCard", "primaryLabel", "resolution"}));
        state->selectCandidate(1);
        // The primary label and the resolution do not depend on which candidate is picked, so they
        // must stay silent here.
        QCOMPARE(fired(), (QStringList{"rightCard", "selectedCandidateIndex"}));
        QCOMPARE(moved.count(), 2); // the old pick and the new one
        QCOMPARE(resets.count(), 0);
        state->refreshTexts(); // the same language: nothing to redraw
        QCOMPARE(fired(), QStringList{});
    }

    // Titles by situation; with matches whose assets all vanished there is no strip.
    void titles()
    {
        // The title follows the reported matches and the strip follows the loaded candidates. That
        // is why the second state below has the duplicate title but no strip, and its right card
        // falls back to the plain "Existing" badge.
        auto none = stateWith(0, false);
        QCOMPARE(none->title(), "File Already Exists");
        auto vanished = stateWith(0, true);
        QCOMPARE(vanished->title(), "Possible Duplicate Found");
        QVERIFY(!vanished->showsCandidates());
        QCOMPARE(vanished->rightCard().badge, "Existing");
        auto ranked = stateWith(2);
        QVERIFY(ranked->showsCandidates());
        const QList<DuplicateCandidateRow> rows = ranked->candidateRows()->items();
        QCOMPARE(rows.size(), 2);
        // Numbers start at 1, so the row at index 1 is "#2", and its confidence is 90 - 1 = 89.
        QCOMPARE(rows[1].number, "#2");
        QCOMPARE(rows[1].confidence, "89%");
        QCOMPARE(rows[0].signalsCount, "1 signal matched");
        QCOMPARE(rows[0].signalLabels, QStringList{"Exact hash"});
    }

    void signalLabels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // The same signal is accepted in snake case and in camel case, and both spellings must
        // give the same label.
        QTest::newRow("snake") << "exact_sha256" << "Exact hash" << "Empreinte identique";
        QTest::newRow("camel") << "ExactSha256" << "Exact hash" << "Empreinte identique";
        QTest::newRow("near size") << "NearFileSize" << "Near size" << "Taille proche";
        QTest::newRow("thumbnail") << "similar_thumbnail" << "Similar thumbnail" << "Miniature similaire";
        QTest::newRow("different") << "DifferentFileHash" << "Different hash" << "Empreinte différente";
        QTest::newRow("folder") << "matching_requested_folder" << "Same folder" << "Même dossier";
        // An id that is not known still gets a generic label, so a new kind of signal shows up as
        // readable text and not as its raw id.
        QTest::newRow("unknown") << "made_up" << "Additional signal" << "Signal additionnel";
        // Matching is case-sensitive beyond the two accepted spellings: the id in capitals counts
        // as unknown.
        QTest::newRow("wrong case") << "EXACT_SHA256" << "Additional signal" << "Signal additionnel";
    }

    void signalLabels()
    {
        QFETCH(QString, id);
        QTEST(duplicateSignalLabel(kEn, id), "english");
        QTEST(duplicateSignalLabel(kFr, id), "french");
    }

    void sizesAndCounts()
    {
        // Sizes are divided by 1024, so 1536 bytes are 1.5. French changes the unit only; the
        // decimal point stays a point.
        QCOMPARE(duplicateSizeText(kEn, 1536), "1.5 KB");
        QCOMPARE(duplicateSizeText(kFr, 1536), "1.5 Ko");
        // An empty file is still shown in KB, the same text a missing new file gets on its card.
        QCOMPARE(duplicateSizeText(kEn, 0), "0.0 KB");
        QCOMPARE(kFr.desktopDuplicateSignalsCount(1), "1 critère identique");
        QCOMPARE(kFr.desktopDuplicateSignalsCount(3), "3 critères identiques");
        // In English zero takes the plural form; only a count of one is singular.
        QCOMPARE(kEn.desktopDuplicateSignalsCount(0), "0 signals matched");
    }

    void labelLists()
    {
        // Labels are trimmed, blank ones dropped and repeats found without regard to case. The
        // first spelling wins: " Trip " is kept as "Trip", and "trip" and "TRIP" then count as
        // repeats.
        QCOMPARE(uniqueLabels({" Trip ", "trip", "", "Day 1", "TRIP", "  "}), (QStringList{"Trip", "Day 1"}));
        const QList<Folder> tree{folder("a", "A", {folder("b", "B")}), folder("c", "C")};
        // The path runs from the root to the folder, joined by " / ". An id the tree does not hold
        // gives no value rather than an empty path, so the caller can choose its own fallback.
        QCOMPARE(folderPath(tree, "b"), std::optional<QString>("A / B"));
        QCOMPARE(folderPath(tree, "zz"), std::nullopt);
        Asset inFolders = asset("x");
        // A folder the tree knows is shown with its full path. One it does not know still appears,
        // under the name the asset itself carries.
        inFolders.folders = {folder("b", "B"), folder("gone", "Gone")};
        QCOMPARE(assetFolderPaths(inFolders, tree), (QStringList{"A / B", "Gone"}));
        // Names and ids end up in one list, names first. "raw" is a repeat of "Raw", "b" becomes
        // its path, and an id the tree lacks is shown as it is.
        QCOMPARE(newFolderPaths({"Raw", "raw"}, {"b", "unknown"}, tree), (QStringList{"Raw", "A / B", "unknown"}));
        Asset tagged = asset("t");
        Tag red;
        red.name = QStringLiteral("Red");
        Tag blue;
        blue.name = QStringLiteral("blue");
        // Red is in both groups but must be listed once when the groups are flattened.
        tagged.groupedTags.insert(QStringLiteral("g1"), {red, blue});
        tagged.groupedTags.insert(QStringLiteral("g2"), {red});
        QCOMPARE(assetTagNames(tagged), (QStringList{"Red", "blue"}));
        // A flat list of names, when there is one, replaces the grouped tags completely; the two
        // are not merged.
        tagged.tagNames = QStringList{"Flat"};
        QCOMPARE(assetTagNames(tagged), QStringList{"Flat"});
    }

    // Paths from events: only absolute files of this machine are ever opened.
    void localSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("local");
        QTest::newRow("absolute path") << "/home/u/a.mp4" << true;
        QTest::newRow("file url") << "file:///home/u/a.mp4" << true;
        QTest::newRow("relative") << "media/a.mp4" << false;
        QTest::newRow("http") << "http://example.org/a.mp4" << false;
        // A file URL that carries a host names a share on another machine, so the scheme alone is
        // not enough to call it local.
        QTest::newRow("file url with host") << "file://server/share/a.mp4" << false;
        QTest::newRow("smb") << "smb://server/a.mp4" << false;
        // This begins with a slash like an absolute path, so it needs its own rule: two leading
        // slashes name a network share.
        QTest::newRow("network path") << "//server/share/a.mp4" << false;
        QTest::newRow("empty") << "" << false;
    }

    void localSources()
    {
        QFETCH(QString, source);
        QTEST(isLocalPreviewSource(source), "local");
    }

    // The new file's preview, first rule that applies; a size of 0.0 KB when it is missing.
    void newFilePreviews_data()
    {
        // The extra column is the expected icon and is filled only in rows whose kind is "icon";
        // an empty one means the icon is not compared.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("previewPath");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extra");
        // Extensions are matched without regard to case: "MOV" is a video here, and "MP3" a sound
        // further down.
        QTest::newRow("video on disk") << "/in/Clip.MOV" << true << "" << false << "video" << "";
        QTest::newRow("missing video, no matches") << "/in/Clip.MOV" << false << "" << false << "thumbnail" << "";
        // Compared with the row above only the matches differ: with a reported match the missing
        // video falls back to the film icon instead of the thumbnail kind.
        QTest::newRow("missing video, matches") << "/in/Clip.MOV" << false << "" << true << "icon" << "movie";
        // The pack's preview is used although the new file itself is missing, so it does not
        // depend on that file being on disk.
        QTest::newRow("pack preview") << "/in/missing.png" << false << "/cache/p.png" << false << "image" << "";
        // A preview path that is not local is passed over, and the card ends at the generic upload
        // icon instead of fetching it.
        QTest::newRow("network preview") << "/in/missing.png" << false << "http://x/p.png" << false << "icon" << "upload";
        QTest::newRow("picture on disk") << "/in/a.png" << true << "" << false << "image" << "";
        QTest::newRow("missing picture") << "/in/a.png" << false << "" << false << "icon" << "upload";
        // The exists flag is true, but the length function below reports nothing for a path that
        // is not local, so this row behaves like a missing file.
        QTest::newRow("network picture") << "http://x/a.png" << true << "" << false << "icon" << "upload";
        QTest::newRow("sound on disk") << "/in/Song.MP3" << true << "" << false << "icon" << "music_note";
        QTest::newRow("Ogg sound on disk") << "/in/chime.oga" << true << "" << false << "icon" << "music_note";
        // The preview comes before the sound rule: the same kind of file without one shows the
        // note icon.
        QTest::newRow("sound with a pack preview") << "/in/Song.mp3" << true << "/cache/p.png" << false << "image" << "";
    }

    void newFilePreviews()
    {
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QString, previewPath);
        QFETCH(bool, matches);
        DuplicateAlertState::Inputs in;
        in.existingAsset = asset("existing");
        in.newFilePath = file;
        if (!previewPath.isEmpty())
            in.newPreviewPath = previewPath;
        if (matches)
            in.matchCandidates = {{.assetId = "c", .confidence = 80, .signals_ = {}}};
        // This takes the place of the disk. It gives 1536 bytes only when the row says the file
        // exists and the path is local, which is also how the state learns that a file is missing.
        in.fileLength = [exists](const QString &path) -> std::optional<qint64> {
            return exists && isLocalPreviewSource(path) ? std::optional<qint64>(1536) : std::nullopt;
        };
        DuplicateAlertState state(std::move(in), []() -> const AppLocalizations & { return kEn; });
        const DuplicateCard card = state.leftCard();
        QTEST(card.previewKind, "kind");
        QFETCH(QString, extra);
        if (!extra.isEmpty())
            QCOMPARE(card.previewIcon, extra);
        // Repeats the condition of the length function above, so the expected size follows the row
        // without a column of its own: 1536 bytes read "1.5 KB", no length reads "0.0 KB".
        const bool shownSize = exists && isLocalPreviewSource(file);
        QCOMPARE(card.sizeText, shownSize ? "1.5 KB" : "0.0 KB");
        QCOMPARE(card.statusLine, "Ready to finalize");
        QCOMPARE(card.badge, "Imported");
    }

    void assetCard()
    {
        auto state = stateWith(0, false);
        const DuplicateCard card = state->rightCard();
        // The status line keeps only the day of the ISO timestamp and drops the time.
        QCOMPARE(card.statusLine, "Imported: 2026-03-04");
        QCOMPARE(card.sizeText, "2.0 KB");
        QCOMPARE(card.folderHeading, "FOLDERS");
        QCOMPARE(card.folderLines, QStringList{});
        QCOMPARE(card.noFolders, "No folders assigned");
        QCOMPARE(card.noTags, "No tags assigned");
        Asset video = asset("v");
        video.mimeType = QStringLiteral("video/mp4");
        video.filePath = QStringLiteral("media/v.mp4");
        // The asset's path is relative to the library, so the library's folder is put in front of
        // it. Without a library path, as in the next check, there is no source at all.
        QCOMPARE(assetPlaybackSource(video, QString("/lib"), {}), std::optional<QString>("/lib/media/v.mp4"));
        QCOMPARE(assetPlaybackSource(video, std::nullopt, {}), std::nullopt);
        // Before the library's path is read it is empty: a relative path would name a file of
        // the working folder.
        QCOMPARE(assetPlaybackSource(video, QString(), {}), std::nullopt);
        video.filePath = QStringLiteral("media/v.qrx");
        // For this extension the source is what the passed function returns for the asset's id,
        // not the joined path on disk.
        QCOMPARE(assetPlaybackSource(video, QString("/lib"), [](const QString &id) { return std::optional<QString>("http://127.0.0.1:9/" + id); }),
                 std::optional<QString>("http://127.0.0.1:9/v"));
    }

    void answers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("merge");
        // An invalid QVariant is what a dialog closed without a choice gives. It becomes cancel,
        // with the existing asset's id and merge on.
        QTest::newRow("closed") << QVariant() << int(DuplicateResolution::cancel) << "e" << true;
        QTest::newRow("full") << QVariant(QVariantMap{{"resolution", "keepBoth"}, {"selectedAssetId", "c2"}, {"mergeTags", false}})
                              << int(DuplicateResolution::keepBoth) << "c2" << false;
        // Each missing key falls back on its own, so an answer with only a resolution keeps that
        // resolution and takes the other two defaults.
        QTest::newRow("defaults") << QVariant(QVariantMap{{"resolution", "replaceExisting"}}) << int(DuplicateResolution::replaceExisting)
                                  << "e" << true;
        // A resolution name that is not known becomes cancel, so a misspelt answer never replaces
        // or keeps a file.
        QTest::newRow("unknown") << QVariant(QVariantMap{{"resolution", "shred"}}) << int(DuplicateResolution::cancel) << "e" << true;
    }

    void answers()
    {
        QFETCH(QVariant, answer);
        const DuplicateResolutionResult result = duplicateAnswerFrom(answer, "e");
        QTEST(int(result.resolution), "resolution");
        QTEST(result.selectedAssetId, "selected");
        QTEST(result.mergeTags, "merge");
    }

    // The host: a deleted existing asset gives the placeholder, a candidate equal to it is not
    // fetched again, a vanished candidate is left out, and the shown state answers.
    void hostGathersAndAnswers()
    {
        // Declared before the host, which holds a pointer to it: locals are destroyed in reverse
        // order, so the host goes first.
        DuplicateResolverNotifier duplicates;
        QStringList fetched;
        DuplicateAlertState *shown = nullptr;
        DuplicateQuestionHost host({.duplicates = &duplicates,
                                    .fetchAsset = [&](QString id) -> QCoro::Task<std::optional<Asset>> {
                                        fetched.append(id);
                                        if (id == QLatin1String("gone") || id == QLatin1String("vanished"))
                                            co_return std::nullopt;
                                        // A read that throws has to count like a vanished asset.
                                        // The candidate after it must still be fetched and the
                                        // question still asked.
                                        if (id == QLatin1String("broken"))
                                            throw std::runtime_error("read failed");
                                        co_return asset(id);
                                    },
                                    .showDialog = [&](DuplicateAlertState *state) -> QCoro::Task<QVariant> {
                                        shown = state;
                                        // Changes the state away from its default, so the keepBoth
                                        // checked below can only have come from this state's own
                                        // answer and not from a fallback.
                                        state->toggleImported();
                                        co_return QVariant(state->result());
                                    },
                                    .libraryContext = {},
                                    .texts = []() -> const AppLocalizations & { return kEn; }});
        DuplicateResolver r = resolver("gone", {{.assetId = "gone", .confidence = 100, .signals_ = {"exact_sha256"}},
                                                {.assetId = "vanished", .confidence = 80, .signals_ = {}},
                                                {.assetId = "broken", .confidence = 79, .signals_ = {}},
                                                {.assetId = "c3", .confidence = 77, .signals_ = {"near_file_size"}}});
        // Taken before publishing, so the test keeps its own hold on the answer while the host
        // works on the question.
        const auto completer = r.completer;
        duplicates.publish(r);
        // The host works through coroutines, so the test keeps the event loop turning until the
        // answer is there, or fails after five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(completer->isCompleted(), 5000);
        // "gone" is both the existing asset and the first candidate and is in the list once. The
        // order shows the existing asset being read first, then the candidates in their ranked
        // order.
        QCOMPARE(fetched, (QStringList{"gone", "vanished", "broken", "c3"}));
        QVERIFY(shown);
        // Of four candidates two remain: "gone", which shares the placeholder of the existing
        // asset, and c3. The one without a value and the one that threw are left out.
        QCOMPARE(shown->candidateRows()->count(), 2);
        QCOMPARE(shown->rightCard().name, "Existing Asset (Not Found)");
        DuplicateResolutionResult result;
        // The answer and the target are parameters and not captures: a coroutine copies its
        // parameters into its frame, while captures would die with this temporary lambda. The
        // question is already completed, so the result is filled in by the time the next line
        // reads it.
        [](std::shared_ptr<DuplicateAnswer> a, DuplicateResolutionResult *out) -> QCoro::Task<void> { *out = co_await a->result(); }(
            completer, &result);
        QCOMPARE(int(result.resolution), int(DuplicateResolution::keepBoth));
        // The placeholder keeps the id of the deleted asset, so the answer still says which asset
        // the question was about.
        QCOMPARE(result.selectedAssetId, "gone");
        QVERIFY(result.mergeTags);
    }

    // A dialog closed without an answer is cancel with merge on; a host that goes before its
    // dialog opens answers cancel too, so the import never waits for ever.
    void hostAlwaysAnswers()
    {
        DuplicateResolverNotifier duplicates;
        {
            DuplicateQuestionHost host({.duplicates = &duplicates,
                                        .fetchAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> { co_return asset(id); },
                                        .showDialog = [](DuplicateAlertState *) -> QCoro::Task<QVariant> { co_return QVariant(); },
                                        .libraryContext = {},
                                        .texts = []() -> const AppLocalizations & { return kEn; }});
            DuplicateResolver r = resolver("e1");
            duplicates.publish(r);
            QTRY_VERIFY_WITH_TIMEOUT(r.completer->isCompleted(), 5000);
            DuplicateResolutionResult result;
            [](std::shared_ptr<DuplicateAnswer> a, DuplicateResolutionResult *out) -> QCoro::Task<void> { *out = co_await a->result(); }(
                r.completer, &result);
            QVERIFY(result == (DuplicateResolutionResult{.resolution = DuplicateResolution::cancel, .selectedAssetId = "e1", .mergeTags = true}));
        }

        // The fetch never returns before the host is gone.
        auto gate = std::make_shared<QObject>();
        bool dialogShown = false;
        DuplicateResolver r = resolver("e2");
        {
            DuplicateQuestionHost host({.duplicates = &duplicates,
                                        .fetchAsset = [gate](QString id) -> QCoro::Task<std::optional<Asset>> {
                                            // Waiting for the object's name to change holds the
                                            // fetch open until the test renames it. After the wait
                                            // only the id is used; it is a parameter and lives in
                                            // the coroutine's frame, whereas the captured gate
                                            // belongs to a lambda that may have gone with the
                                            // host.
                                            co_await qCoro(gate.get(), &QObject::objectNameChanged);
                                            co_return asset(id);
                                        },
                                        .showDialog = [&dialogShown](DuplicateAlertState *) -> QCoro::Task<QVariant> {
                                            dialogShown = true;
                                            co_return QVariant();
                                        },
                                        .libraryContext = {},
                                        .texts = []() -> const AppLocalizations & { return kEn; }});
            duplicates.publish(r);
            // The question must still be open here, so that the completion checked after the block
            // can only come from the host's destruction.
            QVERIFY(!r.completer->isCompleted());
        }
        // No events are processed in between: the host has to answer before its destructor
        // returns, not in some later turn of the loop.
        QVERIFY(r.completer->isCompleted());
        // Lets the held fetch finish after the host is gone. Whatever resumes then must not go on
        // to open a dialog.
        gate->setObjectName(QStringLiteral("go"));
        QCoreApplication::processEvents();
        QVERIFY(!dialogShown);
    }

    // A folder import makes its folders just before their files ask: the tree at hand does not
    // hold them yet, so the library's tree is read again and the dialog names the folder.
    void hostNamesAFolderTheTreeAtHandLacks()
    {
        DuplicateResolverNotifier duplicates;
        QStringList shownFolders;
        int treeReads = 0;
        DuplicateQuestionHost host({.duplicates = &duplicates,
                                    .fetchAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> { co_return asset(id); },
                                    .showDialog = [&](DuplicateAlertState *state) -> QCoro::Task<QVariant> {
                                        // The lines are copied out while the dialog is showing, so
                                        // the checks below do not need the state any more.
                                        shownFolders = state->leftCard().folderLines;
                                        co_return QVariant();
                                    },
                                    .libraryContext = [](DuplicateAlertState::Inputs &in) { in.folderTree = {folder("old", "Old")}; },
                                    .folderTree = [&treeReads]() -> QCoro::Task<QList<Folder>> {
                                        // Counting the reads shows both that the tree is read
                                        // again when a folder is missing and that it is not read
                                        // when nothing is missing.
                                        ++treeReads;
                                        co_return QList<Folder>{folder("old", "Old"), folder("drop", "Drop", {folder("one", "one")})};
                                    },
                                    .texts = []() -> const AppLocalizations & { return kEn; }});
        DuplicateResolver r = resolver("e1");
        // The folder "one" is only in the tree read again, below "drop", hence the expected "Drop
        // / one".
        r.requestedFolderIds = {"one"};
        duplicates.publish(r);
        QTRY_VERIFY_WITH_TIMEOUT(r.completer->isCompleted(), 5000);
        QCOMPARE(shownFolders, QStringList{"Drop / one"});
        QCOMPARE(treeReads, 1);

        // A tree that already names the folder is not read again.
        DuplicateResolver known = resolver("e2");
        // This folder is in the tree the library context already gives, so the count has to stay
        // at one.
        known.requestedFolderIds = {"old"};
        duplicates.publish(known);
        QTRY_VERIFY_WITH_TIMEOUT(known.completer->isCompleted(), 5000);
        QCOMPARE(shownFolders, QStringList{"Old"});
        QCOMPARE(treeReads, 1);
    }

    // Two jobs ask at once: one dialog shows at a time, each answer completes only the question
    // of its own dialog, and a question answered elsewhere while it waited is never shown.
    void hostAsksOneQuestionAtATime()
    {
        DuplicateResolverNotifier duplicates;
        // The dialogs open now, each with the answer the test gives it later.
        struct Open {
            QString existing;
            std::shared_ptr<QObject> gate;
            QVariant answer;
        };
        // Shared pointers, because the list and the waiting dialog coroutine both use the same
        // entry; the list may grow while earlier dialogs are still waiting.
        QList<std::shared_ptr<Open>> open;
        DuplicateQuestionHost host({.duplicates = &duplicates,
                                    .fetchAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> { co_return asset(id); },
                                    .showDialog = [&open](DuplicateAlertState *state) -> QCoro::Task<QVariant> {
                                        auto dialog = std::make_shared<Open>(
                                            Open{state->rightCard().name, std::make_shared<QObject>(), QVariant()});
                                        open.append(dialog);
                                        // The dialog stays open until its own gate is renamed, so
                                        // the test decides when each one closes and in what order.
                                        co_await qCoro(dialog->gate.get(), &QObject::objectNameChanged);
                                        co_return dialog->answer;
                                    },
                                    .libraryContext = {},
                                    .texts = []() -> const AppLocalizations & { return kEn; }});
        // The value is stored before the gate opens, since the rename may resume the dialog at
        // once and it then reads the answer. A gate works once: setting the same name again emits
        // no signal.
        const auto answer = [&open](int index, QVariant value) {
            open[index]->answer = std::move(value);
            open[index]->gate->setObjectName(QStringLiteral("answered"));
        };
        // Only for a question that is already completed. The coroutine writes into a local of this
        // lambda, which must be filled before the return.
        const auto resultOf = [](const std::shared_ptr<DuplicateAnswer> &a) {
            DuplicateResolutionResult result;
            [](std::shared_ptr<DuplicateAnswer> a, DuplicateResolutionResult *out) -> QCoro::Task<void> { *out = co_await a->result(); }(
                a, &result);
            return result;
        };
        DuplicateResolver first = resolver("e1");
        DuplicateResolver second = resolver("e2");
        DuplicateResolver third = resolver("e3");
        duplicates.publish(first);
        duplicates.publish(second);
        duplicates.publish(third);
        QTRY_COMPARE_WITH_TIMEOUT(open.size(), 1, 5000);
        // Gives a second dialog the chance to open wrongly; without this turn of the loop the
        // count could be one merely because the check came too early.
        QCoreApplication::processEvents();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0]->existing, "e1.png");

        answer(0, QVariant(QVariantMap{{"resolution", "cancel"}}));
        QTRY_VERIFY_WITH_TIMEOUT(first.completer->isCompleted(), 5000);
        QCOMPARE(int(resultOf(first.completer).resolution), int(DuplicateResolution::cancel));
        // The first answer must not spill over: the other two questions stay open, and only then
        // does the second dialog appear.
        QVERIFY(!second.completer->isCompleted());
        QVERIFY(!third.completer->isCompleted());
        QTRY_COMPARE_WITH_TIMEOUT(open.size(), 2, 5000);
        QCOMPARE(open[1]->existing, "e2.png");

        // A library switch answers every open question cancel while the second is on screen:
        // the third is never shown and the second's late answer changes nothing.
        duplicates.cancelOpen();
        // Checked without processing events, so cancelOpen() has to complete the waiting question
        // before it returns.
        QVERIFY(third.completer->isCompleted());
        answer(1, QVariant(QVariantMap{{"resolution", "keepBoth"}}));
        QCoreApplication::processEvents();
        // The dialog answered keepBoth after its question had been cancelled. The first completion
        // stands and the late one is dropped.
        QCOMPARE(int(resultOf(second.completer).resolution), int(DuplicateResolution::cancel));
        // Still two: the third question was completed while it waited, so the queue passes over it
        // instead of opening a dialog nobody needs.
        QCOMPARE(open.size(), 2);
        QCOMPARE(int(resultOf(first.completer).resolution), int(DuplicateResolution::cancel));

        // After the queue drained, a new question shows at once and its answer is its own.
        DuplicateResolver fourth = resolver("e4");
        // Shows that the cancelled questions did not leave the queue stuck: the next dialog opens
        // as the third entry, for e4.
        duplicates.publish(fourth);
        QTRY_COMPARE_WITH_TIMEOUT(open.size(), 3, 5000);
        QCOMPARE(open[2]->existing, "e4.png");
        answer(2, QVariant(QVariantMap{{"resolution", "keepBoth"}}));
        QTRY_VERIFY_WITH_TIMEOUT(fourth.completer->isCompleted(), 5000);
        QCOMPARE(int(resultOf(fourth.completer).resolution), int(DuplicateResolution::keepBoth));
    }
};

// Runs on a QCoreApplication without a GUI, which is enough for the event loop the waiting tests
// turn.
QTEST_GUILESS_MAIN(DuplicateAlertTest)
#include "duplicate_alert_test.moc"
