// What a hover preview plays for an asset: the file when it is there, or a sealed file's
// credentialed loopback address (never its ciphertext); none otherwise, and nothing opens.
#pragma once

#include "engine_types_fwd.h"

#include <QString>
#include <optional>

class AppScope;

std::optional<QString> hoverMediaSource(AppScope &scope, const Asset &asset);
