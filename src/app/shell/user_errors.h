// What a failure says to the user: engine and flow failures become a sentence in the user's
// language; the raw text (paths, codes, English) goes to the log only.
#pragma once

#include <QString>
#include <exception>

class AppLocalizations;

// The key of the "userError" message for a raw failure text ("invalidName", "other", ...): the
// flow's own codes and the system's texts (permissions, disk space).
QString userErrorKey(const QString &rawText);
// The same for a failure: the engine's error code first, then its text.
QString userErrorKey(const std::exception &error);
// The message in the language of `texts` (the window's); logs the raw text under `context`.
QString userErrorMessage(const AppLocalizations &texts, const QString &rawText, const char *context = "Operation failed");
QString userErrorMessage(const AppLocalizations &texts, const std::exception &error, const char *context = "Operation failed");
