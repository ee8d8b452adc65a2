// The options dialog's state over scripted engine calls: its fields and limits from the sources,
// the formats it offers, the plan's review and the start, the hand-off to the activity, and the
// strip's export row.
#include "application/export_activity.h"
#include "features/asset_import/import_progress_strip.h"
#include "localization/app_localizations.h"
#include "scripted_export.h"
#include "ui/export_flow.h"
#include "ui/export_options_state.h"
#include "core/providers/app_scope.h"
#include "widgets/qml_dialog.h"

#include <QSignalSpy>
#include <QTest>

using namespace ExportConversion;
using namespace ExportConversion::Scripted;

namespace {

// At namespace scope because the texts callbacks return a reference to it, which must stay valid
// as long as a state may ask for texts.
const AppLocalizationsEn kEn;

// Only the MIME type tells the kinds apart. The name ends in .mp4 for video and .jpg for the rest,
// so "b" with image/png is still called b.jpg.
Asset picture(const char *id, const char *mime, std::optional<int> w, std::optional<int> h, bool animated = false, bool missing = false)
{
    const bool video = QByteArray(mime).startsWith("video/");
    return exportAsset(id, QString::fromUtf8(id) + (video ? QStringLiteral(".mp4") : QStringLiteral(".jpg")), mime, w, h, animated, missing);
}

} // namespace

// Builds an options state from made-up assets, edits it as the dialog would and reads the outcome
// from form(), recipe() and the calls that reach the scripted repository. submit first asks for a
// plan; the plan's answer either leads straight to the start or waits for the review, and once the
// job is running the state passes its controller to onStarted. The last cases cover the dialog
// launch, the activity's strip row and the result texts. States are locals of their case, so they
// are gone before cleanup deletes the started controllers and the repository under them.
class ExportOptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedRepository> m_repository;
    // Controllers passed on through onStarted. They belong to the test from then on, and cleanup
    // deletes them.
    QList<ExportController *> m_started;

    // With ids left empty the state still works over the assets given: three assets a, b and v are
    // requested as "prepare a,b,v".
    std::unique_ptr<ExportOptionsState> make(QList<Asset> assets, QStringList ids = {}, std::optional<QString> destination = QStringLiteral("/out"))
    {
        ExportOptionsState::Dependencies deps;
        deps.ids = ids;
        deps.assets = std::move(assets);
        deps.destination = destination;
        // The return type is spelled out because a lambda would otherwise deduce a value and copy
        // the texts.
        deps.texts = []() -> const AppLocalizations & { return kEn; };
        // The factory captures the plain pointer, so the repository must outlive every state made
        // here.
        ScriptedRepository *repository = m_repository.get();
        // Each controller gets a clock nobody keeps hold of, so no poll is fired in these cases.
        deps.makeController = [repository] { return new ExportController(*repository, std::make_unique<ManualClock>()); };
        deps.onStarted = [this](ExportController *c) { m_started << c; };
        return std::make_unique<ExportOptionsState>(std::move(deps));
    }

