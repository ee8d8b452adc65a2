/*
 * Exercises folders through the engine's calls: building and reshaping the tree, membership and
 * counts, moves, locking, and a chain nested far beyond the permitted depth. Tests create folders
 * and assets, change them, then read the result back through the tree, the listings and the
 * counts, which must agree with each other. Refused changes are followed by a second read to show
 * that nothing moved. Where the calls would hide or refuse what a test needs, the database is read
 * or written directly.
 */
#include "store_fixture.h"

#include "store/folder_store.h"

#include <functional>
#include <map>

namespace qe::test {
namespace {

using FolderTree = std::pair<Folder, std::vector<Folder>>;

class FoldersTest : public StoreTest {
protected:
    Folder create(const std::string &name, OptText parent = {})
    {
        return call<Folder>(kCreateFolder, name, parent, OptText());
    }
    std::vector<Folder> tree() { return call<std::vector<Folder>>(kFolderTree); }
    // Searches depth first, a folder before its children, and gives nullptr when the id is not
    // there. The pointer leads into list, so the caller must keep that tree alive while using it.
    // Recursion is fine even for the deep chain, as the tree is answered with limited nesting.
    static const Folder *find(const std::vector<Folder> &list, const std::string &id)
    {
        for (const auto &f : list) {
            if (f.id == id)
                return &f;
            if (auto *c = find(f.children, id))
                return c;
        }
        return nullptr;
    }
    // Returns a copy, since the tree it was found in ends with this function. An id that is not
    // found fails the test and yields an empty Folder. Folders inside a locked one are not in the
    // tree, so they cannot be read this way until it is unlocked.
    Folder folder(const std::string &id)
    {
        // Read back through the tree, which holds every visible folder.
        const auto roots = tree();
        const Folder *f = find(roots, id);
        EXPECT_TRUE(f) << id;
        return f ? *f : Folder{};
    }
    // Gives 0 both for a folder listed with no assets and for one that is not listed at all.
    int64_t countOf(const std::string &folderId)
    {
        for (const auto &[id, n] : call<Map<std::string, int64_t>>(kFolderCounts))
            if (id == folderId)
                return n;
        return 0;
    }
};

TEST_F(FoldersTest, TreeNestsChildrenToAnyDepth)
{
    const Folder a = create("A"), b = create("B", a.id), c = create("C", b.id);
    // Answers with the new folder and the whole tree after the change, which saves the caller a
    // second read.
    const auto pair = call<FolderTree>(kCreateFolderWithTree, std::string("New Folder"), OptText(c.id), OptText());
    EXPECT_EQ(pair.first.name, "New Folder");
    EXPECT_EQ(pair.first.parentId, OptText(c.id));
    const auto roots = tree();
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0].children.size(), 1u);
    ASSERT_EQ(roots[0].children[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].children[0].children[0].id, pair.first.id);
    EXPECT_EQ(roots[0].status, "active");
    EXPECT_GT(roots[0].createdAt, 0);
    // A name of nothing but spaces counts as empty and is refused.
    EXPECT_NE(callError(kCreateFolder, std::string("   "), OptText(), OptText()), "(call succeeded)");
    EXPECT_NE(callError(kCreateFolder, std::string("X"), OptText("missing"), OptText()), "(call succeeded)");
}

