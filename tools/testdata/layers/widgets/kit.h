#pragma once
#include "core/alpha/alpha.h"
