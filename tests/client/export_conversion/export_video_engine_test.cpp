// The options dialog's state over the real engine on a temporary library, with clips made by
// ffmpeg: a video chosen as WebM is written to the destination while the controller reads its
// progress; a cancel midway leaves nothing behind; what the engine cannot convert is told in the
// user's language.
#include "../playback/clips.h"
#include "localization/app_localizations.h"
#include "support/temporary_libraries.h"
#include "ui/export_options_state.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace ExportConversion;

namespace {

// Runs the dialog's state, without its view, against the real engine and real files. Each test
// makes clips, imports them into a library of its own, and sets and submits the state as the
// dialog would. When the export starts, the state passes its controller out through onStarted, and
// the test follows that controller's snapshot to the end. Conversions take real time, so the waits
// have long limits and end as soon as their condition holds.
const AppLocalizationsEn kEn;
const AppLocalizationsFr kFr;

// `source` with a display rotation, its frames copied as they are.
QString rotatedCopy(const QString &source, const QString &path)
{
    QProcess ffmpeg;
    // The streams are copied, not encoded again, so only the rotation mark differs from the
    // source.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), source,
                                            QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                                            QStringLiteral("rotate=90"), path});
    // Also covers ffmpeg not starting, where the wait returns false. The caller recognises failure
    // by the empty path.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

} // namespace

class ExportVideoEngineTest : public QObject {
    Q_OBJECT

    quonta_test::TemporaryLibraries m_libraries;
    // Controllers handed over by started exports. They belong to the test from then on and are
    // deleted in cleanup().
    QList<ExportController *> m_started;
    // Read anew at each request for texts, so a test can change the language by pointing it
    // elsewhere.
    const AppLocalizations *m_texts = &kEn;

    // makeController is left unset, so no scripted controller is put in. The functions capture
    // `this` and add to m_started, which is how a test learns that an export has begun.
    std::unique_ptr<ExportOptionsState> dialog(const QList<Asset> &assets, const QString &destination)
    {
        ExportOptionsState::Dependencies deps;
        deps.assets = assets;
        for (const Asset &a : assets)
            deps.ids << a.id;
        deps.destination = destination;
        deps.texts = [this]() -> const AppLocalizations & { return *m_texts; };
        deps.onStarted = [this](ExportController *c) { m_started << c; };
        return std::make_unique<ExportOptionsState>(std::move(deps));
    }

    // Waits for the asynchronous import, so a test can use the assets on its next line.
    QList<Asset> import(const QStringList &paths) { return quonta::waitFor(api::importAssets(paths)); }

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    // Each test gets a library of its own, while the engine is started once for the whole run.
    void init() { m_libraries.openNext(QStringLiteral("video-export")); }

    void cleanup()
    {
        // Runs after the test's state is gone and before init() opens the next library, so no
        // controller is carried over to it.
        qDeleteAll(m_started);
        m_started.clear();
        m_texts = &kEn;
    }

