// The review of a manifest before its import: narrowing it to the chosen folders (ancestors
// kept, assets and smart-folder rules narrowed, every other key in its place), the folder tree's
// order, indentation and three-state checks, and the dialog's state from loading to the start
// (an unusable file told and not startable; a narrowed copy only when needed, in a private folder).
#include "features/asset_import/qimport_dialog.h"
#include "features/asset_import/qimport_folder_tree.h"
#include "features/asset_import/qimport_manifest_filter.h"
#include "localization/localization.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QimportManifest parse(const char *text) { return QimportManifest::parse(text); }
QString text(const QimportManifest &value) { return QString::fromStdString(value.dump()); }

QStringList idsIn(const QimportManifest &list, const char *key = "external_id")
{
    QStringList ids;
    for (const QimportManifest &e : list)
        ids.append(e.is_object() ? QString::fromStdString(e.value(key, std::string())) : QString());
    return ids;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

QVariantMap rowOf(const QimportFolderTreeModel &tree, const QString &id)
{
    for (const QVariant &row : tree.rows())
        if (row.toMap().value(QStringLiteral("externalId")) == id)
            return row.toMap();
    return {};
}

// Root "R" (no assets of its own) over "A" (two assets) over "A1"; "B" under R; "Zebra" and
// "apple" at the top; "orphan" names a parent not in the manifest.
const char *kTree = R"({
  "version": 1,
  "folders": [
    {"external_id": "R", "name": "Root"},
    {"external_id": "A", "name": "A", "parent_external_id": "R"},
    {"external_id": "A1", "name": "A1", "parent_external_id": "A"},
    {"external_id": "B", "name": "B", "parent_external_id": "R"},
    {"external_id": "z", "name": "Zebra"},
    {"external_id": "a", "name": "apple"},
    {"external_id": "o", "name": "orphan", "parent_external_id": "gone"}
  ],
  "assets": [
    {"path": "/x/1.png", "folder_external_ids": ["A"]},
    {"path": "/x/2.png", "folder_external_ids": ["A", "B"]},
    {"path": "/x/3.png", "folder_external_ids": ["A1"]}
  ]
})";

} // namespace

class QimportReviewTest : public QObject {
    Q_OBJECT

private slots:
    void theFilterKeepsAncestorsAndNarrowsEntries()
    {
        const QimportManifest manifest = parse(R"({
          "zz_first": true,
          "folders": [
            {"external_id": "top", "name": "Top"},
            {"external_id": "mid", "name": "Mid", "parent_external_id": "top"},
            {"external_id": "deep", "name": "Deep", "parent_external_id": "mid", "extra": 1},
            {"external_id": "other", "name": "Other"}
          ],
          "tags": ["keep"],
          "assets": [
            {"path": "/a", "folder_external_ids": ["deep"], "z": 1, "a": 2},
            {"path": "/b", "folder_external_ids": ["mid"]},
            {"path": "/c"},
            {"path": "/d", "folder_external_ids": ["other", "deep"]},
            "not an object"
          ],
          "smart_folders": [
            {"name": "only other", "rules": [{"field": "folder", "values": ["other"]}]},
            {"name": "rating", "rules": [{"field": "rating", "values": [5]}]},
            {"name": "mixed", "rules": [{"field": "folder", "values": ["other"]}, {"field": "tag", "values": ["x"]},
                                        {"field": "folder", "values": ["deep", "top"]}]},
            {"name": "no rules"}
          ],
          "aa_last": "kept"
        })");
        const QimportManifest before = manifest;
        const QimportManifest out = filterQimportManifestToSelection(manifest, {QStringLiteral("deep")});
        QCOMPARE(text(manifest), text(before)); // the given manifest is not changed