TEST_F(FoldersTest, RenameKeepsTheParentAndAnEmptyParentIsTheTopLevel)
{
    const Folder top = create("Top"), other = create("Other"), child = create("Child", top.id);

    // A new name with no parent is a rename in place; so is the unchanged name, sent untrimmed.
    auto r = call<FolderTree>(kUpdateFolderWithTree, child.id, std::string("Renamed"), OptText());
    EXPECT_EQ(r.first.name, "Renamed");
    EXPECT_EQ(r.first.parentId, OptText(top.id));
    // The name is trimmed before it is stored, so the spaces neither survive nor turn the call
    // into something other than a rename.
    r = call<FolderTree>(kUpdateFolderWithTree, child.id, std::string(" Renamed "), OptText());
    EXPECT_EQ(r.first.name, "Renamed");
    EXPECT_EQ(r.first.parentId, OptText(top.id));

    // A parent moves it, keeping the name; an empty parent moves it to the top level.
    r = call<FolderTree>(kUpdateFolderWithTree, child.id, std::string("Renamed"), OptText(other.id));
    EXPECT_EQ(r.first.parentId, OptText(other.id));
    // An optional holding an empty string is not the same as an empty optional: the first asks for
    // the top level, the second leaves the parent alone.
    r = call<FolderTree>(kUpdateFolderWithTree, child.id, std::string("Renamed"), OptText(std::string()));
    EXPECT_EQ(r.first.parentId, std::nullopt);
    EXPECT_EQ(r.first.name, "Renamed");
    // Top, Other and the moved folder are now the three roots.
    EXPECT_EQ(r.second.size(), 3u);
    // Renaming a top-level folder leaves it there.
    r = call<FolderTree>(kUpdateFolderWithTree, child.id, std::string("Again"), OptText());
    EXPECT_EQ(r.first.parentId, std::nullopt);

    // Never into itself or below itself, nor under a folder that does not exist.
    const Folder below = create("Below", child.id);
    EXPECT_NE(callError(kUpdateFolderWithTree, child.id, std::string("Again"), OptText(below.id)), "(call succeeded)");
    EXPECT_NE(callError(kUpdateFolderWithTree, child.id, std::string("Again"), OptText(child.id)), "(call succeeded)");
    EXPECT_NE(callError(kUpdateFolderWithTree, child.id, std::string("Again"), OptText(std::string("nope"))), "(call succeeded)");
    // Read after the refusals above, to show that neither folder was moved by them.
    EXPECT_EQ(folder(below.id).parentId, OptText(child.id));
    EXPECT_EQ(folder(child.id).parentId, std::nullopt);
}

TEST_F(FoldersTest, SidebarFiltersSendTheirIconsAndTheTagCount)
{
    Tag t;
    t.name = "one";
    call<std::string>(kCreateTag, t, TextList{}, TextList{});
    const auto filters = call<std::vector<FilterWithCount>>(kFiltersWithCounts);
    // Keyed by name, so the check does not depend on the order of the filters. A filter that was
    // not sent reads as an empty icon below and fails with its name.
    std::map<std::string, std::string> icons;
    for (const auto &f : filters)
        icons[f.name] = f.icon;
    const std::map<std::string, std::string> expected = {
        {"All Assets", "grid_view"}, {"Videos", "videocam"}, {"Sources", "layers"}, {"Fonts", "type_specimen"},
        {"3D Models", "3d_rotation"}, {"Recent", "auto_awesome"}, {"Recently Viewed", "schedule"}, {"All Tags", "local_offer"}};
    for (const auto &[name, icon] : expected)
        EXPECT_EQ(icons[name], icon) << name;
    // Keeps size() - 2 below from wrapping around on a short list.
    ASSERT_GE(filters.size(), 2u);
    // The position matters here: trash comes last and the tags entry just before it.
    EXPECT_TRUE(std::holds_alternative<AssetFilter_Trash>(filters.back().filter.value));
    const auto &tags = filters[filters.size() - 2];
    EXPECT_TRUE(std::holds_alternative<AssetFilter_AllTags>(tags.filter.value));
    EXPECT_EQ(tags.count, 1);
}

TEST_F(FoldersTest, PropertiesKeepWhatIsAbsentAndStyleReplacesBoth)
{
    const Folder f = create("F");
    // Sends three of the properties and leaves the others absent, so each call below changes a
    // single one and the last answer must still hold what the earlier calls set.
    auto props = [&](OptText description, OptText status, std::optional<bool> pinned) {
        return call<Folder>(kUpdateFolderProperties, f.id, description, OptText(), status, pinned,
                            std::optional<bool>(), OptText(), OptText(), OptText(), std::optional<int32_t>());
    };
    props(OptText("About F"), OptText(), std::nullopt);
    props(OptText(), OptText("review"), std::nullopt);
    Folder now = props(OptText(), OptText(), true);
    EXPECT_EQ(now.description, OptText("About F"));
    EXPECT_EQ(now.status, "review");
    EXPECT_TRUE(now.isPinned);
    // "deleted" is not a status that a caller may set.
    EXPECT_NE(callError(kUpdateFolderProperties, f.id, OptText(), OptText(), OptText("deleted"), std::optional<bool>(),
                        std::optional<bool>(), OptText(), OptText(), OptText(), std::optional<int32_t>()),
              "(call succeeded)");

    // With its top byte set the colour is 4279312947, above the largest signed 32-bit value, which
    // is why it travels as 64 bits.
    now = call<Folder>(kUpdateFolderMetadata, f.id, OptText("star"), std::optional<int64_t>(0xFF112233));
    EXPECT_EQ(now.icon, OptText("star"));
    EXPECT_EQ(now.color, 0xFF112233);
    // Unlike the properties call, absent values here clear what was stored.
    now = call<Folder>(kUpdateFolderMetadata, f.id, OptText(), std::optional<int64_t>());
    EXPECT_EQ(now.icon, std::nullopt);
    EXPECT_EQ(now.color, std::nullopt);
}

