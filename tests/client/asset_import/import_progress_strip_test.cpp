// What the progress strip shows for the import queue, in English and French, and which source
// it prefers; its close button stops the queue's imports.
#include "features/asset_import/import_progress_strip.h"
#include "localization/app_localizations.h"
#include "scripted_engine.h"

#include <QSignalSpy>
#include <QTest>

// Checks the strip at two levels. A table of job lists goes straight into
// ImportQueueStripSource::stateOf, so each text, mean and flag is tested without a queue or an
// engine. Then a real ImportQueueNotifier on a ScriptedEngine feeds an ImportProgressStrip beside
// a hand-switched PackSource, to show which source wins and what closing does. The metatype
// declaration lets whole job lists travel in a test data column.
Q_DECLARE_METATYPE(QList<ImportJob>)

namespace {

// Each with... call hands on a changed job, so one expression fills the whole record. Without an
// error argument the job carries no error at all, which is different from an empty text.
ImportJob job(ImportJobStatus status, double progress, QString currentFile = {}, int pending = 0,
              std::optional<QString> error = std::nullopt)
{
    ImportJob j = ImportJob::create({QStringLiteral("/in/a.png")}, ImportMode::managed, std::nullopt, false);
    return j.withStatus(status).withProgress(progress).withCurrentFile(std::move(currentFile)).withPendingDuplicates(pending).withError(
        std::move(error));
}

// The statics live until the program ends, so the returned reference stays valid for whoever keeps
// it. Every language but "fr" gives English. The cast is needed because the two branches are of
// unrelated classes.
const AppLocalizations &texts(const QString &language)
{
    static const AppLocalizationsEn en;
    static const AppLocalizationsFr fr;
    return language == "fr" ? static_cast<const AppLocalizations &>(fr) : en;
}

// An operation of higher rank than the queue, shown while it is active.
class PackSource : public ImportStripSource {
public:
    // Flipping this flag tells nobody; the test must emit changed() afterwards for the strip to
    // look again.
    bool active = true;
    std::optional<ImportStripState> state(const AppLocalizations &) const override
    {
        // No value means that this source has nothing to show, which leaves the strip to the next
        // one.
        if (!active)
            return std::nullopt;
        ImportStripState s;
        s.visible = true;
        s.title = QStringLiteral("pack");
        return s;
    }
};

} // namespace

class ImportProgressStripTest : public QObject {
    Q_OBJECT

private slots:
    void queueTexts_data()
    {
        QTest::addColumn<QList<ImportJob>>("jobs");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title"); // "-": not shown
        QTest::addColumn<QString>("detail");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("flags"); // failed, waiting, done, details

        using S = ImportJobStatus;
        QTest::newRow("empty") << QList<ImportJob>{} << "en" << "-" << "" << 0.0 << "";
        // A job that completed without problems gives no state; compare the completed job with
        // skipped files below, which does.
        QTest::newRow("only completed jobs") << QList<ImportJob>{job(S::completed, 1.0)} << "en" << "-" << "" << 0.0 << "";
        QTest::newRow("one job of three files counts 1")
            << QList<ImportJob>{job(S::running, 0.2, "a.png")} << "en" << "Importing 1 items..." << "a.png" << 0.2 << "";
        // Only the two open jobs count: (0.2 + 0.6) / 2 = 0.4. With the completed job it would be
        // three items at 0.6.
        QTest::newRow("two jobs: the mean")
            << QList<ImportJob>{job(S::queued, 0.2), job(S::running, 0.6, "b.png"), job(S::completed, 1.0)} << "fr"
            << "Importation de 2 éléments en cours..." << "b.png" << 0.4 << "";
        // A running job that has no current file yet gets the localized placeholder as its detail.
        QTest::newRow("preparing") << QList<ImportJob>{job(S::running, 0.0)} << "fr" << "Importation de 1 éléments en cours..."
                                   << "Préparation..." << 0.0 << "";
        // With a duplicate pending, the localized request replaces the job's own currentFile text.
        QTest::newRow("waiting for a decision")
            << QList<ImportJob>{job(S::running, 0.5, "Duplicate detected. Waiting for resolution...", 1)} << "en"
            << "Importing 1 items..." << "Duplicate needs your decision" << 0.5 << "waiting";
        // A failed job stays in the mean, (0.3 + 0.5) / 2 = 0.4, and its title and error go before
        // the running job's file. It has no list of problem files, hence no "details".
        QTest::newRow("failed job")
            << QList<ImportJob>{job(S::running, 0.3, "c.png"), job(S::failed, 0.5, "b.png", 0, "2 files could not be imported: x")}
            << "fr" << "Échec de l'importation" << "2 files could not be imported: x" << 0.4 << "failed";
        // Without an error text the detail stays empty; the placeholder for preparing is not used.
        QTest::newRow("failed without a text") << QList<ImportJob>{job(S::failed, 1.0)} << "en" << "Import failed" << "" << 1.0
                                               << "failed";
        // An ended job with files it failed or left out stays in view and offers their list.
        const auto withProblems = [](ImportJob j, QList<FileProblem> failed, QList<FileProblem> skipped) {
            return j.withProblems({std::move(failed), std::move(skipped)});
        };
        QTest::newRow("completed, files skipped")
            << QList<ImportJob>{withProblems(job(S::completed, 1.0, "", 0, "1 of 1 files imported · 2 skipped"), {},
                                             {{"/in/a.txt", EngineErrorCode::unsupportedFileType}, {"/in/b.xyz", EngineErrorCode::unsupportedFileType}})}
            << "en" << "Import complete" << "1 of 1 files imported · 2 skipped" << 1.0 << "done details";
        // The mean is (0.2 + 1.0) / 2 = 0.6, and the list of failed files adds "details" to
        // "failed".
        QTest::newRow("failed files beside a running job")
            << QList<ImportJob>{job(S::running, 0.2, "c.png"),
                                withProblems(job(S::failed, 1.0, "", 0, "1 fichier sur 2 importé · 1 échec"), {{"/in/x.jpg", EngineErrorCode::unreadableFile}}, {})}
            << "fr" << "Échec de l'importation" << "1 fichier sur 2 importé · 1 échec" << 0.6 << "failed details";
        // Two ended jobs of one folder import read as one import.
        QTest::newRow("two jobs with problems")
            << QList<ImportJob>{withProblems(job(S::completed, 1.0, "", 0, "x"), {}, {{"/in/a.txt", EngineErrorCode::unsupportedFileType}}),
                                withProblems(job(S::failed, 1.0, "", 0, "y"), {{"/in/x.jpg", EngineErrorCode::unreadableFile}}, {})}
            << "en" << "Import failed" << "No file was imported · 1 failed · 1 skipped" << 1.0 << "failed details";
    }