        // Unselected ancestors stay with their links; the asset only in one of them goes.
        QCOMPARE(idsIn(out["folders"]), (QStringList{"top", "mid", "deep"}));
        QCOMPARE(idsIn(out["assets"], "path"), (QStringList{"/a", "/c", "/d", ""}));
        QCOMPARE(text(out["assets"][2]["folder_external_ids"]), "[\"deep\"]");
        QCOMPARE(idsIn(out["smart_folders"], "name"), (QStringList{"rating", "mixed"}));
        QCOMPARE(text(out["smart_folders"][1]["rules"]), text(parse(R"([{"field": "tag", "values": ["x"]}, {"field": "folder", "values": ["deep"]}])")));
        QCOMPARE(text(out["tags"]), "[\"keep\"]");
        // Keys stay where the file had them, inside entries too.
        std::vector<std::string> keys;
        for (auto it = out.begin(); it != out.end(); ++it)
            keys.push_back(it.key());
        QVERIFY(keys == (std::vector<std::string>{"zz_first", "folders", "tags", "assets", "smart_folders", "aa_last"}));
        QCOMPARE(text(out["assets"][0]), R"({"path":"/a","folder_external_ids":["deep"],"z":1,"a":2})");

        // Nothing chosen: no folders, the assets without folders, the smart folders that keep a
        // rule of another field (without their folder rules).
        const QimportManifest none = filterQimportManifestToSelection(manifest, {});
        QVERIFY(none["folders"].empty());
        QCOMPARE(idsIn(none["assets"], "path"), (QStringList{"/c", ""}));
        QCOMPARE(idsIn(none["smart_folders"], "name"), (QStringList{"rating", "mixed"}));
        QCOMPARE(int(none["smart_folders"][1]["rules"].size()), 1);