TEST_F(FoldersTest, MembershipCountsAndSubtrees)
{
    const Folder top = create("Top"), sub = create("Sub", top.id);
    // b is the one managed asset; a and c are referenced files, which the recursive counts keep
    // apart.
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1, NewAsset{.filePath = "assets/b.png", .isManaged = true});
    const std::string c = addAsset("c.png", 2);
    call<Unit>(kAddManyToFolder, TextList{a, b}, top.id);
    call<Unit>(kAddToFolder, c, sub.id);
    // a is now in both folders, so the subtree has four memberships but three assets.
    call<Unit>(kAddToFolder, a, sub.id);

    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, top.id)), (TextList{b, a}));
    EXPECT_EQ(countOf(top.id), 2);
    EXPECT_EQ(countOf(sub.id), 2);
    const auto latest = call<Map<std::string, std::string>>(kFolderLatest);
    EXPECT_NE(std::find(latest.begin(), latest.end(), std::make_pair(top.id, b)), latest.end());
    // a joined Sub after c did, yet c is the latest: the assets' own order decides, not the order
    // in which they joined.
    EXPECT_NE(std::find(latest.begin(), latest.end(), std::make_pair(sub.id, c)), latest.end());

    const auto counts = call<FolderAssetCounts>(kRecursiveCounts, top.id);
    EXPECT_EQ(counts.managedCount, 1);
    // a and c. a is reached through both Top and Sub but counted once.
    EXPECT_EQ(counts.referencedCount, 2);
    EXPECT_EQ(ids(call<std::vector<Asset>>(kRecursiveReferenced, top.id)), (TextList{c, a}));

    const auto row = *call<std::optional<Asset>>(kGetAssetById, a);
    ASSERT_EQ(row.folders.size(), 2u);

    call<Unit>(kRemoveFromFolder, a, top.id);
    // Leaving Top does not touch the membership in Sub, so a is still in the subtree that is
    // trashed next.
    EXPECT_EQ(countOf(top.id), 1);

    // b from Top itself, a and c from Sub: trashing covers the folders below as well.
    EXPECT_EQ(call<uint64_t>(kTrashFolder, top.id), 3u);
    EXPECT_TRUE(call<std::vector<Asset>>(kGetAllAssets).empty());

    call<Unit>(kDeleteFolder, top.id);
    // Sub goes with its parent rather than moving up to the top level.
    EXPECT_TRUE(tree().empty());
    EXPECT_EQ(call<std::vector<Asset>>(kFilteredAssets, AssetFilter{AssetFilter_Trash{}}, OptText(),
                                       std::optional<TextList>()).size(),
              3u); // the assets stay
}

TEST_F(FoldersTest, MovingBetweenFoldersNeverLeavesAnAssetInNeither)
{
    const Folder from = create("From"), to = create("To");
    const std::string a = addAsset("a.png", 0);
    call<Unit>(kAddToFolder, a, from.id);
    // Calls the store function itself, so a refusal arrives as a thrown Failure instead of an
    // error text.
    EXPECT_THROW(moveAssetsBetweenFolders(lib(), {a}, from.id, "no-such-folder"), Failure);
    // If the asset left its source before the target was checked, and that was not undone, this
    // list would be empty.
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, from.id)), TextList{a});
    moveAssetsBetweenFolders(lib(), {a}, from.id, to.id);
    EXPECT_TRUE(call<std::vector<Asset>>(kAssetsInFolder, from.id).empty());
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, to.id)), TextList{a});
}

