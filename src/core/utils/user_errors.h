// What a failure says to the user: engine and flow failures become a sentence in the user's
// language; the raw text (paths, codes, English) goes to the log only.
#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// The key of the "userError" message for a failure ("invalidName", "other", ...): by the
// engine's error code, or the client flow's kind of failure; never by its text.
QString userErrorKey(const std::exception &error);
// The message in the language of `texts` (the window's); logs the raw text under `context`.
QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context = "Operation failed");
