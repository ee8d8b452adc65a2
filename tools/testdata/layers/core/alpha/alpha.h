#pragma once
#include "core/beta/beta.h"
