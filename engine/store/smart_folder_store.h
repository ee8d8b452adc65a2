// Smart folders: stored as sent, and their rule queries evaluated against the library.
//
// Within one query the rules combine left to right: each rule's conjunction joins it to the
// result of all rules before it, so "A or B and C" means "(A or B) and C". The first rule's
// conjunction is ignored. A rule without a usable value (an empty date, a number that is not
// one, a search without text) is left out of its query.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_smart_folders.h"
#include "store/library.h"
#include "store/sql.h"

#include <string>
#include <vector>

namespace qe {

std::vector<SmartFolder> allSmartFolders(Library &lib);
void createSmartFolder(Library &lib, const SmartFolder &folder);
void updateSmartFolder(Library &lib, const SmartFolder &folder);
// Children of the deleted folder move up to its parent.
void deleteSmartFolder(Library &lib, const std::string &id);

// The visible, untrashed assets that match every query of the chain.
std::vector<Asset> smartFolderAssets(Library &lib, const std::vector<SmartFolderQuery> &chain);
int64_t countSmartFolderAssets(Library &lib, const std::vector<SmartFolderQuery> &chain);

// How tag and folder rules test membership: probed asset by asset, a page walks the order index
// and stops when it is full; gathered once from the membership index, a count or a whole listing
// (which reads every match anyway) starts from the members instead of reading the library.
enum class MemberTest { probed, gathered };

// The condition of one query on the assets table `a` ("1" when it has no usable rule).
Sql smartQueryCondition(Library &lib, const SmartFolderQuery &query, MemberTest members = MemberTest::probed);

} // namespace qe