    void aVideoChosenAsWebmIsWrittenWhileItsProgressIsRead()
    {
        // 322x242 is chosen for the rounding: half of it is 161x121, both odd, and a video size
        // has to be even, so 160x120 is expected below.
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("harbour.mp4")), 2, QStringLiteral("navy"),
                                                   QStringLiteral("orange"), 322, 242);
        QVERIFY(!clip.isEmpty());
        const QList<Asset> assets = import({clip});
        QCOMPARE(assets.size(), 1);
        // Declared before the state, so the folder is removed only after the state has been
        // destroyed.
        QTemporaryDir out;
        auto state = dialog(assets, out.path());
        QVERIFY(state->form().formats.contains(QStringLiteral("webm")));
        state->setFormat(QStringLiteral("webm"));
        state->setResizeEnabled(true);
        state->setResizeMode(QStringLiteral("scale"));
        // Given as text, the way the field in the dialog would pass it on.
        state->editScale(QStringLiteral("50"));
        state->submit();
        // A clean plan starts at once and the dialog hands the running export over.
        QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 1, 60000);
        ExportController *c = m_started.first();
        // The snapshot is tested before it is used, as there may be none yet.
        QTRY_VERIFY_WITH_TIMEOUT(c->snapshot() && c->snapshot()->finished, 120000);
        QVERIFY2(!c->hasError(), qPrintable(c->error()));
        const ExportEntry &item = c->snapshot()->items.at(0);
        QCOMPARE(item.state, QStringLiteral("succeeded"));
        QCOMPARE(item.dimensions, (std::optional<QPair<int, int>>(QPair<int, int>(160, 120))));
        QCOMPARE(QFileInfo(*item.outputPath).dir().path(), out.path());
        // The name comes from the source with its suffix replaced; the destination was empty, so
        // nothing else claims it.
        QCOMPARE(QFileInfo(*item.outputPath).fileName(), QStringLiteral("harbour.webm"));
        QVERIFY(QFileInfo(*item.outputPath).size() > 0);
        // A running item is capped at 0.99 of its share, so exactly 1.0 is reached only by
        // completed items.
        QCOMPARE(c->snapshot()->progress(), 1.0);
    }

    void aCancelMidwayLeavesNothingInTheDestination()
    {
        // Twelve seconds at 1280x720 give the encoder enough work for the cancel to arrive while
        // it is still running.
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("long.mp4")), 12, QStringLiteral("green"),
                                                   QStringLiteral("white"), 1280, 720);
        QVERIFY(!clip.isEmpty());
        const QList<Asset> assets = import({clip});
        QTemporaryDir out;
        auto state = dialog(assets, out.path());
        state->setFormat(QStringLiteral("webm"));
        state->submit();
        QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 1, 60000);
        ExportController *c = m_started.first();
        // Polled until the running item reports some of its work.
        QTRY_VERIFY_WITH_TIMEOUT(c->snapshot() && (c->snapshot()->finished || c->snapshot()->progress() > 0), 60000);
        // The wait above also ends when the job has finished, so a conversion that was too quick
        // is reported here instead of running into the time limit.
        QVERIFY2(!c->snapshot()->finished, "the conversion ended before it could be cancelled");
        QVERIFY(c->snapshot()->progress() < 1);
        // The controller polls for progress; the cancel is sent between two reads, not during one.
        QTRY_VERIFY_WITH_TIMEOUT(!c->busy(), 10000);
        c->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(c->snapshot()->finished, 60000);
        QCOMPARE(c->snapshot()->items.at(0).state, QStringLiteral("cancelled"));
        // Hidden entries are listed too, so a leftover partial file with a dotted name would also
        // fail the test.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void whatCannotBeConvertedIsToldInTheUsersLanguage()
    {
        // Two clips with the same frames, one of them marked as rotated, so the rotation alone
        // decides which is excluded.
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("upright.mp4")), 1, QStringLiteral("red"),
                                                   QStringLiteral("blue"));
        const QString turned = rotatedCopy(clip, m_libraries.filePath(QStringLiteral("turned.mp4")));
        QVERIFY(!turned.isEmpty());
        const QList<Asset> assets = import({clip, turned});
        QCOMPARE(assets.size(), 2);
        QTemporaryDir out;
        // Set before the state is made, so its messages are in French from the first one.
        m_texts = &kFr;
        auto state = dialog(assets, out.path());
        state->setFormat(QStringLiteral("mp4"));
        state->submit();
        // One of two is excluded: the plan waits for the review, its row saying why.
        QTRY_VERIFY_WITH_TIMEOUT(state->form().hasPlan && !state->form().busy, 60000);
        QVERIFY(state->form().planHasExclusions);
        // The excluded item holds the export back: no controller has been handed over yet.
        QVERIFY(m_started.isEmpty());
        // The messages are gathered from all rows, so the check does not depend on the order of
        // the plan.
        QStringList messages;
        for (const ExportResultRow &row : state->planRows())
            messages << row.message;
        QVERIFY2(messages.contains(QStringLiteral("Les vidéos pivotées ne peuvent pas être converties.")), qPrintable(messages.join(u'|')));
        // With the exclusion allowed, the second submit starts the plan already prepared.
        state->setAllowExcluded(true);
        state->submit();
        QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_started.first()->snapshot()->finished, 60000);
        // Only the upright clip is converted; the excluded one does not count as a success.
        QCOMPARE(m_started.first()->snapshot()->succeeded(), 1);
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("upright.mp4"))));
    }
};

// Nothing is drawn here, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(ExportVideoEngineTest)
#include "export_video_engine_test.moc"
