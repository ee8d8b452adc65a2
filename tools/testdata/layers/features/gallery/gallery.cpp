#include "app/shell/shell.h"
#include "widgets/kit.h"
#include "core/alpha/alpha.h"