        // A folder entry that is not an object is the caller's to report.
        QVERIFY_THROWS_EXCEPTION(std::exception, filterQimportManifestToSelection(parse(R"({"folders": [3]})"), {}));
    }

    void ancestorsEndAtACycle()
    {
        const QimportManifest folders = parse(R"([
          {"external_id": "x", "parent_external_id": "y"},
          {"external_id": "y", "parent_external_id": "x"},
          {"external_id": "s", "parent_external_id": "s"},
          {"external_id": 5, "parent_external_id": "x"}
        ])");
        QCOMPARE(folderIdsWithAncestors(folders, {QStringLiteral("x")}), (QStringList{"x", "y"}));
        QCOMPARE(folderIdsWithAncestors(folders, {QStringLiteral("s"), QStringLiteral("ghost"), QStringLiteral("y")}),
                 (QStringList{"s", "ghost", "y", "x"}));
    }

    void theTreeSortsIndentsAndBreaksCycles()
    {
        QimportFolderTreeModel tree;
        tree.setManifest(parse(kTree));
        QStringList order;
        for (const QVariant &row : tree.rows())
            order.append(row.toMap().value(QStringLiteral("externalId")).toString());
        // By character code: upper case first; a missing parent puts a folder at the top.
        QCOMPARE(order, (QStringList{"R", "A", "A1", "B", "z", "a", "o"}));
        QCOMPARE(rowOf(tree, "A").value("assetCount").toInt(), 2);
        QCOMPARE(rowOf(tree, "A1").value("indent").toInt(), 48);

        // A chain of twelve: from depth 9 on every row shares the capped indentation.
        QimportManifest deep = QimportManifest::object();
        deep["folders"] = QimportManifest::array();
        for (int i = 0; i < 12; ++i) {
            QimportManifest f = {{"external_id", std::to_string(i)}, {"name", "f"}};
            if (i > 0)
                f["parent_external_id"] = std::to_string(i - 1);
            deep["folders"].push_back(f);
        }
        // ... closed into a cycle through its first folder: the link that closes it, the last
        // one read, is dropped, so "11" heads the chain and "0" is at depth 1.
        deep["folders"][0]["parent_external_id"] = "11";
        tree.setManifest(deep);
        QCOMPARE(tree.rows().size(), 12);
        QCOMPARE(rowOf(tree, "11").value("indent").toInt(), 0);
        QCOMPARE(rowOf(tree, "7").value("indent").toInt(), 192);
        QCOMPARE(rowOf(tree, "8").value("indent").toInt(), QimportFolderTreeModel::kMaxIndent);
        QCOMPARE(rowOf(tree, "10").value("indent").toInt(), QimportFolderTreeModel::kMaxIndent);
        QCOMPARE(tree.selectedIds().size(), 12);
    }

    void checksFollowTheSubtree()
    {
        QimportFolderTreeModel tree;
        tree.setManifest(parse(kTree));
        QSignalSpy reports(&tree, &QimportFolderTreeModel::selectionChanged);
        auto state = [&](const char *id) { return rowOf(tree, id).value("state").toString(); };

        tree.toggle("A1"); // clearing a leaf leaves its parents partly chosen
        QCOMPARE(state("A1"), "unchecked");
        QCOMPARE(state("A"), "partial");
        QCOMPARE(state("R"), "partial");
        QVERIFY(!tree.selectedIds().contains("A1"));
        tree.toggle("R"); // a partly chosen folder is chosen whole
        QCOMPARE(state("A1"), "checked");
        QCOMPARE(state("R"), "checked");
        tree.toggle("R"); // a fully chosen one is cleared whole
        QCOMPARE(state("B"), "unchecked");
        QCOMPARE(tree.selectedIds(), (QStringList{"z", "a", "o"}));

        // Children all chosen under a parent not chosen itself: full without assets of its own,
        // partial with them.
        tree.toggle("A");
        tree.toggle("B");
        QCOMPARE(state("R"), "checked");
        QVERIFY(!tree.selectedIds().contains("R"));
        tree.toggle("A");
        tree.toggle("A1");
        QCOMPARE(state("A"), "partial");
        QCOMPARE(reports.count(), 7);
    }

    // Loading: counts and mode, or the reason it cannot be used (then no start).
    void theDialogLoadsOrTellsWhy()
    {
        QTemporaryDir dir;
        QimportDialogModel model({}, {});
        QVERIFY(!model.hasFile() && !model.canStart());
        model.load(write(dir, "copy.qimport", R"({"default_import_mode": "copy", "folders": [], "tags": ["t"]})"));
        QVERIFY(model.canStart());
        QCOMPARE(model.importMode(), "referenced");
        QCOMPARE(model.tagCount(), 1);
        QCOMPARE(model.smartFolderCount(), 0);
        model.load(write(dir, "managed.qimport", R"({"assets": [{"path": "/p", "is_managed": true}], "smart_folders": null})"));
        QCOMPARE(model.importMode(), "managed");
        QCOMPARE(model.assetCount(), 1);

        const struct {
            QByteArray text;
            const char *told;
        } bad[] = {
            {"not json", "it is not a JSON object."},
            {R"({"tags": {"a": 1}})", "its \"tags\" entry has the wrong type."},
            {QByteArray(300, '[') + QByteArray(300, ']'), "it is not a JSON object."},
        };
        for (const auto &c : bad) {
            model.load(write(dir, "bad.qimport", c.text));
            QVERIFY(model.hasFile());
            QVERIFY(!model.countsKnown());
            QVERIFY(!model.canStart());
            QCOMPARE(model.problem(), QStringLiteral("This file cannot be imported: ") + c.told);
        }
        model.load(dir.filePath("missing.qimport"));
        QVERIFY(model.problem().startsWith("This file cannot be imported: it could not be read"));
        QVERIFY(!model.start());
        model.clearFile();
        QVERIFY(!model.hasFile() && model.problem().isEmpty());
    }

    // The start: the chosen file itself when everything is wanted; a narrowed copy in a folder
    // only this user opens when folders or smart folders are left out.
    void theStartImportsTheFileOrANarrowedCopy()
    {
        QTemporaryDir dir;
        const QString path = write(dir, "tree.qimport",
                                   QByteArray(kTree).replace("\"version\": 1,", R"("version": 1, "smart_folders": [{"name": "s", "rules": [{"field": "folder", "values": ["B"]}]}],)"));
        QStringList toasts;
        auto model = [&](QimportDialogOptions options = {}) {
            auto m = std::make_unique<QimportDialogModel>(
                QimportDialogModel::Dependencies{.texts = {}, .chooseFile = {}, .toast = [&](QString t) { toasts << t; }, .temporaryRoot = dir.path()},
                std::move(options));
            m->load(path);
            return m;
        };

        auto whole = model();
        QVERIFY(whole->start());
        QCOMPARE(whole->request().args.path, path);
        QVERIFY(!whole->takeTemporaryFolder());
        QVERIFY(!whole->canStart()); // one start

        // Only the smart folders off: the three kinds still on; smart folders only: startable.
        auto noSmart = model();
        noSmart->setIncludeFolders(false);
        noSmart->setIncludeTags(false);
        noSmart->setIncludeAssets(false);
        QVERIFY(noSmart->canStart());
        noSmart->setIncludeSmartFolders(false);
        QVERIFY(!noSmart->canStart());
        noSmart->setIncludeFolders(true);
        noSmart->setImportMode("managed");
        QVERIFY(noSmart->start());
        QCOMPARE(noSmart->request().args.importMode, "managed");
        QVERIFY(noSmart->request().args.importFolders && !noSmart->request().args.importTags);
        std::unique_ptr<QTemporaryDir> copyFolder = noSmart->takeTemporaryFolder();
        QVERIFY(copyFolder);
        QCOMPARE(QFileInfo(copyFolder->path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QFile copy(noSmart->request().args.path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QimportManifest written = QimportManifest::parse(copy.readAll().toStdString());
        QVERIFY(written["smart_folders"].empty());
        QCOMPARE(int(written["folders"].size()), 7);

        // Folders off: the tree is not applied even with folders unticked in it.
        auto foldersOff = model();
        foldersOff->folderTree()->toggle("R");
        foldersOff->setIncludeFolders(false);
        QVERIFY(foldersOff->start());
        QCOMPARE(foldersOff->request().args.path, path);
        QVERIFY(!foldersOff->request().args.importFolders);

        auto partial = model();
        partial->folderTree()->toggle("B");
        QVERIFY(partial->start());
        QFile narrowed(partial->request().args.path);
        QVERIFY(narrowed.open(QIODevice::ReadOnly));
        const QimportManifest cut = QimportManifest::parse(narrowed.readAll().toStdString());
        QCOMPARE(idsIn(cut["folders"]), (QStringList{"R", "A", "A1", "z", "a", "o"}));
        QCOMPARE(text(cut["assets"][1]["folder_external_ids"]), "[\"A\"]");
        QVERIFY(cut["smart_folders"].empty());
        QCOMPARE(text(cut["version"]), "1");
        const QString copyPath = partial->request().args.path;
        partial->takeTemporaryFolder().reset();
        QVERIFY(!QFile::exists(copyPath)); // the run removes it when it ends
        QVERIFY(toasts.isEmpty());

        // A copy that cannot be written: told, and the dialog can start again.
        auto unwritable = std::make_unique<QimportDialogModel>(
            QimportDialogModel::Dependencies{.texts = {}, .chooseFile = {}, .toast = [&](QString t) { toasts << t; },
                                             .temporaryRoot = dir.filePath("no/such/folder")},
            QimportDialogOptions{});
        unwritable->load(path);
        unwritable->folderTree()->toggle("B");
        QVERIFY(!unwritable->start());
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts.first().startsWith("Migration analysis failed: "));
        QVERIFY(unwritable->canStart());
    }

    void theAppReviewTakesThePlan()
    {
        QimportReview review;
        review.plan = {.sourcePath = "/pics/Photos.library", .manifestPath = "/tmp/m.qimport",
                       .destinationParentPath = "/libs", .libraryName = "Photos"};
        review.createNewLibrary = true;
        QimportDialogOptions options = QimportDialogOptions::forReview(review, Localization::textsFor(nullptr));
        QCOMPARE(options.manifestPath, "/tmp/m.qimport");
        QCOMPARE(options.sourcePath, "/pics/Photos.library");
        QCOMPARE(options.destinationLibraryPath, "/libs/Photos.quonta");
        QCOMPARE(options.startLabel, "Create library & import");
        QVERIFY(options.allowEditSetup && !options.dismissible);
        review.createNewLibrary = false;
        review.plan.destinationParentPath.reset();
        options = QimportDialogOptions::forReview(review, Localization::textsFor(nullptr));
        QCOMPARE(options.startLabel, "Start Import");
        QVERIFY(!options.destinationLibraryPath);
    }
};

QTEST_MAIN(QimportReviewTest)
#include "qimport_review_test.moc"
