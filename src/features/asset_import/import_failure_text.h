// What a file that failed to import says on its job. The engine words its own failures, but a
// picture or media file it could not decode carries the decoding library's text (English,
// internal names): that becomes a sentence in the user's language, the raw text going to the log.
#pragma once

#include <QString>

class AppLocalizations;

// `message` is the engine's "<file>: <reason>", `filePath` the file it names (may be empty).
QString importItemFailureText(const AppLocalizations &texts, const QString &message, const QString &filePath);
