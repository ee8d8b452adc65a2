// What a failure says to the user: engine and flow failures become a sentence in the user's
// language; the raw text (paths, codes, English) goes to the log only.
#pragma once

#include <QString>
#include <exception>

// The key of the "userError" message for a raw failure text ("invalidName", "other", ...).
QString userErrorKey(const QString &rawText);
// The message in the current language; logs the raw text under `context`.
QString userErrorMessage(const QString &rawText, const char *context = "Operation failed");
QString userErrorMessage(const std::exception &error, const char *context = "Operation failed");
