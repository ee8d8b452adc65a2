// A codec library built for another version of the engine: it has the entry point, but its
// table is of an older layout.
#include "media/codec_functions.h"

extern "C" __attribute__((visibility("default"))) const qe::CodecFunctions *quonta_codec_functions()
{
    static const qe::CodecFunctions table{.version = qe::CodecFunctions::kVersion - 1};
    return &table;
}
