// POST /api/assets/batch/rename/preview, /api/assets/batch/rename and /api/assets/batch/text:
// many assets' file names or one text field edited in one request. The caller has authorised
// the request for `lib`; refusals are non-2xx JSON with a "message".
#pragma once

#include "http/api_routes.h"
#include "store/library.h"

#include <string>

namespace qe {

bool isBatchEditPath(const std::string &path);
// A batch names every selected id: bodies up to this are read once the request is authorised.
inline constexpr size_t kBatchEditBodyLimit = 16u * 1024 * 1024;
ApiResponse serveBatchEdit(Library &lib, const ApiRequest &req);

} // namespace qe
