// What a failure says to the user: engine and flow failures become a sentence in the user's
// language; the raw text (paths, codes, English) goes to the log only.
#pragma once

#include "engine_enums.h"

#include <QString>
#include <exception>

class AppLocalizations;

// The key of the "userError" message for a failure ("invalidName", "other", ...): by the
// engine's error code, or the client flow's kind of failure; never by its text.
QString userErrorKey(const std::exception &error);
// The key the engine's code alone gives; empty for a code with no sentence of its own.
QString userErrorKeyOf(EngineErrorCode code);
// The sentence for a code that came without an exception (a file's reason in an operation's
// result); the "other" sentence for a code with none.
QString userErrorReason(const AppLocalizations &texts, EngineErrorCode code);
// The message in the language of `texts` (the window's); logs the raw text under `context`.
QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context = "Operation failed");