// One call moves many assets; any refusal (found after some of the work is done) leaves every
// membership as it was.
TEST_F(FoldersTest, MovesOfManyAssetsAreAllOrNothing)
{
    const Folder from = create("From"), to = create("To"), other = create("Other"), vault = create("Vault");
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1), secret = addAsset("secret.png", 2);
    call<Unit>(kAddToFolder, a, from.id);
    // A second membership outside the move: a move with a source must keep it, one without a
    // source must drop it.
    call<Unit>(kAddToFolder, a, other.id);
    call<Unit>(kAddToFolder, b, from.id);
    call<Unit>(kAddToFolder, secret, vault.id);
    // Locked after secret has been put in, because adding to a locked folder is refused.
    call<Unit>(kSetFolderPassword, vault.id, std::string("ui_only"));
    const Fn kMove = harness::functionId("moveAssetsBetweenFolders");
    // Reads the table itself, since the calls hide what a locked folder holds. The fixed order
    // makes two snapshots comparable with a plain ==.
    auto memberships = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        auto q = lib().db().prepare("SELECT fa.folder_id, a.id FROM folder_assets fa JOIN assets a ON a.seq = fa.asset_seq "
                                    "ORDER BY 1, 2");
        while (q.step())
            out.emplace_back(q.text(0), q.text(1));
        return out;
    };
    const auto before = memberships();

    // One refused move. An empty source asks for an exclusive move, which takes the assets out of
    // whatever folders hold them.
    struct Refused {
        const char *what;
        TextList assets;
        OptText source;
        std::string target, error;
    };
    // The bad id stands last where it can, so valid assets may already have been handled. An asset
    // in a locked folder gets the same answer as an unknown one, so the error does not reveal that
    // it exists.
    const std::vector<Refused> refused = {
        {"unknown asset last", {a, b, "no-such-asset"}, from.id, to.id, "Asset not found: no-such-asset"},
        {"asset in a locked folder", {a, secret}, from.id, to.id, "Asset not found: " + secret},
        {"into a locked folder", {a, b}, from.id, vault.id, "The folder is locked: enter its password to add assets to it"},
        {"unknown source after the target was joined", {a, b}, OptText("no-such-folder"), to.id, "Folder not found: no-such-folder"},
        {"unknown target", {a, b}, from.id, "no-such-folder", "Folder not found: no-such-folder"},
        {"exclusive, unknown asset last", {a, b, "no-such-asset"}, std::nullopt, to.id, "Asset not found: no-such-asset"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(callError(kMove, r.assets, r.source, r.target), r.error) << r.what;
        // Compared after each refusal, so a change is reported under the case that made it and
        // cannot carry over unnoticed.
        EXPECT_EQ(memberships(), before) << r.what;
    }

    call<Unit>(kMove, TextList{a, b}, OptText(from.id), to.id);
    EXPECT_TRUE(call<std::vector<Asset>>(kAssetsInFolder, from.id).empty());
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, to.id)), (TextList{b, a}));
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, other.id)), TextList{a}); // only the source is left
    EXPECT_EQ(countOf(to.id), 2);

    // Without a source: into the target alone, whatever else held the asset.
    call<Unit>(kMove, TextList{a}, OptText(), from.id);
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, from.id)), TextList{a});
    EXPECT_EQ(ids(call<std::vector<Asset>>(kAssetsInFolder, to.id)), TextList{b});
    EXPECT_TRUE(call<std::vector<Asset>>(kAssetsInFolder, other.id).empty());
    EXPECT_EQ(countOf(other.id), 0);
}

