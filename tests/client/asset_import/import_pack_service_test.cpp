// The pack import as the user meets it: the confirmation's text, the strip's states in English and
// French, events read one at a time, and each duplicate question answered to the engine exactly
// once, whether the user answers, the slot is busy, or the view is gone. A scripted engine stands
// in for the stream and the answers.
#include "features/asset_import/import_pack_service.h"
#include "core/providers/app_scope.h"
#include "features/asset_import/window_imports.h"
#include "localization/app_localizations.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The two tables are built once and live until the program ends, so the returned reference stays
// valid. A language other than "fr" gets English. The cast gives both branches of the conditional
// one common type.
const AppLocalizations &texts(const QString &language)
{
    static const AppLocalizationsEn en;
    static const AppLocalizationsFr fr;
    return language == "fr" ? static_cast<const AppLocalizations &>(fr) : en;
}

QString json(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// The extra keys go in last, so they would replace a standard key of the same name. A message that
// was not given is still sent, as an empty text.
QString progress(double p, const QString &state, const QString &message = {}, const QVariantMap &extra = {})
{
    QVariantMap event{{"type", "ImportProgress"}, {"progress", p}, {"state", state}, {"message", message}};
    event.insert(extra);
    return json(event);
}

// The engine's last event: its English line and the counts the strip words itself.
QString finished(int imported, int skipped, int failed)
{
    return progress(1, "done", "engine words", {{"imported", imported}, {"skipped", skipped}, {"failed", failed}});
}

// Two values are odd on purpose: the second candidate is the bare number 7 instead of an object,
// and the preview path is a JSON null. The reader must drop the one and leave the other unset.
QString duplicate(const QString &requestId)
{
    return json({{"type", "PackDuplicateDetected"},
                 {"request_id", requestId},
                 {"existing_asset_id", "old"},
                 {"duplicate_candidates", QVariantList{QVariantMap{{"asset_id", "old"}, {"confidence", 100}}, 7}},
                 {"requested_tag_names", QStringList{"sun"}},
                 {"new_file_path", "/staged/x.jpg"},
                 {"new_preview_path", QVariant()},
                 {"file_hash", "h"}});
}

// Everything the import talks to, with a record of what it did. The dependencies hold a pointer to
// the rig, so it must stay in place for as long as a run uses them. Every start hands out the same
// queue, so a rig serves one run.
struct Rig {
    QTemporaryDir dir;
    QString pack;
    PackImportProgressNotifier progress;
    DuplicateResolverNotifier duplicates;
    std::shared_ptr<PackEventQueue> events = std::make_shared<PackEventQueue>();
    bool confirmed = true;
    bool mounted = true;
    QString confirmMessage;
    QStringList toasts, answers, started;
    int refreshed = 0;
    // Postponed functions are kept here instead of being timed, so a test decides when "later"
    // comes.
    std::vector<std::function<void()>> later;

    Rig()
    {
        pack = dir.filePath("Photos.quontapack");
        QFile f(pack);
        f.open(QIODevice::WriteOnly);
        // 1572864 bytes are 1.5 × 1024 × 1024, which the confirmation shows as "1.5 MB". The
        // content does not matter, since the scripted start never opens the file.
        f.write(QByteArray(1572864, 'x'));
    }

    ImportPackService::Dependencies deps()
    {
        ImportPackService::Dependencies d;
        d.texts = [] () -> const AppLocalizations & { return texts("en"); };
        d.mounted = [this] { return mounted; };
        // Of the four texts the message alone is kept. The answer is read when the question is
        // put, so a test sets confirmed before it starts the run.
        d.confirm = [this](QString, QString message, QString, QString) -> QCoro::Task<bool> {
            confirmMessage = message;
            co_return confirmed;
        };
        d.toast = [this](QString m) { toasts.append(m); };
        d.progress = &progress;
        d.duplicates = &duplicates;
        d.start = [this](QString path) {
            started.append(path);
            return events;
        };
        // Writes one line per answer, such as "r1 keepBoth old", with " merge" added when tags are
        // to be merged. Comparing the whole list also catches a second answer to the same
        // question.
        d.resolve = [this](QString id, QString resolution, QString selected, bool merge) -> QCoro::Task<void> {
            answers.append(id + " " + resolution + " " + selected + (merge ? " merge" : ""));
            co_return;
        };
        d.refresh = [this] { ++refreshed; };
        d.later = [this](int, std::function<void()> fn) { later.push_back(std::move(fn)); };
        // The wait between two looks at a taken question slot. It must really suspend, so that the
        // event loop runs and the slot can be freed, and it is short to keep the test quick.
        d.slotPause = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(5)); };
        return d;
    }
};

} // namespace

