#include "features/gallery/gallery.cpp"
#include "app/shell/shell.h"