TEST_F(FoldersTest, LockedFolderHidesItsContentsUntilUnlocked)
{
    const Folder vault = create("Vault"), inner = create("Inner", vault.id), open = create("Open");
    const std::string secret = addAsset("secret.png", 0), deep = addAsset("deep.png", 1), plain = addAsset("plain.png", 2);
    call<Unit>(kAddToFolder, secret, vault.id);
    call<Unit>(kAddToFolder, secret, open.id); // also elsewhere: still hidden
    call<Unit>(kAddToFolder, deep, inner.id);
    call<Unit>(kAddToFolder, plain, open.id);
    // Gives the hidden asset a word to search for, so the search below would find it if it ignored
    // the lock.
    call<Unit>(kUpdateTitle, secret, OptText("classified"));
    call<Unit>(kSetFolderPassword, vault.id, std::string("ui_only"));

    const AssetFilter all{AssetFilter_All{}};
    auto visible = [&] { return ids(call<std::vector<Asset>>(kFilteredAssets, all, OptText(), std::optional<TextList>())); };
    auto sidebarAll = [&] { return call<std::vector<FilterWithCount>>(kFiltersWithCounts).front().count; };

    // The locked folder itself stays in the tree, marked as locked and without its children.
    Folder v = folder(vault.id);
    EXPECT_TRUE(v.isLocked);
    EXPECT_EQ(v.securityLevel, OptText("ui_only"));
    EXPECT_TRUE(v.children.empty());
    EXPECT_EQ(visible(), TextList{plain});
    EXPECT_EQ(call<AssetGridPage>(kGridPage, all, 0u, 10u).totalCount, 1);
    EXPECT_EQ(sidebarAll(), 1);
    EXPECT_EQ(countOf(vault.id), 0);
    // Open holds secret and plain, but secret is left out of this count too: being in a locked
    // folder hides an asset wherever else it sits.
    EXPECT_EQ(countOf(open.id), 1);
    EXPECT_TRUE(call<std::vector<Asset>>(kAssetsInFolder, vault.id).empty());
    EXPECT_TRUE(call<std::vector<Asset>>(kFilteredAssets, all, OptText("classified"), std::optional<TextList>()).empty());
    // An empty query matches everything visible, which is plain alone.
    EXPECT_TRUE(call<std::vector<Asset>>(kExecuteQuery, SmartFolderQuery{}).size() == 1);
    // Pages that merge walks of several folders' members or start from the modified-time index.
    const std::vector<AssetFilter> indexed = {AssetFilter{AssetFilter_ByFolders{{open.id, vault.id}, {}, {}}},
                                              AssetFilter{AssetFilter_ByDateModified{OptText("2000-01-01"), std::nullopt}}};
    for (const auto &f : indexed) {
        const auto page = call<AssetGridPage>(kGridPage, f, 0u, 10u);
        EXPECT_EQ(page.totalCount, 1) << f.value.index();
        EXPECT_EQ(ids(page.assets), TextList{plain}) << f.value.index();
    }
    // Deleting it while locked would set its assets free.
    EXPECT_NE(callError(kDeleteFolder, vault.id), "(call succeeded)");
    // Nothing joins it, or a folder inside it, without its password.
    const Fn kAddManyToFolder = harness::functionId("addAssetsToFolder");
    for (const std::string &target : {vault.id, inner.id}) {
        SCOPED_TRACE(target == vault.id ? "the locked folder" : "a folder inside it");
        // rfind with position 0 can match at the start alone, so this tests that the error begins
        // with these words.
        EXPECT_EQ(callError(kAddToFolder, plain, target).rfind("The folder is locked", 0), 0u);
        EXPECT_EQ(callError(kAddManyToFolder, TextList{plain}, target).rfind("The folder is locked", 0), 0u);
    }

    call<Unit>(kUnlockFolder, vault.id);
    EXPECT_EQ(folder(vault.id).children.size(), 1u);
    EXPECT_EQ(visible(), (TextList{plain, deep, secret}));
    // secret belongs to both folders of the filter but is listed once. deep is in Inner, which the
    // filter does not name, so it stays out.
    EXPECT_EQ(ids(call<AssetGridPage>(kGridPage, indexed[0], 0u, 10u).assets), (TextList{plain, secret}));
    EXPECT_EQ(ids(call<AssetGridPage>(kGridPage, indexed[1], 0u, 10u).assets), (TextList{plain, deep, secret}));
    EXPECT_EQ(sidebarAll(), 3);
    // Counts direct members: deep is counted for Inner, not here.
    EXPECT_EQ(countOf(vault.id), 1);

    // Locking again needs no new password; the setting outlived the unlocking.
    call<Unit>(kLockFolder, vault.id);
    EXPECT_EQ(visible(), TextList{plain});
    call<Unit>(kLockFolder, std::string("never-unlocked")); // no error for any id

    call<Unit>(kRemoveFolderPassword, vault.id);
    v = folder(vault.id);
    EXPECT_FALSE(v.isLocked);
    EXPECT_EQ(v.securityLevel, std::nullopt);
    EXPECT_EQ(visible().size(), 3u);
    // The second argument must be a known level; any other word is refused.
    EXPECT_NE(callError(kSetFolderPassword, vault.id, std::string("bogus")), "(call succeeded)");
}

