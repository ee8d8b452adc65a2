// The sidebar's state and the trash flows against the real engine on temporary libraries:
// folder creation, rename (a nested folder stays nested, an unchanged or blank name makes no
// call), moves to the top and under another and the refused ones; the lifecycle filter stored
// and read back; the recent folders across a library switch; folder deletion by each answer;
// deletion outside and inside a folder view with only a move to the trash toasted; a reload
// that keeps the tree's rows and a lock that drops them; restores
// with conflicts (cancel, replace, keep both), restore all and wipe; and the encrypted branch
// on a scripted call surface; the Super Tags section's rows, counts and highlight.
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/settings.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/folders/folder_unlock_state.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "engine_types_transfer.h"
#include "folder_dialogs.h"
#include "folder_tree_notifier.h"
#include "library_panel_state.h"
#include "recent_folders_notifier.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "workspace_bars/memory_store.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWait = 10000;

QList<Folder> tree()
{
    return quonta::waitFor(api::getFolderTree());
}

std::optional<Folder> findFolder(const QString &id)
{
    const QList<Folder> folders = tree();
    if (const Folder *f = findFolderInTree(folders, id))
        return *f;
    return std::nullopt;
}

bool trashed(const QString &id)
{
    const auto asset = quonta::waitFor(api::getAssetById(id));
    return asset && asset->deletedAt;
}

bool gone(const QString &id)
{
    return !quonta::waitFor(api::getAssetById(id)).has_value();
}

} // namespace

class LibraryPanelEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;

    QStringList pictures(int count, Qt::GlobalColor color = Qt::darkCyan)
    {
        QImage image(8 + m_libraries.number(), 8, QImage::Format_RGB32);
        image.fill(color);
        QList<std::pair<QString, QImage>> list;
        for (int i = 0; i < count; ++i) {
            QImage copy = image;
            copy.setPixel(0, 0, qRgb(i * 40, m_libraries.number(), 7));
            list.append({QStringLiteral("%1/%2.png").arg(m_libraries.number()).arg(i), copy});
        }
        return m_libraries.importPictures(list);
    }

    void waitForTree(AppScope &scope)
    {
        auto *provider = FoldersScope::of(scope).foldersWithCountsProvider();
        provider->read();
        QTRY_VERIFY_WITH_TIMEOUT(provider->peek().hasValue() && !provider->peek().isLoading(), kWait);
    }

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    // A group's row counts its tags (none: no number), is lit while its view is the current
    // entry, and with the tag counts off neither the header nor a row shows a number.
    void superTagsListTheGroupsWithTheirCounts()
    {
        m_libraries.openNext(QStringLiteral("SuperTags"));
        const TagGroup empty = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Empty")}));
        const TagGroup three = quonta::waitFor(api::createTagGroup({.color = QStringLiteral("not a colour"), .coverAssetId = std::nullopt, .name = QStringLiteral("Three")}));
        for (const QString name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            Tag tag;
            tag.name = name;
            quonta::waitFor(api::createTagWithRelationships({.groupIds = {three.id}, .parentIds = {}, .tag = tag}));
        }
        auto rowOf = [](LibraryPanelState &panel, const QString &key) -> std::optional<LibraryPanelRow> {
            for (const LibraryPanelRow &row : panel.rows()->items())
                if (row.key == key)
                    return row;
            return std::nullopt;
        };
        {
            AppScope scope;
            LibraryPanelState panel;
            panel.setScope(&scope);
            panel.componentComplete();
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, QStringLiteral("superTag:") + three.id) && rowOf(panel, QStringLiteral("superTag:") + three.id)->count == 3, kWait);
            QCOMPARE(rowOf(panel, QStringLiteral("header:superTags"))->count, 2);
            QCOMPARE(rowOf(panel, QStringLiteral("header:superTags"))->label, QStringLiteral("SUPER TAGS"));
            QCOMPARE(rowOf(panel, QStringLiteral("superTag:") + empty.id)->count, -1);
            // A colour text that does not resolve leaves the row's muted colour.
            QCOMPARE(rowOf(panel, QStringLiteral("superTag:") + three.id)->folderColor, QString());
            // The section stands between the pinned and the smart folder sections.
            QStringList headers;
            for (const LibraryPanelRow &row : panel.rows()->items())
                if (row.kind == QLatin1String("header"))
                    headers << row.section;
            QCOMPARE(headers, (QStringList{"pinned", "superTags", "smart", "folders"}));

            panel.openTagGroup(three.id);
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, QStringLiteral("superTag:") + three.id)->selected, kWait);
            QVERIFY(!rowOf(panel, QStringLiteral("superTag:") + empty.id)->selected);
            NavigationScope::of(scope).filterHistoryProvider()->goBack();
            QTRY_VERIFY_WITH_TIMEOUT(!rowOf(panel, QStringLiteral("superTag:") + three.id)->selected, kWait);

            // Collapsed, the section is its header.
            panel.toggleSection(QStringLiteral("superTags"));
            QVERIFY(rowOf(panel, QStringLiteral("header:superTags")));
            QVERIFY(!rowOf(panel, QStringLiteral("superTag:") + three.id));
            QSignalSpy create(&panel, &LibraryPanelState::createTagGroupRequested);
            panel.addInSection(QStringLiteral("superTags"));
            QCOMPARE(create.size(), 1);
        }
        quonta::waitFor(api::setSetting({.key = QStringLiteral("library.show_tag_count"), .value = QStringLiteral("false")}));
        AppScope scope;
        LibraryPanelState panel;
        panel.setScope(&scope);
        panel.componentComplete();
        // Rows are built from the loaded settings only, so the first ones already leave the counts out.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(panel, QStringLiteral("superTag:") + three.id), kWait);
        QCOMPARE(rowOf(panel, QStringLiteral("header:superTags"))->count, -1);
        QCOMPARE(rowOf(panel, QStringLiteral("superTag:") + three.id)->count, -1);
    }

    void folderEditsReachTheEngineAndRefusedMovesDoNot()
    {
        m_libraries.openNext(QStringLiteral("Tree"));
        AppScope scope;
        FolderTreeNotifier *treeState = FolderTreeScope::of(scope).folderTreeProvider();
        waitForTree(scope);

        const std::optional<QString> top = quonta::waitFor(treeState->createRootFolder());
        QVERIFY(top);
        // The new folder opens for renaming.
        QCOMPARE(treeState->state().editingFolderId, top);
        const std::optional<QString> child = quonta::waitFor(treeState->createSubfolder(*top));
        QVERIFY(child);
        QVERIFY(treeState->state().expandedFolders.contains(*top));
        QCOMPARE(findFolder(*child)->parentId, top);

        // A rename keeps a nested folder where it is.
        QVERIFY(quonta::waitFor(treeState->updateFolder(*child, QStringLiteral("Trips"))));
        QCOMPARE(findFolder(*child)->name, QStringLiteral("Trips"));
        QCOMPARE(findFolder(*child)->parentId, top);

        // The panel trims; blank or unchanged text closes the field with no call.
        LibraryPanelState panel;
        panel.setScope(&scope);
        panel.componentComplete();
        waitForTree(scope);
        QTRY_VERIFY_WITH_TIMEOUT(FolderWithCount::findInTree(FoldersScope::of(scope).foldersWithCountsProvider()->peek().value(), *child)
                                     && FolderWithCount::findInTree(FoldersScope::of(scope).foldersWithCountsProvider()->peek().value(), *child)->name
                                            == QStringLiteral("Trips"),
                                 kWait);
        const qint64 touched = findFolder(*child)->updatedAt;
        for (const QString &typed : {QStringLiteral("   "), QStringLiteral(" Trips ")}) {
            treeState->startEditing(*child);
            panel.submitRename(*child, typed);
            QCOMPARE(treeState->state().editingFolderId, std::nullopt);
        }
        // Read after any write the panel could have sent.
        QCOMPARE(findFolder(*child)->updatedAt, touched);
        panel.submitRename(*child, QStringLiteral("  Alps  "));
        QTRY_COMPARE_WITH_TIMEOUT(findFolder(*child)->name, QStringLiteral("Alps"), kWait);
        QCOMPARE(findFolder(*child)->parentId, top);

        // Moves: to the top level, then under another folder.
        waitForTree(scope);
        const std::optional<QString> other = quonta::waitFor(treeState->createRootFolder());
        waitForTree(scope);
        QVERIFY(quonta::waitFor(treeState->moveFolder(*child, std::nullopt)));
        QCOMPARE(findFolder(*child)->parentId, std::nullopt);
        QCOMPARE(findFolder(*child)->name, QStringLiteral("Alps"));
        waitForTree(scope);
        QVERIFY(quonta::waitFor(treeState->moveFolder(*child, other)));
        QCOMPARE(findFolder(*child)->parentId, other);

        // Into itself, below itself, or a folder the tree does not hold: refused, told, unchanged.
        waitForTree(scope);
        QVERIFY(!quonta::waitFor(treeState->moveFolder(*other, child)));
        QVERIFY(treeState->state().error && treeState->state().error->contains(QStringLiteral("subfolders")));
        QVERIFY(!treeState->state().isLoading);
        QVERIFY(!quonta::waitFor(treeState->moveFolder(QStringLiteral("nowhere"), std::nullopt)));
        QCOMPARE(findFolder(*other)->parentId, std::nullopt);
        QCOMPARE(findFolder(*child)->parentId, other);
    }

    // A reload keeps the tree's rows until the new list comes; a lock or unlock drops them, so
    // nothing read before it stays on screen.
    void aReloadKeepsTheTreeAndALockDropsIt()
    {
        m_libraries.openNext(QStringLiteral("Reload"));
        AppScope scope;
        quonta::waitFor(api::createFolder({.name = QStringLiteral("Kept"), .parentId = std::nullopt}));
        LibraryPanelState panel;
        panel.setScope(&scope);
        panel.componentComplete();
        auto kinds = [&panel] {
            QStringList out;
            for (const LibraryPanelRow &row : panel.rows()->items())
                out << row.kind;
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(kinds().contains(QStringLiteral("folder")), kWait);
        auto *provider = FoldersScope::of(scope).foldersWithCountsProvider();
        provider->invalidate();
        QVERIFY(provider->peek().isLoading());
        panel.refresh();
        QVERIFY(kinds().contains(QStringLiteral("folder")));
        QVERIFY(!kinds().contains(QStringLiteral("treeLoading")));
        emit FoldersScope::of(scope).folderUnlockStateProvider()->stateChanged();
        QVERIFY(provider->peek().isLoading());
        panel.refresh();
        QVERIFY(!kinds().contains(QStringLiteral("folder")));
        QVERIFY(kinds().contains(QStringLiteral("treeLoading")));
        QTRY_VERIFY_WITH_TIMEOUT(kinds().contains(QStringLiteral("folder")), kWait);
    }

    // The filter is stored under the library; a stored key none of the four reads as "all".
    void theLifecycleFilterIsStoredAndReadBack()
    {
        m_libraries.openNext(QStringLiteral("Life"));
        auto store = std::make_shared<MemoryStore>();
        store->values.insert(kFolderLifecycleSettingKey, QStringLiteral("review"));
        AppScope scope({.settings = store});
        FolderTreeNotifier *treeState = FolderTreeScope::of(scope).folderTreeProvider();
        QTRY_COMPARE_WITH_TIMEOUT(treeState->state().lifecycleFilter, QStringLiteral("review"), kWait);
        treeState->setLifecycleFilter(QStringLiteral("archived"));
        QTRY_COMPARE_WITH_TIMEOUT(store->values.value(kFolderLifecycleSettingKey), QStringLiteral("archived"), kWait);
        store->values.insert(kFolderLifecycleSettingKey, QStringLiteral("deleted"));
        treeState->setSearchQuery(QStringLiteral("x"));
        treeState->restart();
        QCOMPARE(treeState->state().searchQuery, QString());
        // The memory store answers at once: the stored key is read by the time restart returns.
        QCOMPARE(treeState->state().lifecycleFilter, QStringLiteral("all"));
    }

    // Each library keeps its own list: a switch reads the new one before a choice is recorded.
    void recentFoldersBelongToTheirLibrary()
    {
        m_libraries.openNext(QStringLiteral("RecentA"));
        AppScope scope;
        RecentFoldersNotifier &recent = RecentFoldersNotifier::of(scope);
        const Folder a = quonta::waitFor(api::createFolder({.name = QStringLiteral("A"), .parentId = std::nullopt}));
        const Folder inner = quonta::waitFor(api::createFolder({.name = QStringLiteral("Inner"), .parentId = a.id}));
        // A choice made while the stored list is read waits for it.
        quonta::waitFor(recent.addRecentFolder(inner.id));
        quonta::waitFor(recent.addRecentFolder(a.id));
        QCOMPARE(recent.state(), (QStringList{a.id, inner.id}));
        FoldersScope::of(scope).foldersWithCountsProvider()->invalidate();
        // Resolved once the tree has been read again.
        const auto resolved = quonta::waitFor(recent.recentFoldersObjectsProvider()->future());
        QCOMPARE(resolved.size(), 2);
        QCOMPARE(resolved[1].path, QStringLiteral("A"));

        m_libraries.openNext(QStringLiteral("RecentB"));
        scope.resetForLibrarySwitch();
        const Folder b = quonta::waitFor(api::createFolder({.name = QStringLiteral("B"), .parentId = std::nullopt}));
        quonta::waitFor(recent.addRecentFolder(b.id));
        QCOMPARE(recent.state(), QStringList{b.id});
        QCOMPARE(quonta::waitFor(api::getSetting(kRecentFoldersSettingKey)).value_or(QString()), FolderTree::encodeRecentFolderIds({b.id}));
    }

    void aFolderIsDeletedByTheAnswer()
    {
        struct Row {
            const char *name;
            QVariant answer;
            bool folderGone;
            int assetsTrashed;
            int assetsGone;
        };
        const Row rows[] = {
            {"cancelled", QVariant(), false, 0, 0},
            {"folder only", QVariantMap{{"strategy", "deleteFolderOnly"}}, true, 0, 0},
            {"assets to the trash", QVariantMap{{"strategy", "moveAssetsToTrash"}}, true, 2, 0},
            {"assets for good", QVariantMap{{"strategy", "deleteAssetsPermanently"}}, true, 0, 2},
        };
        for (const Row &row : rows) {
            m_libraries.openNext(QStringLiteral("Del"));
            AppScope scope;
            const QStringList ids = pictures(3);
            const Folder folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Box"), .parentId = std::nullopt}));
            const Folder sub = quonta::waitFor(api::createFolder({.name = QStringLiteral("Sub"), .parentId = folder.id}));
            quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[0]}, .folderId = folder.id}));
            quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[1]}, .folderId = sub.id}));
            waitForTree(scope);
            QVariantMap asked;
            QString countStatus;
            int counted = -1;
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) {
                                    asked = properties;
                                    asked.insert(QStringLiteral("type"), type);
                                    // The question counts the folder's and its subfolders' assets.
                                    auto *count = qobject_cast<FolderAssetCount *>(properties.value("assetCount").value<QObject *>());
                                    if (count) {
                                        QTest::qWaitFor([count] { return count->status() != QLatin1String("loading"); }, kWait);
                                        countStatus = count->status();
                                        counted = count->count();
                                    }
                                    return std::optional<QVariant>(row.answer);
                                }});
            const bool done = quonta::waitFor(FolderDeleteAction::confirmAndDeleteFolder(&scope, &dialogs, folder.id));
            QCOMPARE(asked.value("type").toString(), QStringLiteral("DeleteFolderDialog"));
            QCOMPARE(asked.value("folderName").toString(), QStringLiteral("Box"));
            QCOMPARE(asked.value("isProtected").toBool(), false);
            QCOMPARE(countStatus, QStringLiteral("data"));
            QCOMPARE(counted, 2);
            QVERIFY2(done == row.folderGone, row.name);
            QVERIFY2(findFolder(folder.id).has_value() != row.folderGone, row.name);
            QVERIFY2(findFolder(sub.id).has_value() != row.folderGone, row.name);
            QVERIFY2(int(trashed(ids[0])) + int(trashed(ids[1])) == row.assetsTrashed, row.name);
            QVERIFY2(int(gone(ids[0])) + int(gone(ids[1])) == row.assetsGone, row.name);
            QVERIFY2(!trashed(ids[2]) && !gone(ids[2]), row.name);
        }
    }

    // Dropped on Trash outside a folder view the assets go at once and are toasted with Undo;
    // in a folder view a cancel or a removal from the folder is not toasted.
    void aTrashDropIsToastedOnlyWhenAssetsWentToTheTrash()
    {
        struct Row {
            const char *name;
            bool folderView;
            QVariant answer;
            bool toasted;
        };
        const Row rows[] = {
            {"outside folders", false, QVariant(), true},
            {"folder view, cancelled", true, QVariant(), false},
            {"folder view, out of the folder", true, QVariant(QStringLiteral("removeFromFolder")), false},
            {"folder view, for good", true, QVariant(QStringLiteral("deletePermanently")), false},
            {"folder view, to the trash", true, QVariant(QStringLiteral("moveToTrash")), true},
        };
        for (const Row &row : rows) {
            m_libraries.openNext(QStringLiteral("Drop"));
            AppScope scope;
            const QStringList ids = pictures(2);
            const Folder folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Here"), .parentId = std::nullopt}));
            quonta::waitFor(api::addAssetsToFolder({.assetIds = ids, .folderId = folder.id}));
            if (row.folderView)
                NavigationScope::of(scope).filterProvider()->setFilter(AssetFilter::byFolderId(folder.id));
            waitForTree(scope);
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &, const QVariantMap &) {
                                    return std::optional<QVariant>(row.answer);
                                }});
            QuontaSnackBar toasts({.theme = nullptr, .overlay = {}});
            QStringList shown;
            connect(&toasts, &QuontaSnackBar::shown, this, [&](const QString &message) { shown << message; });
            LibraryPanelState panel;
            panel.setScope(&scope);
            panel.setDialogs(&dialogs);
            panel.setToasts(&toasts);
            panel.componentComplete();
            // Any other text, from the app's own drag or not, does nothing.
            panel.dropOnTrash(QStringLiteral("file:///tmp/x.png"));
            panel.dropOnTrash(FolderTree::assetIdsText(ids));
            if (row.toasted) {
                QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{QStringLiteral("2 items removed")}, kWait);
                QVERIFY(trashed(ids[0]) && trashed(ids[1]));
                QVERIFY(toasts.lastAction());
                toasts.lastAction()();
                QTRY_VERIFY_WITH_TIMEOUT(!trashed(ids[0]) && !trashed(ids[1]), kWait);
            } else {
                QTest::qWait(300);
                QVERIFY2(shown.isEmpty(), row.name);
            }
        }
    }

    // A trashed asset whose content an active one holds is asked about when a context is given.
    void restoresAskAboutEachConflict()
    {
        struct Row {
            const char *name;
            std::optional<RestoreChoice> choice;
            bool trashedBack;  // the trashed duplicate is active again
            bool activeKept;   // the active one is still there
        };
        const Row rows[] = {
            {"cancel keeps it in the trash", std::nullopt, false, true},
            {"replace deletes the active one", RestoreChoice::replaceExisting, true, false},
            {"keep both", RestoreChoice::keepBoth, true, true},
            {"use existing", RestoreChoice::useExisting, false, true},
        };
        for (const Row &row : rows) {
            m_libraries.openNext(QStringLiteral("Restore"));
            AppScope scope;
            const QStringList first = pictures(2);
            quonta::waitFor(api::moveAssetsToTrash(first));
            // The same content again, now that the first copy is in the trash.
            const QStringList again = pictures(1);
            QCOMPARE(again.size(), 1);
            QCOMPARE(quonta::waitFor(api::getActiveConflictsForTrashed(first)).size(), 1);
            QObject view;
            TrashContext context;
            context.view = &view;
            int asked = 0;
            context.askRestoreConflict = [&](RestoreConflict conflict) -> QCoro::Task<std::optional<RestoreChoice>> {
                ++asked;
                [&] { QCOMPARE(conflict.activeAsset.id, again[0]); }();
                co_return row.choice;
            };
            const QStringList restored = quonta::waitFor(AssetActions::restoreFromTrash(scope, context, first));
            QCOMPARE(asked, 1);
            QVERIFY2(!trashed(first[1]), row.name); // the one without a conflict always comes back
            QVERIFY2(!trashed(first[0]) == row.trashedBack, row.name);
            QVERIFY2(!gone(again[0]) == row.activeKept, row.name);
            QVERIFY2(restored.contains(first[0]) == row.trashedBack, row.name);
        }
        // Without a context nothing is asked.
        m_libraries.openNext(QStringLiteral("Restore"));
        AppScope scope;
        const QStringList ids = pictures(2);
        quonta::waitFor(api::moveAssetsToTrash(ids));
        QCOMPARE(quonta::waitFor(AssetActions::restoreFromTrash(scope, std::nullopt, ids)).size(), 2);
        // Restore all and wipe.
        quonta::waitFor(api::moveAssetsToTrash(ids));
        quonta::waitFor(AssetActions::restoreAllFromTrash(scope));
        QVERIFY(!trashed(ids[0]) && !trashed(ids[1]));
        quonta::waitFor(api::moveAssetsToTrash({ids[0]}));
        quonta::waitFor(AssetActions::wipeTrash(scope));
        QVERIFY(gone(ids[0]));
        QVERIFY(!gone(ids[1]));
    }

    // Encrypted assets on a scripted surface: every password is asked before the first
    // decryption, and "delete permanently" takes only the encrypted ones.
    void encryptedAssetsAreDecryptedOrDeletedBeforeTheTrash()
    {
        struct Row {
            const char *name;
            std::optional<EncryptedTrashStrategy> choice;
            QList<std::optional<QString>> passwords; // answered in order
            QStringList trashedIds;                  // of "sealed1", "sealed2", "plain" by index
            QStringList goneIds;
            int decrypted;
        };
        const Row rows[] = {
            {"cancelled", std::nullopt, {}, {}, {}, 0},
            {"delete permanently: only the encrypted", EncryptedTrashStrategy::deletePermanently, {}, {"2"}, {"0", "1"}, 0},
            {"decrypt both", EncryptedTrashStrategy::decryptAndTrash, {QStringLiteral("p1"), QStringLiteral("p2")}, {"0", "1", "2"}, {}, 2},
            {"second prompt cancelled: nothing decrypted", EncryptedTrashStrategy::decryptAndTrash, {QStringLiteral("p1"), std::nullopt}, {}, {}, 0},
        };
        for (const Row &row : rows) {
            m_libraries.openNext(QStringLiteral("Sealed"));
            AppScope scope;
            const QStringList ids = pictures(3);
            QList<Asset> loaded;
            for (int i = 0; i < 3; ++i) {
                Asset a = *quonta::waitFor(api::getAssetById(ids[i]));
                if (i < 2) {
                    a.filePath += QStringLiteral(".qrx");
                    a.isManaged = true;
                    Folder key;
                    key.id = QStringLiteral("vault%1").arg(i);
                    key.name = QStringLiteral("Vault %1").arg(i);
                    key.securityLevel = QStringLiteral("full_encryption");
                    a.folders = {key};
                }
                loaded << a;
            }
            QObject view;
            TrashContext context;
            context.view = &view;
            QList<std::optional<QString>> answers = row.passwords;
            QStringList prompts;
            QStringList decryptions;
            context.askEncryptedTrash = [&](int count) -> QCoro::Task<std::optional<EncryptedTrashStrategy>> {
                [&] { QCOMPARE(count, 2); }();
                co_return row.choice;
            };
            context.askPassword = [&](QString, QString name, std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
                prompts << name;
                co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
            };
            context.decryptAsset = [&](QString id, QString password) -> QCoro::Task<void> {
                decryptions << id + QLatin1Char('=') + password;
                co_return;
            };
            const DeleteOutcome outcome = quonta::waitFor(AssetActions::moveToTrash(scope, context, ids, loaded));
            QVERIFY2(decryptions.size() == row.decrypted, row.name);
            for (int i = 0; i < 3; ++i) {
                const QString index = QString::number(i);
                QVERIFY2(trashed(ids[i]) == row.trashedIds.contains(index), row.name);
                QVERIFY2(gone(ids[i]) == row.goneIds.contains(index), row.name);
            }
            QVERIFY2(outcome.trashed.size() == row.trashedIds.size(), row.name);
            if (row.decrypted)
                QCOMPARE(prompts, (QStringList{QStringLiteral("Vault 0"), QStringLiteral("Vault 1")}));
        }
    }
};

QTEST_MAIN(LibraryPanelEngineTest)
#include "library_panel_engine_test.moc"
