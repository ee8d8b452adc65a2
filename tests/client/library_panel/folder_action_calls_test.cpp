// The order of the steps the folder actions take, on a recording call surface: the deletion by
// strategy and protection (none, app lock, encrypted, an encrypted sub-folder) with a failure
// between steps, which encrypts again what the deletion decrypted; the protection changes, the
// failure that still locks and offers a retry, and the removal; the subtree unlock and the
// recursive asset ids.
#include "bridge/wait_for.h"
#include "core/utils/app_exception.h"
#include "folder_dialogs.h"
#include "widgets/folder_protection_actions.h"

#include <QTest>

namespace {

// Runs folder deletion, protection changes and the subtree unlock on tables of functions that
// write lines such as "unlock(r,pw)" into a Recorder, so the order of steps can be compared as a
// list of strings without an engine or a window. recording() and protectionCalls() fill the
// tables, and node() builds the folder trees they work on. A step whose text begins with failAt is
// recorded and then throws, which shows what an action undoes or still completes after a failure.
// The functions keep a reference to the Recorder, so it must outlive the action and a retry kept
// from it.
struct Recorder {
    QStringList calls;
    // A call whose text starts with this fails once it is recorded.
    QString failAt;

    // Takes the text by value, so the coroutine has its own copy.
    QCoro::Task<void> step(QString call)
    {
        // Recorded before it can fail, so a refused step still appears in the list, followed by
        // whatever the action does about it.
        calls.append(call);
        // Matches the beginning of the text: "encrypt" stops "encrypt(f,pw,full_encryption)" but
        // lets "setLevel(f,full_encryption)" pass.
        if (!failAt.isEmpty() && call.startsWith(failAt))
            throw AppException(QStringLiteral("refused: ") + call);
        co_return;
    }
};

// The name is the id in capitals, so the expected lines tell which of the two an action passed on:
// "ask(r,R,plain)" has the id first and then the name.
FolderWithCount node(QString id, QList<FolderWithCount> children = {}, bool locked = false, std::optional<QString> level = std::nullopt)
{
    FolderWithCount n;
    n.id = id;
    n.name = id.toUpper();
    n.children = std::move(children);
    n.isLocked = locked;
    n.securityLevel = std::move(level);
    return n;
}

Asset asset(QString id)
{
    Asset a;
    a.id = std::move(id);
    return a;
}

// The tree and the strategy are copied into the functions, the Recorder is not. The tree never
// changes: after an unlock the reread returns the same nodes, still marked as locked.
FolderDeleteAction::Calls recording(Recorder &r, QList<FolderWithCount> forest, std::optional<FolderDeletionStrategy> strategy)
{
    using namespace FolderDeleteAction;
    Calls calls;
    calls.forest = [&r, forest](bool fresh) -> QCoro::Task<QList<FolderWithCount>> {
        // A plain read leaves no entry; a fresh one does, so the lists show where the action
        // insists on reading the tree again.
        if (fresh)
            r.calls.append(QStringLiteral("reread"));
        co_return forest;
    };
    // The answer is always "pw", so a later "decrypt(r,pw)" shows that the password was carried
    // over from the prompt. The reason and the folder name are recorded, the third argument is
    // not.
    calls.askPassword = [&r](PasswordReason reason, QString name, QString) -> QCoro::Task<std::optional<QString>> {
        const char *why = reason == PasswordReason::deletion ? "delete" : reason == PasswordReason::trash ? "trash" : "keep";
        r.calls.append(QStringLiteral("password(%1,%2)").arg(QLatin1String(why), name));
        co_return QStringLiteral("pw");
    };
    calls.unlock = [&r](QString id, QString pw) { return r.step(QStringLiteral("unlock(%1,%2)").arg(id, pw)); };
    // A strategy of nullopt stands for a dismissed dialog.
    calls.askStrategy = [&r, strategy](QString id, QString name, bool encrypted) -> QCoro::Task<std::optional<FolderDeletionStrategy>> {
        r.calls.append(QStringLiteral("ask(%1,%2,%3)").arg(id, name, encrypted ? "encrypted" : "plain"));
        co_return strategy;
    };
    // For folders r and c this gives r1, shared and c1, shared. The expected "erase(r1+shared+c1)"
    // thus shows that an asset in both folders is passed on once.
    calls.assetsInFolder = [&r](QString id) -> QCoro::Task<QList<Asset>> {
        r.calls.append(QStringLiteral("assets(%1)").arg(id));
        // Asset "shared" is in both folders.
        co_return QList<Asset>{asset(id + QStringLiteral("1")), asset(QStringLiteral("shared"))};
    };
    calls.deletePermanently = [&r](QStringList ids) { return r.step(QStringLiteral("erase(%1)").arg(ids.join(u'+'))); };
    calls.removeLevel = [&r](QString id) { return r.step(QStringLiteral("dropLevel(%1)").arg(id)); };
    calls.setLevel = [&r](QString id, QString level) { return r.step(QStringLiteral("setLevel(%1,%2)").arg(id, level)); };
    calls.decrypt = [&r](QString id, QString pw) { return r.step(QStringLiteral("decrypt(%1,%2)").arg(id, pw)); };
    calls.encrypt = [&r](QString id, QString pw, QString level) {
        return r.step(QStringLiteral("encrypt(%1,%2,%3)").arg(id, pw, level));
    };
    calls.trashRecursive = [&r](QString id) { return r.step(QStringLiteral("trash(%1)").arg(id)); };
    calls.deleteFolder = [&r](QString id) { return r.step(QStringLiteral("deleteFolder(%1)").arg(id)); };
    // A plain notice that does not go through step(), so failAt cannot make it fail. The strategy
    // is left out of the text.
    calls.deleted = [&r](QString id, FolderDeletionStrategy) { r.calls.append(QStringLiteral("deleted(%1)").arg(id)); };
    return calls;
}

// refresh is a plain function here and is recorded directly; the others go through step() and can
// be made to fail.
FolderProtectionActions::Calls protectionCalls(Recorder &r)
{
    FolderProtectionActions::Calls calls;
    calls.setLevel = [&r](QString id, QString level) { return r.step(QStringLiteral("setLevel(%1,%2)").arg(id, level)); };
    calls.encrypt = [&r](QString id, QString pw, QString level) {
        return r.step(QStringLiteral("encrypt(%1,%2,%3)").arg(id, pw, level));
    };
    calls.decrypt = [&r](QString id, QString pw) { return r.step(QStringLiteral("decrypt(%1,%2)").arg(id, pw)); };
    calls.removeProtection = [&r](QString id) { return r.step(QStringLiteral("remove(%1)").arg(id)); };
    calls.lock = [&r](QString id) { return r.step(QStringLiteral("lock(%1)").arg(id)); };
    calls.refresh = [&r] { r.calls.append(QStringLiteral("refresh")); };
    return calls;
}

} // namespace

class FolderActionCallsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row fixes a tree, a strategy and perhaps a failing step, and expects the complete list
    // of calls: one step too many fails the row just as a missing one does.
    void deletionStepsByStrategyAndProtection()
    {
        using S = FolderDeletionStrategy;
        const QString full = QStringLiteral("full_encryption");
        const QString fast = QStringLiteral("fast_header");
        const QList<FolderWithCount> plain{node("r", {node("c")})};
        const QList<FolderWithCount> appLock{node("r", {node("c")}, true, QStringLiteral("ui_only"))};
        const QList<FolderWithCount> encrypted{node("r", {node("c")}, true, full)};
        // The root itself is unprotected and just its child is encrypted. The password prompt
        // still names the root, while the unlock goes to the child.
        const QList<FolderWithCount> encryptedSub{node("r", {node("c", {}, true, fast)})};
        // What comes before the strategy question when the root is locked: one prompt, the unlock,
        // and a fresh read of the tree.
        const QStringList unlockRoot{"password(delete,R)", "unlock(r,pw)", "reread"};
        const QStringList unlockSub{"password(delete,R)", "unlock(c,pw)", "reread"};
        struct Row {
            const char *name;
            QList<FolderWithCount> forest;
            std::optional<S> strategy;
            // Empty when nothing is to fail; otherwise the beginning of the step that refuses.
            QString failAt;
            QStringList expected;
            // What the action should return. It is false both when the strategy dialog is
            // dismissed and when a step throws, as `done` then keeps its initial value.
            bool deleted;
        };
        // The rules behind the rows: an app lock is unlocked but not decrypted. Encrypted folders
        // are decrypted before their assets go to the Trash or stay behind, but not when the
        // assets are erased. For an encrypted sub-folder its level is dropped first and the
        // decryption then runs on the root. If a later step refuses, the sub-folder gets its level
        // back and is encrypted again, even when the decryption itself was what failed, since the
        // level was gone by then.
        const Row rows[] = {
            {"plain, folder only", plain, S::deleteFolderOnly, {}, {"ask(r,R,plain)", "deleteFolder(r)", "deleted(r)"}, true},
            {"plain, to the Trash", plain, S::moveAssetsToTrash, {}, {"ask(r,R,plain)", "trash(r)", "deleteFolder(r)", "deleted(r)"}, true},
            {"plain, for good", plain, S::deleteAssetsPermanently, {},
             {"ask(r,R,plain)", "assets(r)", "assets(c)", "erase(r1+shared+c1)", "deleteFolder(r)", "deleted(r)"}, true},
            {"plain, dismissed", plain, std::nullopt, {}, {"ask(r,R,plain)"}, false},
            {"app lock, folder only", appLock, S::deleteFolderOnly, {},
             unlockRoot + QStringList{"ask(r,R,plain)", "deleteFolder(r)", "deleted(r)"}, true},
            {"app lock, to the Trash", appLock, S::moveAssetsToTrash, {},
             unlockRoot + QStringList{"ask(r,R,plain)", "trash(r)", "deleteFolder(r)", "deleted(r)"}, true},
            {"encrypted, folder only: asked once", encrypted, S::deleteFolderOnly, {},
             unlockRoot + QStringList{"ask(r,R,encrypted)", "decrypt(r,pw)", "deleteFolder(r)", "deleted(r)"}, true},
            {"encrypted, for good: nothing decrypted", encrypted, S::deleteAssetsPermanently, {},
             unlockRoot + QStringList{"ask(r,R,encrypted)", "assets(r)", "assets(c)", "erase(r1+shared+c1)", "deleteFolder(r)", "deleted(r)"},
             true},
            {"encrypted, the Trash refuses", encrypted, S::moveAssetsToTrash, QStringLiteral("trash"),
             unlockRoot + QStringList{"ask(r,R,encrypted)", "decrypt(r,pw)", "trash(r)", "encrypt(r,pw,full_encryption)"}, false},
            {"encrypted sub-folder, to the Trash", encryptedSub, S::moveAssetsToTrash, {},
             unlockSub + QStringList{"ask(r,R,encrypted)", "dropLevel(c)", "decrypt(r,pw)", "trash(r)", "deleteFolder(r)", "deleted(r)"}, true},
            {"encrypted sub-folder, the deletion refuses", encryptedSub, S::deleteFolderOnly, QStringLiteral("deleteFolder"),
             unlockSub + QStringList{"ask(r,R,encrypted)", "dropLevel(c)", "decrypt(r,pw)", "deleteFolder(r)", "setLevel(c,fast_header)",
                                     "encrypt(c,pw,fast_header)"},
             false},
            {"encrypted sub-folder, the decryption refuses", encryptedSub, S::deleteFolderOnly, QStringLiteral("decrypt"),
             unlockSub + QStringList{"ask(r,R,encrypted)", "dropLevel(c)", "decrypt(r,pw)", "setLevel(c,fast_header)",
                                     "encrypt(c,pw,fast_header)"},
             false},
        };
        for (const Row &row : rows) {
            Recorder r;
            r.failAt = row.failAt;
            bool done = false;
            bool failed = false;
            try {
                done = quonta::waitFor(FolderDeleteAction::confirmAndDeleteFolder(recording(r, row.forest, row.strategy), QStringLiteral("r")));
            } catch (const std::exception &) {
                // The action does not swallow the failure: the exception arrives here after the
                // steps that encrypt again.
                failed = true;
            }
            // Prints the row's name with the calls made, as the line number is the same for the
            // whole table.
            QVERIFY2(r.calls == row.expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), r.calls.join(u' '))));
            QVERIFY2(done == row.deleted, row.name);
            // Ties the two together: a row with a failing step must throw, and a row without one
            // must not.
            QVERIFY2(failed == !row.failAt.isEmpty(), row.name);
        }
    }

    // An encrypted folder whose deletion was not asked with a password yet asks once, for the
    // answer it needs.
    void decryptionAsksThePasswordForItsOwnReason()
    {
        // An encrypting level on a folder that is not locked: no unlock is needed, so no password
        // is known when the strategy is chosen.
        FolderWithCount root = node("r", {}, false, QStringLiteral("fast_header"));
        Recorder r;
        quonta::waitFor(FolderDeleteAction::confirmAndDeleteFolder(recording(r, {root}, FolderDeletionStrategy::moveAssetsToTrash),
                                                                   QStringLiteral("r")));
        // The prompt comes after the question and gives the Trash as its reason. The inner
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(r.calls, (QStringList{"ask(r,R,encrypted)", "password(trash,R)", "decrypt(r,pw)", "trash(r)", "deleteFolder(r)", "deleted(r)"}));
        // A folder outside the tree goes on without a node: nothing to decrypt, no name.
        Recorder unknown;
        quonta::waitFor(FolderDeleteAction::confirmAndDeleteFolder(recording(unknown, {}, FolderDeletionStrategy::deleteAssetsPermanently),
                                                                   QStringLiteral("x")));
        // With no node there are no folders to walk, so even permanent deletion lists and erases
        // no assets. The empty place between the commas is the missing name.
        QCOMPARE(unknown.calls, (QStringList{"ask(x,,plain)", "deleteFolder(x)", "deleted(x)"}));
    }

    // Covers applyLevel(), which moves a folder from one level to another, and disable(), which
    // takes the protection away.
    void protectionStepsInOrder()
    {
        struct Row {
            const char *name;
            // Empty for a folder that has no protection yet.
            QString from;
            QString to;
            QStringList expected;
        };
        // A folder without protection gets its level first and is encrypted after that. Between
        // two levels the order is reversed: the contents are encrypted or decrypted first and the
        // new level is written last. Going from fast to full does not decrypt in between.
        const Row rows[] = {
            {"protect, app lock", "", "ui_only", {"setLevel(f,ui_only)"}},
            {"protect, encrypted", "", "full_encryption", {"setLevel(f,full_encryption)", "encrypt(f,pw,full_encryption)"}},
            {"fast to full re-encrypts only", "fast_header", "full_encryption", {"encrypt(f,pw,full_encryption)", "setLevel(f,full_encryption)"}},
            {"full to app lock decrypts only", "full_encryption", "ui_only", {"decrypt(f,pw)", "setLevel(f,ui_only)"}},
            {"app lock to fast", "ui_only", "fast_header", {"encrypt(f,pw,fast_header)", "setLevel(f,fast_header)"}},
        };
        for (const Row &row : rows) {
            Recorder r;
            quonta::waitFor(FolderProtectionActions::applyLevel(protectionCalls(r), QStringLiteral("f"), row.from, QStringLiteral("pw"), row.to));
            QVERIFY2(r.calls == row.expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), r.calls.join(u' '))));
        }

        struct DisableRow {
            const char *name;
            QString level;
            QStringList expected;
        };
        // Decryption comes first where it is needed, while the level is still in place; then the
        // folder is locked, the protection removed and the lists read again. Of the three levels,
        // the app lock is the one that skips the decryption.
        const DisableRow disables[] = {
            {"app lock: no decryption", "ui_only", {"lock(f)", "remove(f)", "refresh"}},
            {"encrypted", "full_encryption", {"decrypt(f,pw)", "lock(f)", "remove(f)", "refresh"}},
            {"no level counts as encrypting", "none", {"decrypt(f,pw)", "lock(f)", "remove(f)", "refresh"}},
        };
        for (const DisableRow &row : disables) {
            Recorder r;
            quonta::waitFor(FolderProtectionActions::disable(protectionCalls(r), QStringLiteral("f"), row.level, QStringLiteral("pw")));
            QVERIFY2(r.calls == row.expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), r.calls.join(u' '))));
        }
    }

    // A failed encryption still locks the folder and reads the lists again, tells the engine's
    // text and offers a retry that goes through the same steps.
    void aFailedChangeLocksAnywayAndRetries()
    {
        Recorder r;
        // Lets the level be set and refuses the step after it, so the change breaks off halfway.
        r.failAt = QStringLiteral("encrypt");
        QString told;
        std::function<void()> retry;
        // changeLevel() does not throw on a refused step. It returns false and hands the error
        // text to the callback, along with a function that tries again.
        const bool done = quonta::waitFor(FolderProtectionActions::changeLevel(
            protectionCalls(r), QStringLiteral("f"), QString(), QStringLiteral("pw"), QStringLiteral("full_encryption"),
            [&](QString error, std::function<void()> again) {
                told = error;
                retry = std::move(again);
            }));
        QVERIFY(!done);
        // lock and refresh come after the failed encryption, just as they would after a successful
        // one.
        QCOMPARE(r.calls, (QStringList{"setLevel(f,full_encryption)", "encrypt(f,pw,full_encryption)", "lock(f)", "refresh"}));
        QCOMPARE(told, QStringLiteral("refused: encrypt(f,pw,full_encryption)"));
        QVERIFY(retry);
        // Emptied so that the list below holds the second attempt alone, and failAt is cleared so
        // that this attempt succeeds.
        r.calls.clear();
        r.failAt.clear();
        told.clear();
        // Returns nothing to wait on, so the steps are polled for below.
        retry();
        // The retry begins again at setLevel and does not resume at the step that failed.
        QTRY_COMPARE(r.calls, (QStringList{"setLevel(f,full_encryption)", "encrypt(f,pw,full_encryption)", "lock(f)", "refresh"}));
        // Still empty, so the successful attempt did not report an error.
        QVERIFY(told.isEmpty());
    }

    void subtreeUnlockAndRecursiveIds()
    {
        // An unprotected root with two protected grandchildren: exactly those two, in tree order.
        const FolderWithCount root = node("r", {node("a", {node("a1", {}, true)}), node("b", {node("b1", {}, true)})});
        // The folders a and b on the way are not protected and are left out, but the walk goes on
        // below them.
        QCOMPARE(protectedSubtreeIds(root), (QStringList{"a1", "b1"}));
        Recorder r;
        // The one password is used for both folders.
        quonta::waitFor(unlockProtectedSubtree([&r](QString id, QString pw) { return r.step(QStringLiteral("unlock(%1,%2)").arg(id, pw)); },
                                               root, QStringLiteral("pw")));
        QCOMPARE(r.calls, (QStringList{"unlock(a1,pw)", "unlock(b1,pw)"}));
        // The first failure stops the walk and reaches the caller.
        Recorder stopped;
        // Without the closing part of the call this still matches "unlock(a1,pw)", as the
        // beginning is enough.
        stopped.failAt = QStringLiteral("unlock(a1");
        bool failed = false;
        try {
            quonta::waitFor(unlockProtectedSubtree(
                [&stopped](QString id, QString pw) { return stopped.step(QStringLiteral("unlock(%1,%2)").arg(id, pw)); }, root,
                QStringLiteral("pw")));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // b1 was not tried after a1 refused.
        QCOMPARE(stopped.calls, QStringList{"unlock(a1,pw)"});

        // Gives each folder an asset named like the folder and one they have in common.
        auto listing = [](QString id) -> QCoro::Task<QList<Asset>> { co_return QList<Asset>{asset(id), asset(QStringLiteral("shared"))}; };
        // A null root is allowed and yields an empty list.
        QVERIFY(quonta::waitFor(getRecursiveAssetIds(nullptr, listing)).isEmpty());
        // Five folders give ten ids, of which six remain: "shared" keeps its first place, after r,
        // and is dropped from the other four. Each parent comes before its children.
        QCOMPARE(quonta::waitFor(getRecursiveAssetIds(&root, listing)), (QStringList{"r", "shared", "a", "a1", "b", "b1"}));
    }
};

// Needs an event loop for the coroutines and the polling, but no window, so the variant without a
// GUI is enough.
QTEST_GUILESS_MAIN(FolderActionCallsTest)
#include "folder_action_calls_test.moc"