// A chain far deeper than folders can be made (brought in by an earlier import): the library
// opens again and its tree lists every folder, nested down to the deepest level a folder can be
// made at and flat below it; counts, moves out of the chain and its deletion work; new folders
// and moves stop at that level.
TEST_F(FoldersTest, ADeepChainOpensShowsAndIsWalkedWithoutRecursion)
{
    // The SQL below repeats this as 29999, the last index, so the two have to be changed together.
    constexpr int kLevels = 30000;
    const size_t cap = kMaxFolderDepth;
    // Written straight to the table because creating folders through the calls stops at the depth
    // limit. deep-0 is the root, and each later row names the one before it as parent: deep-2 lies
    // in deep-1, which lies in deep-0.
    lib().db().exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
                    "INSERT INTO folders (id, name, parent_id, status, sort_order, created_at, updated_at) "
                    "SELECT 'deep-' || i, 'Level ' || i, CASE WHEN i = 0 THEN NULL ELSE 'deep-' || (i - 1) END, "
                    "'active', 0, 0, 0 FROM n");
    const std::string member = addAsset("deep.png", 0);
    call<Unit>(kAddToFolder, member, std::string("deep-29999"));
    // Closing and loading again sends the chain through the whole opening of a library, not just
    // through queries on one already open.
    AppState::instance().closeLibrary();
    call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());

    // Lists the ids in tree order and finds the greatest depth, roots being depth 1. It keeps its
    // own stack instead of recursing. The stack holds pointers into roots, which therefore must
    // live until the walk ends.
    auto shape = [&] {
        std::vector<std::string> order; // tree order
        size_t deepest = 0;
        std::vector<std::pair<const Folder *, size_t>> stack;
        const auto roots = tree();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            stack.push_back({&*it, 1});
        while (!stack.empty()) {
            const auto [f, depth] = stack.back();
            stack.pop_back();
            order.push_back(f->id);
            deepest = std::max(deepest, depth);
            // Pushed in reverse, so the first child is popped first and the order is parent, then
            // children from first to last.
            for (auto it = f->children.rbegin(); it != f->children.rend(); ++it)
                stack.push_back({&*it, depth + 1});
        }
        return std::make_pair(order, deepest);
    };
    auto [order, deepest] = shape();
    // Fatal, because the sampling loop below indexes order up to kLevels.
    ASSERT_EQ(order.size(), size_t(kLevels));
    EXPECT_EQ(deepest, cap + 1) << "below the deepest level every folder hangs flat";
    for (int i = 0; i < kLevels; i += 997)
        EXPECT_EQ(order[size_t(i)], "deep-" + std::to_string(i)) << "the chain keeps its order";
    const auto holder = folder("deep-" + std::to_string(cap - 1));
    // deep-63 is the 64th level, the deepest a folder can be made at. The 29936 folders below it,
    // deep-64 to deep-29999, are all shown as its direct children.
    EXPECT_EQ(holder.children.size(), size_t(kLevels) - cap);
    // The one asset sits in deep-29999, so the count has to follow the stored parents through the
    // full chain, however flat the tree is shown.
    EXPECT_EQ(call<FolderAssetCounts>(kRecursiveCounts, std::string("deep-0")).referencedCount, 1);

    // New folders and moves stop at the deepest level; lifting a part out of the chain works.
    EXPECT_EQ(create("At the cap", OptText("deep-" + std::to_string(cap - 2))).parentId, OptText("deep-" + std::to_string(cap - 2)));
    // One level further down: the parent is already at the limit, so a child would be the 65th
    // level.
    EXPECT_NE(callError(kCreateFolder, std::string("Too deep"), OptText("deep-" + std::to_string(cap - 1)), OptText())
                  .find("at most 64 levels"),
              std::string::npos);
    // Takes ten folders along, deep-29990 to deep-29999, and makes them a short tree of their own.
    call<FolderTree>(kUpdateFolderWithTree, std::string("deep-29990"), std::string("Level 29990"), OptText(""));
    // A move is measured with all it carries: deep-60 is level 61, and ten more levels would reach
    // 71.
    EXPECT_NE(callError(kUpdateFolderWithTree, std::string("deep-29990"), std::string("Level 29990"), OptText("deep-60"))
                  .find("at most 64 levels"),
              std::string::npos)
        << "ten levels under the 61st";
    // deep-50 is level 51, so the ten levels end at 61 and fit. The move also puts the part back
    // under deep-0; left at the top level, it would survive the deletion below and the tree would
    // not be empty.
    call<FolderTree>(kUpdateFolderWithTree, std::string("deep-29990"), std::string("Level 29990"), OptText("deep-50"));

    call<Unit>(kDeleteFolder, std::string("deep-0"));
    EXPECT_TRUE(tree().empty());
    EXPECT_EQ(call<std::vector<Asset>>(kGetAllAssets).size(), 1u) << "the member stays";
}

} // namespace
} // namespace qe::test