    void queueTexts()
    {
        QFETCH(QList<ImportJob>, jobs);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(double, progress);
        QFETCH(QString, flags);

        // stateOf is called on the class itself, so the row's jobs are the only input besides the
        // texts.
        const std::optional<ImportStripState> s = ImportQueueStripSource::stateOf(jobs, texts(language));
        // For a "-" row the missing state is the whole result, and the test must leave before s is
        // dereferenced.
        QCOMPARE(s.has_value(), title != "-");
        if (!s)
            return;
        QCOMPARE(s->title, title);
        QCOMPARE(s->detail, detail);
        QCOMPARE(s->progress, progress);
        // The flags are found as substrings. No flag word contains another, and an empty column
        // demands that all four are false.
        QCOMPARE(s->failed, flags.contains("failed"));
        QCOMPARE(s->waiting, flags.contains("waiting"));
        QCOMPARE(s->done, flags.contains("done"));
        QCOMPARE(s->hasDetails, flags.contains("details"));
        QVERIFY(s->hasClose && !s->hasRetry);
        QCOMPARE(s->closeTooltip, language == "fr" ? "Annuler l'importation" : "Cancel Import");
    }

    // A pack import outranks the queue; sources not installed are never shown; the close
    // button of the queue stops every import and empties the queue at once.
    void sourcesAndClose()
    {
        // The order of these locals matters: the strip is declared last, so it is destroyed before
        // the sources whose addresses it was given.
        ScriptedEngine engine;
        ImportQueueNotifier queue(engine.dependencies());
        ImportQueueStripSource queueSource(&queue);
        PackSource pack;
        // Without the written return type the lambda would return the texts by value instead of by
        // reference.
        ImportProgressStrip strip([]() -> const AppLocalizations & { return texts("en"); });
        strip.setSource(ImportProgressStrip::Slot::importQueue, &queueSource);
        QVERIFY(!strip.state().visible);

        QSignalSpy changes(&strip, &ImportProgressStrip::stateChanged);
        queue.queueFiles({"/in/a.png"}, ImportMode::managed);
        // There is no settle() before this check, so the strip has to follow the queue within the
        // call.
        QCOMPARE(strip.state().title, "Importing 1 items...");
        // Installing the source is enough to change the title; the pack has sent no signal yet.
        strip.setSource(ImportProgressStrip::Slot::packImport, &pack);
        QCOMPARE(strip.state().title, "pack");
        pack.active = false;
        emit pack.changed();
        QCOMPARE(strip.state().title, "Importing 1 items...");
        // Queueing, installing the pack and its end make three changes; more are allowed, since a
        // job may report further steps.
        QVERIFY(changes.count() >= 3);

        strip.close();
        // Checked before settle(), so the queue must be empty as soon as close() returns.
        QVERIFY(queue.state().isEmpty());
        settle();
        QVERIFY(engine.calls.contains("cancel"));
        QVERIFY(!strip.state().visible);
    }
};

// This main creates a QCoreApplication, so there is an event loop but no need for a display.
QTEST_GUILESS_MAIN(ImportProgressStripTest)
#include "import_progress_strip_test.moc"
