// What a media player is handed to open, and what of it may be written to the log.
#pragma once

#include <QString>

// The location text for a player: trimmed; a text with a scheme (an http or file address) as its
// normalised URI; anything else (a path, a drive path, a text that does not parse) as the file
// URI of that path. An empty or blank text gives the empty text.
QString mediaSourceUri(const QString &text);

// `text` with the value of every query parameter of every address in it replaced by "***", so
// credentials in a loopback file URL ("desktop_session") never reach the log. Everything the
// playback layer logs goes through it.
QString maskQueryValues(const QString &text);
