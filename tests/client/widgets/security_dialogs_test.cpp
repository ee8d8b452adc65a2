// The folder protection kit: the levels as shown, the new-password rules, the set-password
// form's steps with scripted engine answers, the encrypted-Trash question's answers, and
// pictures of every dialog in both languages.
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "offscreen_stage.h"
#include "widgets/qml_dialog.h"
#include "widgets/security_dialogs.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/unlock_folder_dialog.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

// A form over scripted answers that records what it was asked to do.
struct Script {
    // Holds a value from the start: the default answer is "there is no master password", which
    // differs from an empty optional, where there is no answer at all.
    std::optional<bool> hasMaster = false;
    // Empty until a password is remembered. rememberPassword writes it, so a later sessionPassword
    // call sees what was stored.
    std::optional<QString> session;
    // What the confirmation prompt gives back; empty stands for a cancelled prompt.
    std::optional<QString> confirmAnswer;
    QString setFailure; // non-empty: setMasterPassword fails with it
    // Entries such as "set:12345678", in the order they were made. Only set, remember and confirm
    // are recorded; the plain queries leave no trace, so the tables below need not list them.
    QStringList calls;
    qint64 linked = 0;

    // The closures capture `this`, so the script has to outlive the form built from them and must
    // not be moved or copied in between expecting the closures to follow.
    SetPasswordForm::Dependencies deps()
    {
        SetPasswordForm::Dependencies d;
        d.hasMasterPassword = [this] { return hasMaster; };
        d.sessionPassword = [this] { return session; };
        d.rememberPassword = [this](QString p) {
            calls << QStringLiteral("remember:") + p;
            session = p;
        };
        d.setMasterPassword = [this](QString p) -> QCoro::Task<void> {
            // Recorded before the failure is thrown, so a refused attempt still shows up in
            // `calls`.
            calls << QStringLiteral("set:") + p;
            // Thrown inside a coroutine, the exception is kept in the task and reaches the form
            // where it awaits the task, not where it makes the call.
            if (!setFailure.isEmpty())
                throw std::runtime_error(setFailure.toStdString());
            // Makes the lambda a coroutine even though it has nothing to wait for.
            co_return;
        };
        d.confirmMasterPassword = [this](QString level) -> QCoro::Task<std::optional<QString>> {
            // The level is part of the entry, so the tests can tell that the prompt was asked for
            // the level chosen in the form.
            calls << QStringLiteral("confirm:") + level;
            co_return confirmAnswer;
        };
        d.linkedFileCount = [this]() -> QCoro::Task<qint64> { co_return linked; };
        return d;
    }
};

} // namespace

// One window, one dialog host and one language setting are shared by all tests here. Some tests
// run SetPasswordForm alone over a Script, others open the real dialogs on the stage, find their
// items by object name and close them again. Several compare with English literals without
// choosing a language, so a test that switches to French has to return to English at its end.
class SecurityDialogsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    // Asks for the stage each time it is needed, since there is none before initTestCase has run.
    DialogHost m_dialogs{{.overlay = [this] { return m_stage.stage(); }}};

    // Looked up on each call, so a test that has just applied another language passes on the texts
    // of that language.
    const AppLocalizations &texts() { return Localization::textsFor(m_stage.stage()); }