private slots:
    void init()
    {
        m_repository = std::make_unique<ScriptedRepository>();
        m_started.clear();
    }

    void cleanup()
    {
        for (const auto &c : m_repository->calls)
            if (!c->answered)
                c->fail(QStringLiteral("test over"));
        // Before the repository is reset, since these controllers refer to it.
        qDeleteAll(m_started);
        m_started.clear();
        // Lets work that is already queued run while the repository still exists.
        QCoreApplication::processEvents();
        m_repository.reset();
    }

    void fieldsAndLimitsFollowTheSources()
    {
        auto state = make({picture("a", "image/jpeg", 4000, 3000)});
        state->setFormat(QStringLiteral("jpeg"));
        state->setResizeEnabled(true);
        const ExportFormView f = state->form();
        QCOMPARE(f.widthText, QStringLiteral("4000"));
        QCOMPARE(f.heightText, QStringLiteral("3000"));
        // The edge field starts from the longer side, here the width.
        QCOMPARE(f.edgeText, QStringLiteral("4000"));
        QCOMPARE(f.scaleText, QStringLiteral("100"));
        // The limits are the source's own sides, so a resize can shrink but not enlarge: 5000 is
        // refused below.
        QCOMPARE(f.widthLimit, 4000);
        QCOMPARE(f.heightLimit, 3000);
        QVERIFY(!state->accepts(QStringLiteral("5000"), f.widthLimit));
        // The other side keeps the source's proportions.
        state->editDimension(QStringLiteral("width"), QStringLiteral("2000"));
        // 2000 is half of 4000, and half of 3000 is 1500.
        QCOMPARE(state->form().heightText, QStringLiteral("1500"));
        // The outer parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        QVERIFY(state->recipe().fit == (QPair<int, int>(2000, 1500)));
        // Switching method keeps the size shown.
        state->setResizeMode(QStringLiteral("scale"));
        // The 2000 entered as width against a source of 4000 gives 50 %.
        QCOMPARE(state->form().scaleText, QStringLiteral("50"));
        QCOMPARE(state->recipe().scalePercent, std::optional<int>(50));
        // The recipe carries one resize method at a time, so choosing scale empties the fit.
        QVERIFY(!state->recipe().fit);
        // The preview's handle stays within 1 and 100 % of the source.
        state->dragResize(0);
        // 0 is raised to 1, as 150 is lowered to 100 below.
        QCOMPARE(state->form().scaleText, QStringLiteral("1"));
        state->dragResize(150);
        QCOMPARE(state->recipe().scalePercent, std::optional<int>(100));

        auto unknown = make({picture("b", "image/png", std::nullopt, std::nullopt)});
        unknown->setFormat(QStringLiteral("png"));
        // Without known dimensions there is no source side to limit by, so the general maximum
        // applies.
        QCOMPARE(unknown->form().widthLimit, ExportOptionsState::kMaxSide);
    }

    void formatsCountsAndWhatIsOffered()
    {
        auto state = make({picture("a", "image/jpeg", 10, 10), picture("b", "image/png", 10, 10), picture("v", "video/mp4", 10, 10)});
        // Mixed sources offer the image and the video formats together, with "original" first.
        QCOMPARE(state->form().formats, (QStringList{"original", "jpeg", "png", "webp", "mp4", "mov", "mkv", "webm", "avi"}));
        state->setFormat(QStringLiteral("png"));
        // Choosing png keeps all three in the count and reports the video separately as the one
        // that cannot follow.
        QCOMPARE(state->form().count, 3);
        QCOMPARE(state->form().unavailableCount, 1);
        QVERIFY(state->form().mayHaveTransparency);
        state->submit();
        // The video is still named in the request: the engine says why it is left out.
        QCOMPARE(m_repository->last().what, QStringLiteral("prepare a,b,v"));

        // A video alone: its formats only, with the quality and without the library switch.
        auto clip = make({picture("v", "video/quicktime", 1001, 601)});
        QCOMPARE(clip->form().formats, (QStringList{"original", "mp4", "mov", "mkv", "webm", "avi"}));
        clip->setFormat(QStringLiteral("webm"));
        QVERIFY(clip->form().videoFormat && clip->form().showQuality && !clip->form().showAddToLibrary);
        // A video format turns saving to the library off in the recipe as well, not just the
        // switch in the form.
        QVERIFY(!clip->recipe().saveToLibrary);

        // A missing file and an animated image: neither adds a format to convert to, so only
        // "original" is left.
        auto only = make({picture("m", "image/jpeg", 10, 10, false, true), picture("g", "image/webp", 10, 10, true)});
        QCOMPARE(only->form().formats, QStringList{"original"});
        QVERIFY(only->form().originalOnly);
        QCOMPARE(only->assets().at(0).note, QStringLiteral("Unavailable"));
    }

    void perAssetOverridesAndTheGlobalRule()
    {
        auto state = make({picture("a", "image/jpeg", 4000, 3000), picture("b", "image/jpeg", 1000, 800)});
        state->setFormat(QStringLiteral("jpeg"));
        // From here edits apply to the active asset alone, which is a, the first one.
        state->selectResizeScope(true);
        state->setResizeMode(QStringLiteral("longestEdge"));
        state->editEdge(QStringLiteral("1000"));
        state->selectAsset(QStringLiteral("b"));
        // Each asset shows its own rule; this one has none yet.
        QCOMPARE(state->form().resizeMode, QStringLiteral("none"));
        state->setResizeMode(QStringLiteral("longestEdge"));
        state->editEdge(QStringLiteral("500"));
        state->selectAsset(QStringLiteral("a"));
        // The edit made on b did not touch a's rule.
        QCOMPARE(state->form().edgeText, QStringLiteral("1000"));
        // An asset's own rule reaches the recipe under its id.
        QCOMPARE(state->recipe().resizeOverrides.value(QStringLiteral("b")).longestEdge, std::optional<int>(500));
        // Back to all assets: the next edit is the one rule, and the overrides go.
        state->selectResizeScope(false);
        state->setResizeMode(QStringLiteral("longestEdge"));
        state->editEdge(QStringLiteral("800"));
        // The overrides are dropped by the new global rule, so b's 500 cannot survive unseen
        // beside the 800.
        QVERIFY(state->recipe().resizeOverrides.isEmpty());
        QCOMPARE(state->recipe().longestEdge, std::optional<int>(800));
        // An invalid field blocks the change of asset and opens the advanced section.
        state->editEdge(QStringLiteral("9000"));
        // 9000 is more than the longest side of either source, so the move to b is refused and a
        // stays active.
        state->selectAsset(QStringLiteral("b"));
        QVERIFY(state->assets().at(0).active);
        QVERIFY(!state->form().formError.isEmpty());
    }

    void aCleanPlanStartsAtOnceAndHandsOff()
    {
        auto state = make({picture("a", "image/jpeg", 10, 10)});
        // Attached before submit so that no signal can be missed; the hand-off must be told
        // exactly once.
        QSignalSpy handed(state.get(), &ExportOptionsState::handedOffChanged);
        state->submit();
        QVERIFY(state->form().busy);
        m_repository->last().reply(plan({entry("pending")}));
        // Nothing was left out of the plan, so its answer brings the start call without a second
        // submit, and without "allow".
        QTRY_COMPARE(m_repository->last().what, QStringLiteral("start plan"));
        // The start has been asked for but not answered, and during that time the dialog may not
        // be closed.
        QVERIFY(!state->form().closable);
        m_repository->last().reply(job({entry("processing", "a")}));
        QTRY_VERIFY(state->handedOff());
        QCOMPARE(handed.count(), 1);
        QCOMPARE(m_started.size(), 1);
        // The state has let go of the controller, which now sits in m_started. Keeping it in both
        // places would delete it twice.
        QVERIFY(!state->controller());
    }

    void aPlanWithExclusionsWaitsForTheReview()
    {
        auto state = make({picture("a", "image/jpeg", 10, 10), picture("b", "image/jpeg", 10, 10)});
        state->submit();
        // An excluded item with a reason code, which the plan row below shows as a sentence.
        ExportEntry out = entry("unavailable");
        out.message = QStringLiteral("missingSource");
        m_repository->last().reply(plan({entry("pending"), out}));
        QTRY_VERIFY(state->form().hasPlan);
        // Only the prepare call: the exclusion holds back the automatic start.
        QCOMPARE(m_repository->calls.size(), size_t(1));
        QVERIFY(!state->form().canSubmit);
        QCOMPARE(state->planRows().size(), 2);
        QCOMPARE(state->planRows().at(1).message, QStringLiteral("Source file unavailable."));
        state->setAllowExcluded(true);
        QVERIFY(state->form().canSubmit);
        // With a plan on hand and the exclusion allowed, submit starts the job instead of
        // preparing again.
        state->submit();
        QCOMPARE(m_repository->last().what, QStringLiteral("start plan allow"));

        // Edit options drops the plan and keeps the choices.
        auto other = make({picture("a", "image/jpeg", 10, 10)});
        other->setFormat(QStringLiteral("png"));
        other->submit();
        // The plan's only item is excluded, so allowing exclusions leaves nothing to export and
        // submit stays off.
        m_repository->last().reply(plan({out}));
        QTRY_VERIFY(other->form().hasPlan);
        other->setAllowExcluded(true);
        QVERIFY(!other->form().canSubmit);
        other->editOptions();
        QVERIFY(!other->form().hasPlan);
        QCOMPARE(other->form().format, QStringLiteral("png"));
    }

    void closedWhileCheckingNeverStarts()
    {
        auto state = make({picture("a", "image/jpeg", 10, 10)});
        state->submit();
        state->close();
        // This same clean plan would start at once in an open dialog.
        m_repository->last().reply(plan({entry("pending")}));
        QTRY_VERIFY(!state->form().busy);
        // The whole list of calls is compared, so a start sent after closing would show up here.
        QCOMPARE(m_repository->asked(), QStringList{"prepare a"});
        QVERIFY(!state->handedOff());
    }

    void noDestinationNoExport()
    {
        auto state = make({picture("a", "image/jpeg", 10, 10)}, {}, std::nullopt);
        QVERIFY(!state->form().canSubmit);
        // Called in spite of canSubmit: submit must refuse by itself and not rely on the button
        // being disabled.
        state->submit();
        QVERIFY(m_repository->calls.empty());
    }

    void unknownAssetsAreRead()
    {
        // Filled by hand because make sets no loadAsset.
        ExportOptionsState::Dependencies deps;
        // z has an id but no asset among those given, so it has to be read.
        deps.ids = {QStringLiteral("a"), QStringLiteral("z")};
        deps.assets = {picture("a", "image/jpeg", 10, 10)};
        deps.destination = QStringLiteral("/out");
        deps.texts = []() -> const AppLocalizations & { return kEn; };
        // The id is taken by value and the lambda captures nothing, so the coroutine depends on no
        // object outside its own frame.
        deps.loadAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> {
            if (id == QLatin1String("z"))
                co_return picture("z", "image/png", 20, 20);
            co_return std::nullopt;
        };
        ScriptedRepository *repository = m_repository.get();
        deps.makeController = [repository] { return new ExportController(*repository, std::make_unique<ManualClock>()); };
        ExportOptionsState state(std::move(deps));
        // Reading is asynchronous; z's row and the offered formats are checked only once it is
        // over.
        QTRY_VERIFY(!state.form().loading);
        QVERIFY(state.assets().at(1).known);
        // The PNG that was read in joins the JPEG, and with no video present the video formats
        // stay out.
        QCOMPARE(state.form().formats, (QStringList{"original", "jpeg", "png", "webp"}));
    }

    void launchOpensTheDialogOverDistinctIds()
    {
        // Repeats are dropped and the order of first appearance is kept.
        QCOMPARE(distinctIds({"a", "b", "a"}), (QStringList{"a", "b"}));
        AppScope scope;
        QStringList shownIds;
        QList<bool> known;
        // Answers the dialog request in place of a window. What the case needs is copied out of
        // the state here, while the request is being served.
        DialogHost dialogs({.responder = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type != QLatin1String("ExportOptionsDialog"))
                return std::nullopt;
            if (auto *state = qvariant_cast<ExportOptionsState *>(properties.value(QStringLiteral("state")))) {
                shownIds = state->ids();
                for (const ExportAssetRow &row : state->assets())
                    known << row.known;
            }
            // An answer with an empty value, which is not the same as the nullopt given to other
            // dialog types.
            return QVariant();
        }});
        ExportService::Context context{.scope = &scope, .dialogs = &dialogs, .texts = []() -> const AppLocalizations & { return kEn; }};
        // The caller's assets for those ids spare their reads; one of another id is left out.
        ExportService::exportToDisk(context, {"a", "b", "a"}, {picture("x", "image/png", 5, 5), picture("b", "image/png", 5, 5), picture("a", "image/jpeg", 5, 5)});
        // The rows follow the order of the ids, not that of the assets, which were passed as x, b,
        // a.
        QCOMPARE(shownIds, (QStringList{"a", "b"}));
        QCOMPARE(known, (QList<bool>{true, true}));
        // No ids: nothing is shown.
        shownIds.clear();
        ExportService::exportToDisk(context, {}, {});
        QVERIFY(shownIds.isEmpty());

        // The window's exports belong to its library: a switch drops them, without a notice.
        ExportActivity &activity = activityOf(scope);
        // Asking the same scope again gives the same activity, so its exports are shared by
        // whoever asks.
        QCOMPARE(&activityOf(scope), &activity);
        auto *controller = new ExportController(*m_repository, std::make_unique<ManualClock>());
        controller->prepare({QStringLiteral("a")}, QStringLiteral("/out"), {});
        m_repository->last().reply(plan({entry("pending", "a")}));
        QTRY_VERIFY(!controller->busy());
        controller->start();
        m_repository->last().reply(job({entry("processing", "a")}));
        QTRY_VERIFY(!controller->busy());
        int notices = 0;
        activity.adopt(controller, [&notices](const ExportSnapshot &) { ++notices; });
        QVERIFY(activity.isVisible());
        // The job is still running, so this covers dropping an unfinished export.
        scope.resetForLibrarySwitch();
        QVERIFY(!activity.isVisible());
        QCOMPARE(notices, 0);
    }

    void theStripsExportRow()
    {
        ExportActivity activity;
        // Declared after the activity it points to, so it is destroyed first.
        std::unique_ptr<ImportStripSource> source(makeExportStripSource(&activity, nullptr));
        // With no export adopted there is no row at all.
        QVERIFY(!source->state(kEn));
        auto *controller = new ExportController(*m_repository, std::make_unique<ManualClock>());
        controller->prepare({QStringLiteral("a")}, QStringLiteral("/out"), {});
        m_repository->last().reply(plan({entry("pending", "a"), entry("pending", "b")}));
        QTRY_VERIFY(!controller->busy());
        controller->start();
        ExportEntry running = entry("processing", "a");
        running.name = QStringLiteral("a.jpg");
        m_repository->last().reply(job({running, entry("pending", "b")}));
        QTRY_VERIFY(!controller->busy());
        // An empty notice callback is accepted.
        activity.adopt(controller, {});
        auto s = source->state(kEn);
        QVERIFY(s && s->visible && !s->failed && !s->done && !s->hasRetry);
        QCOMPARE(s->title, QStringLiteral("Processing"));
        // While the job runs, the detail ends with the name of the item being processed.
        QCOMPARE(s->detail, QStringLiteral("0 / 2 completed · 0 exported · 0 failed · a.jpg"));
        QCOMPARE(s->closeTooltip, QStringLiteral("Cancel export"));

        // Finished with a save to retry: failed, the retry of saves, a close that dismisses.
        controller->cancel();
        ExportEntry saved = entry("succeeded", "a", "failed");
        saved.saveError = QStringLiteral("disk full");
        m_repository->last().reply(job({saved, entry("succeeded", "b")}, true));
        QTRY_VERIFY(!controller->busy());
        s = source->state(kEn);
        // The job is over and both files were exported, yet the row counts as failed because one
        // library save did not succeed.
        QVERIFY(s && s->failed && s->done && s->hasRetry);
        QCOMPARE(s->title, QStringLiteral("Export results"));
        QCOMPARE(s->retryTooltip, QStringLiteral("Retry library saves"));
        // The failed save lowers no number: 2 exported, 0 failed. Its error stands where the file
        // name was.
        QCOMPARE(s->detail, QStringLiteral("2 / 2 completed · 2 exported · 0 failed · disk full"));
        QCOMPARE(s->closeIcon, QStringLiteral("close"));
        // The job is finished, so close removes the row instead of asking for a cancel.
        source->close();
        QVERIFY(!activity.isVisible());
        QTRY_VERIFY(!source->state(kEn));
    }

    void resultRows()
    {
        ExportEntry e = entry("succeeded");
        // 1000 bytes in and 750 out make (750 - 1000) / 1000, shown as -25.0%.
        e.inputBytes = 1000;
        e.outputBytes = 750;
        e.dimensions = QPair<int, int>(20, 10);
        e.saveState = QStringLiteral("duplicate");
        e.message = QStringLiteral("encrypted_input_size_limit");
        const ExportResultRow row = ExportResultRow::of(kEn, e);
        QCOMPARE(row.summary, QStringLiteral("Exported · 20 × 10 · 750 B · -25.0% · Duplicate in library"));
        QCOMPARE(row.message, QStringLiteral("This encrypted original exceeds the 128 MiB processing limit."));
        // The engine's fixed reasons in the user's language; any other stands as the engine wrote it.
        const AppLocalizationsFr fr;
        struct Reason {
            const char *code, *english, *french;
        };
        // The last entry is no known code, so the same text is expected in both languages.
        for (const Reason &r : {Reason{"videoRotationUnsupported", "Rotated videos cannot be converted.",
                                       "Les vidéos pivotées ne peuvent pas être converties."},
                                Reason{"videoInterlacedUnsupported", "Interlaced videos cannot be converted.",
                                       "Les vidéos entrelacées ne peuvent pas être converties."},
                                Reason{"videoExtraStreamsUnsupported", "Videos with several video or audio tracks cannot be converted.",
                                       "Les vidéos à plusieurs pistes vidéo ou audio ne peuvent pas être converties."},
                                Reason{"videoHdrUnsupported", "Only standard 8-bit video can be converted; HDR and deeper color are excluded.",
                                       "Seules les vidéos standard 8 bits peuvent être converties ; le HDR et les couleurs plus profondes sont exclus."},
                                Reason{"videoEncoderMissing", "The FFmpeg encoders this format needs are not installed.",
                                       "Les encodeurs FFmpeg nécessaires à ce format ne sont pas installés."},
                                Reason{"notConvertible", "No conversion available for this file type.",
                                       "Aucune conversion disponible pour ce type de fichier."},
                                Reason{"Cannot encode the video: x", "Cannot encode the video: x", "Cannot encode the video: x"}}) {
            QCOMPARE(itemMessageText(kEn, QString::fromUtf8(r.code)), QString::fromUtf8(r.english));
            QCOMPARE(itemMessageText(fr, QString::fromUtf8(r.code)), QString::fromUtf8(r.french));
        }
        e.name.clear();
        e.state = QStringLiteral("partial");
        // Without a name the title is a dash, not an empty cell.
        QCOMPARE(ExportResultRow::of(kEn, e).title, QStringLiteral("—"));
        // "partial" gets no wording of its own, so the summary opens with the general "Export".
        QVERIFY(ExportResultRow::of(kEn, e).summary.startsWith(QStringLiteral("Export · ")));
    }
};

// Unlike the controller's test, this one asks for the GUI application where the Gui module is
// linked.
QTEST_MAIN(ExportOptionsTest)
#include "export_options_test.moc"
