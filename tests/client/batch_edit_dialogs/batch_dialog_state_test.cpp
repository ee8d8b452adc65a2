// The batch dialogs' states on a test clock and scripted engine answers: one preview after the
// pause in typing, an older answer that arrives last dropped, what may be previewed and
// applied, the status line's and the preview area's order, tokens, numbering, the ten and six
// keys sent, and a failed rename that keeps its preview.
#include "features/batch_edit_dialogs/batch_rename_dialog.h"
#include "features/batch_edit_dialogs/batch_text_edit_dialog.h"
#include "localization/app_localizations.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Tests the two dialog states without a window, an engine or a real timer, by handing them
// functions that the test controls. A state calls a scripted function, which records the payload
// and waits; the test later answers or fails that call by its number, in whatever order it likes.
// Delayed work goes into a list that tick runs, so the usual path is a setter, a tick, an answer
// and then a wait until the state has taken it in. The scripts and the list belong to the test
// object and are shared by its tests, so init clears them and call numbers start again at 0.
template<class T> struct Pending {
    QJsonObject payload;
    QPromise<T> promise;
    bool resumed = false; // the caller has its answer (and has acted on it)
};

// Answers the test gives when it chooses; every call kept with its payload.
template<class T> struct Script {
    // A call's number is its place here, counted over the states made in one test. Shared
    // ownership lets a suspended coroutine keep its entry when the vector grows or init clears it.
    std::vector<std::shared_ptr<Pending<T>>> calls;
    // The returned function keeps a pointer to this script, so the script must stay in place for
    // as long as a state can call it.
    std::function<QCoro::Task<T>(QJsonObject)> fn()
    {
        return [this](QJsonObject payload) -> QCoro::Task<T> {
            auto pending = std::make_shared<Pending<T>>();
            pending->payload = payload;
            // The promise is marked as started before anyone can report a result or an exception
            // to it.
            pending->promise.start();
            // Recorded before the first suspension, and a QCoro task runs at once up to there, so
            // a test can count the calls straight after a tick.
            calls.push_back(pending);
            QFuture<T> future = pending->promise.future();
            try {
                // Throws here if the test failed the call. From this point on only locals are used
                // and not the captured pointer, because the state that holds the function may be
                // gone when the answer arrives.
                const T value = co_await future;
                // Set on success and on failure alike, so a test can wait for an answer that the
                // state is expected to ignore and that changes nothing it could watch.
                pending->resumed = true;
                co_return value;
            } catch (...) {
                pending->resumed = true;
                // Passed on unchanged, so the state sees the same exception it would get from the
                // call itself.
                throw;
            }
        };
    }
    void answer(size_t i, T value)
    {
        // The result goes in before finish, which completes the future; a result added afterwards
        // would be ignored. The waiting coroutine goes on through the event loop, so tests follow
        // this with a QTRY wait. With at, a call that was never made throws instead of reading
        // past the end.
        calls.at(i)->promise.addResult(value);
        calls.at(i)->promise.finish();
    }
    void fail(size_t i, const QString &message)
    {
        // Stored in the promise and thrown again at the co_await, in place of a result.
        calls.at(i)->promise.setException(std::make_exception_ptr(AppException(message)));
        calls.at(i)->promise.finish();
    }
};

// Builds an engine reply from pairs of old and new names. The count of changes and the error flag
// are given apart from the pairs, so a test can combine them freely, such as one change together
// with errors.
BatchRenamePreview previewOf(QList<std::pair<QString, QString>> names, int changed, bool errors = false)
{
    BatchRenamePreview p;
    // The old name doubles as the id, and an item counts as changed when its names differ: a to
    // axy does, a to a does not. With errors set, the same message goes on every item.
    for (const auto &[from, to] : names)
        p.items.append({from, from, to, from != to, errors ? std::optional<QString>(QStringLiteral("A file with this name already exists")) : std::nullopt});
    p.changed = changed;
    p.hasErrors = errors;
    return p;
}

} // namespace

class BatchDialogStateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppLocalizations> m_en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    // Both languages are loaded once, and the flag below picks one at each request.
    std::unique_ptr<AppLocalizations> m_fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
    bool m_french = false;
    // The test clock: what the state asked to run later, with its delay.
    QList<std::pair<int, std::function<void()>>> m_later;
    // One script for each kind of call, so previews, renames and text edits are numbered
    // separately.
    Script<BatchRenamePreview> m_previews;
    Script<int> m_renames;
    Script<int> m_texts;

    std::unique_ptr<BatchRenameDialogState> rename(QStringList ids = {"a", "b", "c"})
    {
        BatchRenameDialogState::Dependencies deps;
        // Asked anew whenever the state needs a text, so flipping m_french changes the language of
        // a state that already exists. The return type is spelled out because a deduced one would
        // drop the reference.
        deps.texts = [this]() -> const AppLocalizations & { return m_french ? *m_fr : *m_en; };
        deps.calls.preview = m_previews.fn();
        deps.calls.apply = m_renames.fn();
        // Takes the place of a timer: nothing runs until tick is called, and the delay is kept so
        // that it can be checked.
        deps.later = [this](int ms, std::function<void()> fn) { m_later.append({ms, std::move(fn)}); };
        return std::make_unique<BatchRenameDialogState>(ids, std::move(deps));
    }
    std::unique_ptr<BatchTextEditDialogState> text(QString field = QStringLiteral("description"))
    {
        // There is no delayed work to hand over here; this dialog shows no preview and calls out
        // only when it is applied.
        BatchTextEditDialogState::Dependencies deps;
        deps.texts = [this]() -> const AppLocalizations & { return m_french ? *m_fr : *m_en; };
        deps.apply = m_texts.fn();
        return std::make_unique<BatchTextEditDialogState>(QStringList{"a", "b"}, field, std::move(deps));
    }
    // Runs everything due on the test clock.
    void tick()
    {
        // The list is emptied before its entries run, so work that an entry schedules waits for
        // the next tick and does not disturb the loop.
        const auto due = std::exchange(m_later, {});
        for (const auto &[ms, fn] : due) {
            // The pause after typing is fixed at 220 ms. Entries cannot be taken back from the
            // list, so one overtaken by later typing still runs and must itself do nothing.
            QCOMPARE(ms, 220);
            fn();
        }
    }