private slots:
    void initTestCase() { QVERIFY(m_stage.open(QSize(760, 720))); }

    void levelsShowTheirColourAndName()
    {
        // Cyan is the colour of no level in the table, so finding it in a result proves that the
        // caller's fallback was handed through.
        const QColor fallback(Qt::cyan);
        struct Row {
            const char *level;
            QColor color;
            const char *en;
            const char *fr;
        };
        // Level names match exactly, case included: "Full_Encryption" is treated like the empty
        // name and gets the app lock's label with the fallback colour, not the red of
        // "full_encryption".
        const Row rows[] = {
            {"fast_header", QColor("#FFC107"), "Fast Encryption", "Chiffrement rapide"},
            {"full_encryption", QColor("#FF5252"), "Full Encryption", "Chiffrement complet"},
            {"ui_only", fallback, "App Lock", "Verrouillage de l'application"},
            {"", fallback, "App Lock", "Verrouillage de l'application"},
            {"Full_Encryption", fallback, "App Lock", "Verrouillage de l'application"},
        };
        for (const Row &row : rows) {
            m_stage.ui().localization()->apply(QStringLiteral("en"));
            // Colour and icon do not depend on the language, so they are checked once; the label
            // is checked again after the switch to French.
            const SecurityLevelInfo en = SecurityLevelInfo::get(QString::fromLatin1(row.level), fallback, texts());
            QCOMPARE(en.color, row.color);
            QCOMPARE(en.label, QString::fromUtf8(row.en));
            QCOMPARE(en.icon, QStringLiteral("lock"));
            m_stage.ui().localization()->apply(QStringLiteral("fr"));
            QCOMPARE(SecurityLevelInfo::get(QString::fromLatin1(row.level), fallback, texts()).label, QString::fromUtf8(row.fr));
        }
        // The tests that follow compare with English texts and do not set the language themselves.
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

    // Without a master password the typed one is checked first (empty, at least 8 characters,
    // the same twice); the engine's refusal reaches the error box in its own words.
    void aNewPasswordIsCheckedThenSet()
    {
        // `failure` is what the scripted engine throws, `error` what the form has to show for it,
        // and `calls` what the script has to have recorded.
        struct Row {
            const char *name;
            QString password, confirmation;
            QString failure;
            QString error; // empty: accepted
            QStringList calls;
        };
        // Exactly the shortest accepted length: seven characters are refused, eight pass.
        const QString eight = QStringLiteral("12345678");
        // Each refused input breaks one rule only. The seven characters are typed the same twice,
        // so just the length can refuse them; the mismatched pair is long enough and differs in
        // its last character. An empty `calls` shows that the engine was not reached.
        const Row rows[] = {
            {"empty", {}, {}, {}, QStringLiteral("Password cannot be empty"), {}},
            {"seven", QStringLiteral("1234567"), QStringLiteral("1234567"), {}, QStringLiteral("Password must be at least 8 characters"), {}},
            {"eight, mismatched", eight, QStringLiteral("12345679"), {}, QStringLiteral("Passwords do not match"), {}},
            {"eight", eight, eight, {}, {}, {QStringLiteral("set:") + eight, QStringLiteral("remember:") + eight}},
            {"engine refuses", eight, eight, QStringLiteral("Not enough memory to protect the master password"),
             QStringLiteral("Could not set the library password: Not enough memory to protect the master password"),
             {QStringLiteral("set:") + eight}},
        };
        for (const Row &row : rows) {
            // A new script and form for each row, so that a password remembered by one row cannot
            // help the next.
            Script script;
            script.setFailure = row.failure;
            SetPasswordForm form(script.deps(), texts(), QStringLiteral("fast_header"));
            // Attached before run(), since the signal is emitted while that runs.
            QSignalSpy accepted(&form, &SetPasswordForm::accepted);
            quonta::waitFor(form.run(row.password, row.confirmation));
            QCOMPARE(form.error(), row.error);
            // Also checks the order: the password is set first and remembered only after that
            // succeeded, so the refused row ends with "set:12345678" alone.
            QCOMPARE(script.calls, row.calls);
            QCOMPARE(accepted.count(), row.error.isEmpty() ? 1 : 0);
            if (!accepted.isEmpty()) {
                // The signal carries the password, then the level the form was constructed with.
                QCOMPARE(accepted.at(0).at(0).toString(), eight);
                QCOMPARE(accepted.at(0).at(1).toString(), QStringLiteral("fast_header"));
            }
        }
    }

    // With a master password only the level is asked: the app lock answers at once with no
    // password; encryption takes the run's password, or asks for it (a cancel keeps the
    // dialog open and unchanged).
    void withAMasterPasswordOnlyEncryptionConfirmsIt()
    {
        // `session` is the password already remembered in this run, `confirm` what the prompt
        // would give; which of them is used shows in `calls` and `password`.
        struct Row {
            const char *name;
            QString level;
            std::optional<QString> session, confirm;
            bool accepts;
            QString password;
            QStringList calls;
        };
        // In "full, asked and given" there is no session password, so the prompt is asked, its
        // "typed pw" is remembered and then sent with the signal. In "full, remembered" the
        // session's "master pw" is sent at once, and `calls` stays empty because nothing is asked
        // or remembered again.
        const Row rows[] = {
            {"app lock", QStringLiteral("ui_only"), std::nullopt, std::nullopt, true, QString(), {}},
            {"full, remembered", QStringLiteral("full_encryption"), QStringLiteral("master pw"), std::nullopt, true,
             QStringLiteral("master pw"), {}},
            {"full, asked and cancelled", QStringLiteral("full_encryption"), std::nullopt, std::nullopt, false, QString(),
             {QStringLiteral("confirm:full_encryption")}},
            {"full, asked and given", QStringLiteral("full_encryption"), std::nullopt, QStringLiteral("typed pw"), true,
             QStringLiteral("typed pw"), {QStringLiteral("confirm:full_encryption"), QStringLiteral("remember:typed pw")}},
            {"fast, asked and given", QStringLiteral("fast_header"), std::nullopt, QStringLiteral("typed pw"), true,
             QStringLiteral("typed pw"), {QStringLiteral("confirm:fast_header"), QStringLiteral("remember:typed pw")}},
        };
        for (const Row &row : rows) {
            Script script;
            script.hasMaster = true;
            script.session = row.session;
            script.confirmAnswer = row.confirm;
            // An empty level becomes the app lock, as the next line checks; the row's own level is
            // chosen afterwards, as a user would do it.
            SetPasswordForm form(script.deps(), texts(), {});
            QCOMPARE(form.securityLevel(), QStringLiteral("ui_only"));
            form.setSecurityLevel(row.level);
            QSignalSpy accepted(&form, &SetPasswordForm::accepted);
            // Seven characters and an empty confirmation would fail both rules for a new password.
            // That such rows are still accepted, without an error, shows that the typed fields
            // play no part once there is a master password.
            quonta::waitFor(form.run(QStringLiteral("ignored"), QString()));
            QCOMPARE(script.calls, row.calls);
            QCOMPARE(accepted.count(), row.accepts ? 1 : 0);
            // The spy has arguments to read only when the signal was emitted.
            if (row.accepts)
                QCOMPARE(accepted.at(0).at(0).toString(), row.password);
            // Holds for the cancelled row too: a cancel is no error and leaves no message.
            QCOMPARE(form.error(), QString());
        }
    }

    // The dialog's own confirmation prompt names the level the user chose.
    void theConfirmationPromptShowsTheChosenLevel()
    {
        AppScope scope;
        // These are the dialog's real dependencies, not a Script, so calling confirmMasterPassword
        // opens a prompt on the stage.
        const SetPasswordForm::Dependencies d = SetPasswordDialog::dependenciesFor(&m_dialogs, &scope, m_stage.stage(), QString());
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            for (const char *level : {"fast_header", "full_encryption"}) {
                // Only started here. The task is kept while the prompt is inspected and is awaited
                // after Escape.
                auto asked = d.confirmMasterPassword(QString::fromLatin1(level));
                QQuickItem *label = nullptr;
                // The assignment inside the macro is meant: it is repeated until the item exists,
                // and `label` then keeps the pointer for the lines below.
                QTRY_VERIFY(label = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockLevel")));
                // Black is just a filler for the fallback colour, as only the label is compared.
                QTRY_COMPARE(label->property("text").toString(), SecurityLevelInfo::get(QString::fromLatin1(level), Qt::black, texts()).label);
                QCOMPARE(m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockTitle"))->property("text").toString(),
                         texts().setPasswordConfirmTitle());
                m_stage.shoot(QStringLiteral("confirm-%1-%2").arg(QString::fromLatin1(level), QString::fromLatin1(language)));
                QTest::keyClick(m_stage.window(), Qt::Key_Escape);
                // Escape has to give an empty optional, the same result as a prompt that was
                // cancelled.
                QVERIFY(!quonta::waitFor(std::move(asked)));
                // Waits until the closed prompt's items are gone. Otherwise the search in the next
                // round could find the old label, still naming the previous level.
                QTRY_VERIFY(!m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockLevel")));
            }
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

    // Goes through EncryptedTrashDialog::show with scripted answers instead of a visible dialog,
    // and checks both what was asked for and how the answer is turned into a strategy.
    void theEncryptedTrashQuestionAnswersAStrategy()
    {
        struct Row {
            QVariant answer;
            std::optional<EncryptedTrashStrategy> expected;
        };
        // Only the two exact names give a strategy. A dialog closed without an answer and an
        // unknown word such as "shred" both give an empty optional, so neither can lead to a
        // deletion.
        const Row rows[] = {
            {QStringLiteral("decryptAndTrash"), EncryptedTrashStrategy::decryptAndTrash},
            {QStringLiteral("deletePermanently"), EncryptedTrashStrategy::deletePermanently},
            {QVariant(), std::nullopt},
            {QStringLiteral("shred"), std::nullopt},
        };
        for (const Row &row : rows) {
            QVariantMap seen;
            // A host of its own with no overlay: the responder gets the type and properties of the
            // request, keeps them in `seen` and supplies the answer.
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &p) {
                                    seen = p;
                                    seen.insert(QStringLiteral("type"), type);
                                    // The optional is filled even when the answer in it is an
                                    // invalid QVariant, which keeps "answered with nothing" apart
                                    // from "no answer given".
                                    return std::optional<QVariant>(row.answer);
                                }});
            QCOMPARE(quonta::waitFor(EncryptedTrashDialog::show(&dialogs, 2)), row.expected);
            QCOMPARE(seen.value("type").toString(), QStringLiteral("EncryptedTrashDialog"));
            QCOMPARE(seen.value("count").toInt(), 2);
        }
        QCOMPARE(toString(EncryptedTrashStrategy::decryptAndTrash), QStringLiteral("EncryptedTrashStrategy.decryptAndTrash"));
    }

    // The unlock dialog's Unlock: an empty field asks nothing; a wrong password is said and the
    // field emptied; an engine error is said after "Error verifying password: " and the field
    // kept; while a check runs the button shows its spinner and neither button acts.
    void theUnlockDialogChecksWhatIsTyped()
    {
        // Wrong returns false, Fails throws, and Held waits for a timer the test controls before
        // it returns true.
        enum class Answer { Wrong, Fails, Held };
        struct Row {
            const char *name;
            QString typed;
            Answer answer;
            QString toast;  // empty: none
            QString fieldAfter;
        };
        const Row rows[] = {
            {"empty", QString(), Answer::Wrong, QString(), QString()},
            {"wrong", QStringLiteral("wrong horse"), Answer::Wrong, QStringLiteral("Incorrect password"), QString()},
            {"engine error", QStringLiteral("right horse"), Answer::Fails,
             QStringLiteral("Error verifying password: the library was closed"), QStringLiteral("right horse")},
            {"spinner", QStringLiteral("right horse"), Answer::Held, QString(), QString()},
        };
        // One spy for all rows, on the snack bar of the stage's window; it is cleared at the start
        // of each row so the counts begin at zero.
        QSignalSpy toasts(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        // Finds the button anew for each click, since every row opens a new dialog, and hits its
        // centre in window coordinates.
        const auto click = [&](const char *name) {
            auto *button = m_stage.stage()->findChild<QQuickItem *>(QString::fromLatin1(name));
            QVERIFY(button);
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        };
        for (const Row &row : rows) {
            // Puts the row's name in the log, so a failure further down can be matched to its row.
            qInfo() << row.name;
            toasts.clear();
            // Not started here, so a held check stays pending for as long as the test needs.
            // Declared before the check, it also outlives the coroutine that waits for it.
            QTimer release;
            release.setSingleShot(true);
            QStringList asked;
            // The dialog receives a pointer to this local, and the callback refers to other locals
            // of the row. The dialog therefore has to be finished before the row ends, which both
            // paths below ensure by awaiting `shown`.
            PasswordCheck check([&](QString password) -> QCoro::Task<bool> {
                asked << password;
                if (row.answer == Answer::Fails)
                    throw std::runtime_error("the library was closed");
                if (row.answer == Answer::Held)
                    co_await qCoro(&release, &QTimer::timeout);
                // True only for the held row, the one case in which the typed password is right.
                co_return row.answer == Answer::Held;
            });
            auto shown = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("UnlockFolderDialog"),
                                        {{QStringLiteral("folderName"), QStringLiteral("Vault")},
                                         {QStringLiteral("check"), QVariant::fromValue(&check)}});
            QQuickItem *field = nullptr;
            QTRY_VERIFY(field = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("passwordField")));
            QQuickItem *spinner = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("iconLabelSpinner"));
            // Hidden before anything is asked, so that seeing it later is the effect of the click.
            QVERIFY(spinner && !spinner->isVisible());
            field->setProperty("text", row.typed);
            QTest::qWait(300); // the dialog's opening transition
            click("unlockButton");
            if (row.answer == Answer::Held) {
                QTRY_VERIFY(spinner->isVisible());
                QVERIFY(!m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("iconLabelIcon"))->isVisible());
                m_stage.shoot(QStringLiteral("unlock-verifying"));
                // Both clicks have to be without effect while the check runs: a working Cancel
                // would close the dialog, and a second Unlock would add another entry to `asked`.
                click("cancelButton");
                click("unlockButton");
                QTest::qWait(100);
                QCOMPARE(asked, QStringList{row.typed});
                // Fires on the next turn of the event loop, which waitFor drives. The check then
                // returns true and the dialog answers with the typed password.
                release.start(0);
                QCOMPARE(quonta::waitFor(std::move(shown)).toString(), row.typed);
                QCOMPARE(toasts.count(), 0);
                continue;
            }
            // That no toast appears can only be checked by waiting a while; an expected toast is
            // polled for and ends the wait as soon as it comes.
            if (row.toast.isEmpty()) {
                QTest::qWait(200);
                QCOMPARE(toasts.count(), 0);
            } else {
                QTRY_COMPARE(toasts.count(), 1);
                QCOMPARE(toasts.at(0).at(0).toString(), row.toast);
            }
            // The empty field never reaches the check; any other text reaches it exactly once.
            QCOMPARE(asked, row.typed.isEmpty() ? QStringList() : QStringList{row.typed});
            // "wrong horse" is gone after the refusal, while "right horse" is still there after
            // the engine error, so the user can try again without retyping it.
            QCOMPARE(field->property("text").toString(), row.fieldAfter);
            QVERIFY(!spinner->isVisible());
            QTest::keyClick(m_stage.window(), Qt::Key_Escape);
            // Escape ends the dialog with an invalid QVariant, so no caller can take it for a
            // password.
            QVERIFY(!quonta::waitFor(std::move(shown)).isValid());
        }
    }

    // The dialogs as shown, in both languages: set-password (first, with a master password,
    // update with linked files and an error), unlock at each level, the Trash question for 1
    // and 2. Texts are read back from the items, the pictures kept for people.
    void theDialogsInBothLanguages()
    {
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            const QString lang = QString::fromLatin1(language);
            struct SetRow {
                const char *name;
                bool master, update;
                qint64 linked;
                bool withError;
            };
            // The error is shown only in the first form, where a new password is typed; the linked
            // files only in the update, with a count of 3.
            for (const SetRow &row : {SetRow{"first", false, false, 0, true}, SetRow{"master", true, false, 0, false},
                                      SetRow{"update", true, true, 3, false}}) {
                Script script;
                script.hasMaster = row.master;
                script.linked = row.linked;
                // Belongs to the test, which deletes it after the dialog has closed. An update
                // starts with a level already chosen, the other two with none.
                auto *form = new SetPasswordForm(script.deps(), texts(), row.update ? QStringLiteral("fast_header") : QString());
                // Run before the dialog is shown, so the error is there when it opens. Both
                // entries are five characters long and equal, so the length rule is the one that
                // refuses them.
                if (row.withError)
                    quonta::waitFor(form->run(QStringLiteral("short"), QStringLiteral("short")));
                auto shown = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("SetPasswordDialog"),
                                            {{QStringLiteral("form"), QVariant::fromValue(form)},
                                             {QStringLiteral("isUpdate"), row.update}});
                QQuickItem *title = nullptr;
                QTRY_VERIFY(title = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("setPasswordTitle")));
                // The update title takes precedence: the third row has a master password as well
                // and still must not show the title for that case.
                const QString expected = row.update ? texts().setPasswordTitleUpdate()
                                         : row.master ? texts().setPasswordTitleWithMaster() : texts().setPasswordTitleFirst();
                QCOMPARE(title->property("text").toString(), expected);
                auto *note = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("linkedFilesNote"));
                // Polled because the count comes from a coroutine: the note shows for 3 linked
                // files and stays hidden for 0.
                QTRY_COMPARE(note->isVisible(), row.linked > 0);
                // Beside the levels, what none of them hides from a reader of the disk.
                auto *metadata = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("metadataNote"));
                QVERIFY(metadata && metadata->isVisible());
                QCOMPARE(metadata->property("text").toString(), texts().securityLevelMetadataNote());
                if (row.withError) {
                    auto *error = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("errorText"));
                    QCOMPARE(error->property("text").toString(), texts().setPasswordTooShort());
                }
                m_stage.shoot(QStringLiteral("set-password-%1-%2").arg(QString::fromLatin1(row.name), lang));
                QTest::keyClick(m_stage.window(), Qt::Key_Escape);
                // Waits for the dialog to finish, because it holds a pointer to the form that the
                // next line deletes.
                QVERIFY(!quonta::waitFor(std::move(shown)).isValid());
                delete form;
            }
            for (const char *level : {"ui_only", "fast_header", "full_encryption"}) {
                // The dialog needs a check to be given one, but Unlock is not pressed here; only
                // its appearance matters.
                PasswordCheck check([](QString) -> QCoro::Task<bool> { co_return false; });
                auto shown = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("UnlockFolderDialog"),
                                            {{QStringLiteral("folderName"), QStringLiteral("Vault")},
                                             {QStringLiteral("securityLevel"), QString::fromLatin1(level)},
                                             {QStringLiteral("check"), QVariant::fromValue(&check)}});
                QQuickItem *label = nullptr;
                QTRY_VERIFY(label = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockLevel")));
                QCOMPARE(label->property("text").toString(),
                         SecurityLevelInfo::get(QString::fromLatin1(level), Qt::black, texts()).label);
                m_stage.shoot(QStringLiteral("unlock-%1-%2").arg(QString::fromLatin1(level), lang));
                QTest::keyClick(m_stage.window(), Qt::Key_Escape);
                QVERIFY(!quonta::waitFor(std::move(shown)).isValid());
            }
            {
                // A custom title and message replace both defaults.
                PasswordCheck check([](QString) -> QCoro::Task<bool> { co_return false; });
                // The folder name and level are passed too, so the comparison shows that the
                // custom texts win over what the dialog would build from them.
                auto shown = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("UnlockFolderDialog"),
                                            {{QStringLiteral("folderName"), texts().libraryWord()},
                                             {QStringLiteral("securityLevel"), QStringLiteral("full_encryption")},
                                             {QStringLiteral("customTitle"), texts().setPasswordConfirmTitle()},
                                             {QStringLiteral("customMessage"), texts().setPasswordConfirmMessage()},
                                             {QStringLiteral("check"), QVariant::fromValue(&check)}});
                QQuickItem *title = nullptr;
                QTRY_VERIFY(title = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockTitle")));
                QCOMPARE(title->property("text").toString(), texts().setPasswordConfirmTitle());
                QCOMPARE(m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("unlockMessage"))->property("text").toString(),
                         texts().setPasswordConfirmMessage());
                QTest::keyClick(m_stage.window(), Qt::Key_Escape);
                QVERIFY(!quonta::waitFor(std::move(shown)).isValid());
            }
            // One item has a sentence of its own, while from two on the text begins with the
            // number, so the count of 2 has to give a text starting with "2 ".
            for (const int count : {1, 2}) {
                auto shown = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("EncryptedTrashDialog"),
                                            {{QStringLiteral("count"), count}});
                QQuickItem *message = nullptr;
                QTRY_VERIFY(message = m_stage.stage()->findChild<QQuickItem *>(QStringLiteral("encryptedTrashMessage")));
                const QString text = message->property("text").toString();
                if (count == 1)
                    QCOMPARE(text, texts().encryptedTrashOne());
                else
                    QVERIFY2(text.startsWith(QStringLiteral("2 ")), qPrintable(text));
                m_stage.shoot(QStringLiteral("encrypted-trash-%1-%2").arg(count).arg(lang));
                QTest::keyClick(m_stage.window(), Qt::Key_Escape);
                // Closing the question without choosing gives no answer, the case that show()
                // turns into an empty strategy.
                QVERIFY(!quonta::waitFor(std::move(shown)).isValid());
            }
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }
};

QTEST_MAIN(SecurityDialogsTest)
#include "security_dialogs_test.moc"
