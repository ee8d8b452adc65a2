/*
 * Swaps a decoder's raw error for a sentence in the user's language and logs the raw text, while
 * any other message passes through unchanged.
 */
#include "import_failure_text.h"

#include "import_log.h"
#include "localization/app_localizations.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

QString importItemFailureText(const AppLocalizations &texts, const QString &message, const QString &filePath)
{
    // The decoders' failures: the engine's own prefixes, and the libraries' texts should one
    // reach us without them.
    static const std::array<const char *, 6> undecodable{"Cannot read the image", "Cannot read the picture",
                                                         "Cannot read the media file", "VipsForeignLoad", "vips_",
                                                         "Invalid data found when processing input"};
    // Matches the text anywhere in the message, since the file name comes before the reason;
    // letter case counts.
    const bool unreadable = std::any_of(undecodable.cbegin(), undecodable.cend(),
                                        [&](const char *needle) { return message.contains(QLatin1String(needle)); });
    if (!unreadable)
        return message;
    qCInfo(lcImport).noquote() << "A file could not be decoded:" << message;
    QString file = QFileInfo(filePath).fileName();
    // Without a path the name comes from the message: "a.png: Cannot read the image" gives
    // "a.png". A message without ": " is used whole.
    if (file.isEmpty())
        file = message.section(QStringLiteral(": "), 0, 0);
    return fillMessage(texts.importFileUnreadable(), {{QStringLiteral("file"), file}});
}