private slots:
    void init()
    {
        // Entries left over from an earlier test belong to a state that has gone, so they are
        // dropped without being run.
        m_later.clear();
        m_previews.calls.clear();
        m_renames.calls.clear();
        m_texts.calls.clear();
        // Reset here and not at the end of a test, since a test that fails while French is on
        // returns early.
        m_french = false;
    }

    // Opening sends nothing; keys show the check at once and one request goes after the last.
    void onePreviewAfterThePauseInTyping()
    {
        auto state = rename();
        // Building the state schedules nothing, so opening the dialog costs no request.
        QVERIFY(m_later.isEmpty());
        QCOMPARE(state->statusKind(), QStringLiteral("setup"));
        QCOMPARE(state->previewArea(), QStringLiteral("empty"));
        QCOMPARE(state->previewHint(), m_en->batchRenamePreviewAddHint());
        for (const QString &typed : {"d", "da", "dan"})
            state->setText(typed);
        // The loading state shows while the pause still runs, before any request exists.
        QCOMPARE(state->previewArea(), QStringLiteral("loading"));
        QCOMPARE(state->statusKind(), QStringLiteral("loading"));
        QVERIFY(m_previews.calls.empty());
        tick();
        // Three changes, one request, and it carries the text as it stood last: dan, not d or da.
        QCOMPARE(m_previews.calls.size(), size_t(1));
        QCOMPARE(m_previews.calls[0]->payload.value("text").toString(), QStringLiteral("dan"));
        m_previews.answer(0, previewOf({{"a.jpg", "adan.jpg"}}, 1));
        QTRY_COMPARE_WITH_TIMEOUT(state->previewArea(), QStringLiteral("table"), 2000);
        QCOMPARE(state->rows()->count(), 1);
        QVERIFY(state->canApply());

        // Spaces: a find text of spaces is previewed, a text to add or pattern of spaces is not.
        state->setText(QStringLiteral("   "));
        QVERIFY(!state->loading());
        // The earlier entries were taken by the tick, so an empty list shows that a text of spaces
        // asked for nothing new.
        QVERIFY(m_later.isEmpty());
        state->setMode(QStringLiteral("replace"));
        state->setFind(QStringLiteral(" "));
        QVERIFY(state->loading());
        QCOMPARE(state->previewHint(), m_en->batchRenamePreviewReplaceHint());
        state->setMode(QStringLiteral("pattern"));
        // Blank text and find fields do not matter in this mode; the pattern the dialog starts
        // with is enough to ask for a preview.
        QVERIFY(state->loading()); // the default pattern
        state->setPattern(QStringLiteral("  "));
        QVERIFY(!state->loading());
        QCOMPARE(state->previewHint(), m_en->batchRenamePreviewPatternHint());
        // A mode the dialog does not know falls back to the general hint.
        state->setMode(QStringLiteral("other"));
        QCOMPARE(state->previewHint(), m_en->batchRenamePreviewDefaultHint());
    }

    // Two previews on their way: the older answer, arriving last, is dropped.
    void anOlderPreviewArrivingLastIsDropped()
    {
        auto state = rename();
        state->setText(QStringLiteral("x"));
        tick();
        state->setText(QStringLiteral("xy"));
        tick();
        QCOMPARE(m_previews.calls.size(), size_t(2));
        // Call 1, for xy, is answered before call 0, for x.
        m_previews.answer(1, previewOf({{"a", "axy"}}, 1));
        QTRY_COMPARE_WITH_TIMEOUT(state->previewArea(), QStringLiteral("table"), 2000);
        m_previews.answer(0, previewOf({{"a", "ax"}}, 1));
        // Dropping an answer leaves no trace in the state, so the test waits until the call has
        // resumed; comparing at once would pass even if the old answer were about to replace the
        // rows.
        QTRY_VERIFY_WITH_TIMEOUT(m_previews.calls[0]->resumed, 2000);
        QCOMPARE(state->rows()->items().first().newFilename, QStringLiteral("axy"));
        // A failure of an overtaken preview is dropped too.
        state->setText(QStringLiteral("x1"));
        tick();
        state->setText(QStringLiteral("x2"));
        tick();
        // Calls 0 and 1 were used above, so x1 is call 2 and x2 is call 3.
        m_previews.answer(3, previewOf({{"a", "ax2"}}, 1));
        QTRY_COMPARE_WITH_TIMEOUT(state->previewArea(), QStringLiteral("table"), 2000);
        m_previews.fail(2, QStringLiteral("late"));
        QTRY_VERIFY_WITH_TIMEOUT(m_previews.calls[2]->resumed, 2000);
        // The message of the overtaken request must not cover the newer preview.
        QVERIFY(state->errorText().isEmpty());
    }

    // The status line and the preview area, first condition that holds.
    void statusAndPreviewAreaByPriority()
    {
        auto state = rename();
        state->setText(QStringLiteral("x"));
        tick();
        // One change and an error together: the error decides both the status and the button.
        m_previews.answer(0, previewOf({{"a", "b"}}, 1, true));
        QTRY_COMPARE_WITH_TIMEOUT(state->statusKind(), QStringLiteral("attention"), 2000);
        QVERIFY(!state->canApply()); // errors block Rename, whatever changed says
        QCOMPARE(state->rows()->items().first().error, QStringLiteral("A file with this name already exists"));
        m_french = true;
        // Only the language flag moved, so the text must be looked up when it is read and not kept
        // from the time the answer came.
        QCOMPARE(state->statusText(), m_fr->batchRenameNeedsAttention());
        m_french = false;

        state->setText(QStringLiteral("xy"));
        tick();
        // A reply with rows but no changes: the preview exists, yet there is nothing to rename.
        m_previews.answer(1, previewOf({{"a", "a"}}, 0));
        QTRY_COMPARE_WITH_TIMEOUT(state->statusKind(), QStringLiteral("none"), 2000);
        QCOMPARE(state->statusText(), m_en->batchRenameNoChangesForSettings());
        QVERIFY(!state->canApply()); // 0 changed

        state->setText(QStringLiteral("xyz"));
        tick();
        m_previews.answer(2, previewOf({{"a", "axyz"}, {"b", "bxyz"}}, 2));
        // Errors, then no changes, then changes: ready is reached only when the first two do not
        // hold.
        QTRY_COMPARE_WITH_TIMEOUT(state->statusKind(), QStringLiteral("ready"), 2000);
        QCOMPARE(state->statusText(), QStringLiteral("2 filename changes ready"));

        state->setText(QStringLiteral("w"));
        tick();
        m_previews.fail(3, QStringLiteral("Quonta could not resolve the current library for this operation."));
        QTRY_COMPARE_WITH_TIMEOUT(state->statusKind(), QStringLiteral("error"), 2000);
        QCOMPARE(state->previewArea(), QStringLiteral("error"));
        QCOMPARE(state->errorText(), QStringLiteral("Quonta could not resolve the current library for this operation."));
        // The next change clears it; an empty reply shows the hint.
        state->setLetterCase(QStringLiteral("upper"));
        QVERIFY(state->errorText().isEmpty());
        QCOMPARE(state->previewArea(), QStringLiteral("loading"));
        tick();
        m_previews.answer(4, BatchRenamePreview{});
        // The area shows loading until the answer is in, so the end of loading is awaited before
        // the empty reply is judged.
        QTRY_COMPARE_WITH_TIMEOUT(state->loading(), false, 2000);
        QCOMPARE(state->previewArea(), QStringLiteral("empty"));
    }

    // Tokens at the selection, at the cursor, at the end; the start number as typed; the keys.
    void tokensNumberingAndTheTenKeys()
    {
        // The start pattern is {name}-{n}. insertToken takes a selection's start and end, replaces
        // what lies between and returns the cursor's new place, just behind the token: 0 plus the
        // 3 characters of {n} gives 3.
        auto state = rename({"x", "y"});
        state->setMode(QStringLiteral("pattern"));
        QCOMPARE(state->insertToken(QStringLiteral("{n}"), 0, 6), 3); // "{name}" selected
        QCOMPARE(state->pattern(), QStringLiteral("{n}-{n}"));
        // Equal ends mean a bare cursor, so nothing is replaced: 1 plus the 6 characters of {date}
        // gives 7, even inside another token.
        QCOMPARE(state->insertToken(QStringLiteral("{date}"), 1, 1), 7);
        QCOMPARE(state->pattern(), QStringLiteral("{{date}n}-{n}"));
        // Negative ends mean that no cursor is known, so the token goes to the end: 13 characters
        // plus the 7 of {title} give 20.
        QCOMPARE(state->insertToken(QStringLiteral("{title}"), -1, -1), 20);
        QCOMPARE(state->pattern(), QStringLiteral("{{date}n}-{n}{title}"));
        QVERIFY(state->loading());

        // A text that is not a whole number as it stands is sent as 1, not as its leading digits
        // 12; a negative number is sent as typed.
        state->setStartNumberText(QStringLiteral("12a"));
        QCOMPARE(state->payload().value("start_number").toInt(), 1);
        state->setStartNumberText(QStringLiteral("-3"));
        QCOMPARE(state->payload().value("start_number").toInt(), -3);
        // At least one digit: 0 is raised to 1 in the setter, so the getter and the payload agree.
        state->setPadding(0);
        QCOMPARE(state->padding(), 1);
        // An empty placement or letter case does not reach the engine empty; the payload below
        // carries after and none in their place.
        state->setPlacement(QString());
        state->setLetterCase(QString());
        state->setText(QStringLiteral(" a "));
        state->setFind(QStringLiteral(" "));
        state->setReplaceWith(QString());
        const QJsonObject sent = state->payload();
        // All ten keys are sent in every mode, so fields the pattern mode has no use for are there
        // too. The count catches a key that is added or lost.
        QCOMPARE(sent.keys().size(), 10);
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(sent.value("asset_ids").toArray(), (QJsonArray{"x", "y"}));
        QCOMPARE(sent.value("mode").toString(), QStringLiteral("pattern"));
        QCOMPARE(sent.value("text").toString(), QStringLiteral(" a ")); // untrimmed, whatever the mode
        QCOMPARE(sent.value("placement").toString(), QStringLiteral("after"));
        QCOMPARE(sent.value("find").toString(), QStringLiteral(" "));
        QCOMPARE(sent.value("replace_with").toString(), QString());
        QCOMPARE(sent.value("padding").toInt(), 1);
        QCOMPARE(sent.value("letter_case").toString(), QStringLiteral("none"));
    }

    // A failed rename keeps the preview: Rename is offered again; a success finishes with the count.
    void aFailedRenameKeepsThePreview()
    {
        auto state = rename();
        QSignalSpy finished(state.get(), &BatchRenameDialogState::finished);
        QSignalSpy timedOut(state.get(), &BatchRenameDialogState::applyTimedOut);
        state->setText(QStringLiteral("-x"));
        tick();
        m_previews.answer(0, previewOf({{"a", "a-x"}}, 1));
        QTRY_VERIFY_WITH_TIMEOUT(state->canApply(), 2000);
        state->apply();
        // Applying begins inside the call, before any answer, and blocks the button, so a second
        // press cannot send the rename twice.
        QVERIFY(state->applying());
        QVERIFY(!state->canApply());
        m_renames.fail(0, QStringLiteral("The Quonta library service did not answer in time."));
        QTRY_VERIFY_WITH_TIMEOUT(!state->applying(), 2000);
        QCOMPARE(state->errorText(), QStringLiteral("The Quonta library service did not answer in time."));
        // A timeout has a signal of its own besides the error text, while finished stays silent
        // because the result is unknown.
        QCOMPARE(timedOut.count(), 1);
        QVERIFY(state->hasPreview());
        QVERIFY(state->canApply());
        QCOMPARE(finished.count(), 0);
        m_french = true;
        state->apply();
        m_renames.fail(1, QStringLiteral("The Quonta library service did not answer in time."));
        // The same English message from the engine is shown in the language now chosen.
        QTRY_COMPARE_WITH_TIMEOUT(state->errorText(), QStringLiteral("Le service de bibliothèque Quonta n’a pas répondu à temps."), 2000);
        state->apply();
        m_renames.answer(2, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
        // Zero renamed files still count as success and finish the dialog.
        QCOMPARE(finished.first().first().toInt(), 0);
        // Closed meanwhile: an answer finds nobody.
        auto closed = rename();
        QSignalSpy none(closed.get(), &BatchRenameDialogState::finished);
        closed->setText(QStringLiteral("-x"));
        tick();
        // The numbers go on across states within a test: the first dialog used preview 0 and
        // renames 0 to 2, so this one has preview 1 and rename 3.
        m_previews.answer(1, previewOf({{"a", "a-x"}}, 1));
        QTRY_VERIFY_WITH_TIMEOUT(closed->canApply(), 2000);
        closed->apply();
        closed->dismiss();
        m_renames.answer(3, 4);
        // Waits until the answer has really come in, or the silence checked next would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(m_renames.calls[3]->resumed, 2000);
        QCOMPARE(none.count(), 0);
    }

    // The text dialog: when Apply is allowed, and the six keys of every operation, untrimmed.
    void textApplyAndTheSixKeys()
    {
        auto state = text();
        QVERIFY(state->multiLine());
        QVERIFY(!text(QStringLiteral("title"))->multiLine());
        // Only known text fields pass; a file name is text as well, but it is not one this dialog
        // may edit.
        QVERIFY(!BatchTextEditDialogState::editableField(QStringLiteral("notes; DROP")));
        QVERIFY(!BatchTextEditDialogState::editableField(QStringLiteral("filename")));
        struct Case {
            const char *operation;
            QString value;
            QString find;
            bool allowed;
        };
        // Adding or replacing needs a value that is more than white space, replace_text needs a
        // find text, for which a single space will do, and clear needs neither.
        const Case cases[] = {
            {"append", "  ", "", false},       {"append", " x ", "", true}, {"prepend", "", "", false}, {"replace", "\n", "", false},
            {"replace", "v", "", true},        {"replace_text", "", "", false}, {"replace_text", "", " ", true},
            {"clear", "", "", true},
        };
        for (const Case &c : cases) {
            // All three inputs are set for each case, so nothing carries over from the case
            // before.
            state->setOperation(QLatin1String(c.operation));
            state->setValue(c.value);
            state->setFind(c.find);
            QVERIFY2(state->canApply() == c.allowed, c.operation);
        }
        state->setOperation(QStringLiteral("append"));
        state->setValue(QStringLiteral(" tail "));
        // Index 2 stands for a blank line. An index outside the choices falls back to a single
        // space, as -1 shows below.
        state->setSeparatorIndex(2);
        QJsonObject sent = state->payload();
        QCOMPARE(sent.keys().size(), 6);
        QCOMPARE(sent.value("field").toString(), QStringLiteral("description"));
        QCOMPARE(sent.value("value").toString(), QStringLiteral(" tail "));
        QCOMPARE(sent.value("separator").toString(), QStringLiteral("\n\n"));
        // The key is present with null, not left out, so the payload has six keys whatever the
        // operation.
        QVERIFY(sent.value("find").isNull());
        state->setSeparatorIndex(-1);
        QCOMPARE(state->payload().value("separator").toString(), QStringLiteral(" "));
        state->setOperation(QStringLiteral("replace_text"));
        state->setFind(QStringLiteral("cat"));
        state->setValue(QString());
        sent = state->payload();
        QCOMPARE(sent.value("find").toString(), QStringLiteral("cat"));
        QCOMPARE(sent.value("value").toString(), QString()); // removes what it finds
        QCOMPARE(sent.value("separator").toString(), QStringLiteral(" "));
        state->setOperation(QStringLiteral("clear"));
        sent = state->payload();
        // The find text cat is still in the dialog, but clear sends null for both inputs, so the
        // payload depends on the operation and not on what was typed earlier.
        QVERIFY(sent.value("value").isNull());
        QVERIFY(sent.value("find").isNull());

        // Applying: every input waits; a failure comes back in words, 0 changed finishes.
        QSignalSpy finished(state.get(), &BatchTextEditDialogState::finished);
        state->apply();
        // Still on clear, which needs no input, so only the running request can be what blocks
        // Apply.
        QVERIFY(state->applying() && !state->canApply());
        m_texts.fail(0, QStringLiteral("Batch edit failed (HTTP 500)."));
        QTRY_COMPARE_WITH_TIMEOUT(state->errorText(), QStringLiteral("Batch edit failed (HTTP 500)."), 2000);
        state->setValue(QStringLiteral("x")); // an edit clears it
        QVERIFY(state->errorText().isEmpty());
        state->apply();
        m_texts.answer(1, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

// No window is made here, so a plain core application is enough; its event loop carries the
// answers back to the waiting coroutines.
QTEST_GUILESS_MAIN(BatchDialogStateTest)
#include "batch_dialog_state_test.moc"