class ImportPackServiceTest : public QObject {
    Q_OBJECT

private slots:
    void announcement_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("firstLines");
        QTest::newRow("1.5 MB") << qint64(1572864) << "en" << "Photos.quontapack\n1.5 MB\n\nImport the assets";
        // 1000 / 1048576 is about 0.001, so one decimal shows 0.0. Small files are not switched to
        // a smaller unit.
        QTest::newRow("under a tenth") << qint64(1000) << "en" << "Photos.quontapack\n0.0 MB\n\n";
        // The French text keeps the point and "MB"; the sentence below the size is what changes.
        QTest::newRow("French") << qint64(1572864) << "fr" << "Photos.quontapack\n1.5 MB\n\nImporter les ressources";
    }
    void announcement()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, language);
        QFETCH(QString, firstLines);
        // Compares just the start, so the rest of the wording can change freely. The directory
        // "/p/" must not appear.
        QVERIFY(ImportPackService::announcement("/p/Photos.quontapack", bytes, texts(language)).startsWith(firstLines));
    }

    // Qt's own file dialog filters only by "Name (globs)"; a bare glob, or a translation that
    // loses the brackets, lists every file.
    void fileFiltersNameTheirGlobs_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }
    void fileFiltersNameTheirGlobs()
    {
        QFETCH(QString, language);
        const AppLocalizations &t = texts(language);
        // The ending is the glob in brackets after a space, three characters more than the glob.
        // For "*.qimport" that makes 12, and the filter must be longer than 13, so at least two
        // characters are left for a name.
        for (const auto &[filter, glob] : {std::pair{t.fileFilterQimport(), "*.qimport"}, std::pair{t.fileFilterQuontaPack(), "*.quontapack"}})
            QVERIFY2(filter.endsWith(QStringLiteral(" (%1)").arg(QLatin1String(glob))) && filter.size() > int(strlen(glob)) + 4,
                     qPrintable(filter));
    }

    void stripStates_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("manifest");
        const QString pack = "Importing Quonta Pack...", packFr = "Importation du pack Quonta en cours...";
        const QString manifest = "Universal Importer (.qimport)", manifestFr = "Importateur universel (.qimport)";
        // A pack's file names are shown as the engine sends them; its phases and counts are worded here.
        QTest::newRow("running") << progress(0.5, "importing", "a.jpg") << "en" << pack << "a.jpg" << false;
        // The state picks the wording here, so the engine's English message must not show in the
        // French strip.
        QTest::newRow("checking") << progress(0.1, "checking", "Checking the pack") << "fr" << packFr << "Vérification du pack" << false;
        // A state the strip has no words for, with no message to fall back on, shows its own name
        // in capitals.
        QTest::newRow("unknown state, no message") << progress(0.1, "queued") << "en" << pack << "QUEUED" << false;
        // The reason for an error is passed on as it came, while the title around it is
        // translated.
        QTest::newRow("error") << progress(0.5, "error", "bad") << "fr" << "Échec de l'importation de pack" << "bad" << false;
        QTest::newRow("cancelled") << progress(0.4, "cancelled", "Import cancelled") << "fr" << packFr << "Importation annulée" << false;
        // The counts win over the engine's own line, so "engine words" must not appear.
        QTest::newRow("done, counts") << finished(1, 0, 2) << "en" << "Pack Import Complete" << "1 imported, 0 skipped, 2 failed" << false;
        // French takes the singular for 0 and 1: "1 ignoré" and "0 échec" beside "3 importés".
        QTest::newRow("done, counts in French") << finished(3, 1, 0) << "fr" << "Importation de pack terminée"
                                                << "3 importés, 1 ignoré, 0 échec" << false;
        // Without the counts there is nothing to word, so the engine's English line is shown even
        // in French.
        QTest::newRow("done, no counts") << progress(1, "done", "3 imported") << "fr" << "Importation de pack terminée" << "3 imported"
                                         << false;
        // A manifest's import is never called a pack's, and its batches read alike.
        QTest::newRow("manifest reading") << progress(0, "checking", "Reading the manifest") << "fr" << manifestFr << "Lecture du manifeste"
                                          << true;
        QTest::newRow("manifest running") << progress(0.5, "importing", "Importing assets") << "fr" << manifestFr
                                          << "Importation des ressources" << true;
        // The title is the same as while running; for a manifest, the detail alone tells that it
        // is done.
        QTest::newRow("manifest done") << finished(2, 0, 0) << "fr" << manifestFr << "2 importés, 0 ignoré, 0 échec" << true;
        QTest::newRow("manifest done, English") << finished(2, 5, 1) << "en" << manifest << "2 imported, 5 skipped, 1 failed" << true;
    }
    void stripStates()
    {
        QFETCH(QString, event);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, manifest);
        const auto state = ImportPackService::progressFrom(QJsonDocument::fromJson(event.toUtf8()).object());
        QVERIFY(state);
        const auto source = manifest ? PackImportStripSource::Source::manifest : PackImportStripSource::Source::pack;
        const auto shown = PackImportStripSource::stateOf(*state, texts(language), source);
        QVERIFY(shown);
        QCOMPARE(shown->title, title);
        QCOMPARE(shown->detail, detail);
        // An idle state gives no strip at all, not an empty one.
        QVERIFY(!PackImportStripSource::stateOf(PackImportState::idle(), texts(language)));
    }

    // Progress events in order; one without "progress" is skipped and leaves the last one shown;
    // the end refreshes the library and hides the strip later.
    void progressThenRefresh()
    {
        Rig rig;
        // The task runs at once up to its first real wait, so the confirmation and the starting
        // state can be checked on the next lines without turning the event loop.
        auto run = ImportPackService::importQuontaPackFromPath(rig.deps(), rig.pack);
        QVERIFY(rig.confirmMessage.startsWith("Photos.quontapack\n1.5 MB"));
        QCOMPARE(rig.progress.state().state, QString("Starting..."));
        rig.events->push(progress(0.4, "importing", "a.jpg"));
        // Neither this event nor the broken text after it may change the strip. The proof comes
        // after the end event, which is queued behind both: progress is still 0.4.
        rig.events->push(json({{"type", "ImportProgress"}, {"state", "importing"}}));
        rig.events->push(QStringLiteral("{not json"));
        QTRY_COMPARE(rig.progress.state().message, QString("a.jpg"));
        rig.events->push(PackEventQueue::Ended{});
        QTRY_COMPARE(rig.refreshed, 1);
        QCOMPARE(rig.progress.state().progress, 0.4);
        // Hiding is handed to later and not done at the end itself, so that the result can be
        // read. Running the stored function by hand stands for the delay.
        QCOMPARE(rig.later.size(), size_t(1));
        rig.later.front()();
        QVERIFY(!rig.progress.state().isVisible);
    }

    // Declined, missing file, failing stream.
    void stopsAndFailures()
    {
        {
            Rig rig;
            rig.confirmed = false;
            // Nothing here waits, so the declined run is already over when the call returns and
            // its lack of effects can be checked directly.
            auto run = ImportPackService::importQuontaPackFromPath(rig.deps(), rig.pack);
            QVERIFY(rig.started.isEmpty());
            QVERIFY(!rig.progress.state().isVisible);
        }
        {
            Rig rig;
            // The missing file is noticed before the engine is asked, so the user gets a toast and
            // no stream is opened.
            auto run = ImportPackService::importQuontaPackFromPath(rig.deps(), rig.dir.filePath("gone.quontapack"));
            QCOMPARE(rig.toasts, QStringList{"Quonta Pack file not found"});
            QVERIFY(rig.started.isEmpty());
        }
        {
            Rig rig;
            auto run = ImportPackService::importQuontaPackFromPath(rig.deps(), rig.pack);
            // A failed stream ends the run with the reason both in a toast and as an error on the
            // strip. The library is not refreshed, unlike after a normal end.
            rig.events->push(PackEventQueue::Failed{"This file is not a usable Quonta Pack: it ends early"});
            QTRY_COMPARE(rig.toasts, QStringList{"Import failed: This file is not a usable Quonta Pack: it ends early"});
            QVERIFY(rig.progress.state().hasError);
            QCOMPARE(rig.refreshed, 0);
        }
    }

    // One answer per question: the user's, after the slot another import held is free; cancel
    // when the view is gone; no further event is read while a question is open.
    void oneAnswerPerQuestion()
    {
        Rig rig;
        DuplicateResolver other;
        // Fills the one question slot as another import would. The completer pointer tells below
        // whose question is in it.
        rig.duplicates.publish(other);
        auto run = ImportPackService::importQuontaPackFromPath(rig.deps(), rig.pack);
        rig.events->push(duplicate("r1"));
        rig.events->push(progress(0.9, "importing", "after"));
        // 50 ms leave room for several of the 5 ms pauses, so the run has had its chances to push
        // the other question out.
        QTest::qWait(50);
        QCOMPARE(rig.duplicates.state()->completer, other.completer); // still waiting for the slot
        rig.duplicates.clear();
        QTRY_VERIFY(rig.duplicates.state().has_value());
        // Copied because the slot is emptied once the question is answered, while the completer is
        // still needed to give that answer.
        const DuplicateResolver asked = *rig.duplicates.state();
        QCOMPARE(asked.existingAssetId, QString("old"));
        // Of the two candidates sent, the bare 7 has been dropped.
        QCOMPARE(asked.candidates.size(), 1);
        QCOMPARE(asked.requestedTagNames, QStringList{"sun"});
        QVERIFY(!asked.newPreviewPath);
        // The "after" event was queued before the slot came free, so it is unread solely because
        // the question is still open.
        QVERIFY(rig.progress.state().message != "after");
        asked.completer->complete({DuplicateResolution::keepBoth, "old", false});
        QTRY_COMPARE(rig.answers, QStringList{"r1 keepBoth old"});
        QVERIFY(!rig.duplicates.state());
        QTRY_COMPARE(rig.progress.state().message, QString("after"));

        // From here the view counts as gone. The next question must not be shown, yet the engine
        // still needs an answer: "cancel", with the existing asset as the selected one.
        rig.mounted = false;
        rig.events->push(duplicate("r2"));
        QTRY_COMPARE(rig.answers.size(), 2);
        QCOMPARE(rig.answers.last(), QString("r2 cancel old"));
        rig.events->push(PackEventQueue::Ended{});
        // Something that must not happen cannot be waited for, so the end event is given a moment
        // to be handled before the count is checked.
        QTest::qWait(20);
        QCOMPARE(rig.refreshed, 0); // the view is gone: no refresh
    }

    // A dropped pack goes to the pack import (whatever the case of its extension), the other
    // files to the ordinary import.
    void dropRoutesPacks()
    {
        QTemporaryDir dir;
        const QString pack = dir.filePath("Trip.QuontaPack"), photo = dir.filePath("a.png");
        for (const QString &path : {pack, photo}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QStringList packs;
        bool askedMode = false;
        AppDropHandler::Dependencies deps;
        deps.importPack = [&](QString path) -> QCoro::Task<void> {
            packs.append(path);
            co_return;
        };
        // Returning no mode stops the ordinary import right after it has asked, so this test needs
        // no queue.
        deps.resolveImportMode = [&](std::optional<QString>, bool) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
            askedMode = true;
            co_return std::nullopt;
        };
        // Dropped files arrive as URL texts and not as paths, so the handler has to turn them back
        // into local paths before it looks at the extension.
        const QVariantMap drop{{"urls", QStringList{QUrl::fromLocalFile(pack).toString(), QUrl::fromLocalFile(photo).toString()}}};
        auto handling = AppDropHandler::handleExternalDrop(deps, drop, std::nullopt);
        QTRY_COMPARE(packs, QStringList{pack});
        QTRY_VERIFY(askedMode);
    }

    // The strip's close stops the import for real and hides it.
    void closeCancels()
    {
        PackImportProgressNotifier progress;
        int cancelled = 0;
        PackImportStripSource source(&progress, [&] { ++cancelled; });
        PackImportState running;
        running.isVisible = true;
        progress.update(running);
        // Closing hides the strip at once, without waiting for the engine to confirm that it
        // stopped.
        source.close();
        QCOMPARE(cancelled, 1);
        QVERIFY(!progress.state().isVisible);
    }
};

QTEST_GUILESS_MAIN(ImportPackServiceTest)
#include "import_pack_service_test.moc"
