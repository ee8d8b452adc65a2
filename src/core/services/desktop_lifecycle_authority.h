// The authority moved to the lifecycle folder with the rest of the lifecycle model.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
