/*
 * Picks the folder to propose for an export and stores the user's choice under one preference key.
 * A candidate must be an existing directory at the moment of asking, so a remembered folder that
 * was deleted is passed over. Both functions accept a null store and swallow its std::exception.
 */
#include "export_destination.h"

#include "core/utils/preferences_store.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ExportConversion::ExportDestination {

namespace {
bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

std::optional<QString> load(const PreferencesStore *preferences, const QString &downloads)
{
    try {
        if (preferences)
            if (const auto last = preferences->getString(kPreference); last && isFolder(*last))
                return *last;
    } catch (const std::exception &) {
        // An unreadable store proposes the downloads folder.
    }
    const QString fallback = downloads.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : downloads;
    if (isFolder(fallback))
        return fallback;
    // Neither candidate is an existing folder, so the caller has to cope with having no proposal.
    return std::nullopt;
}

void remember(PreferencesStore *preferences, const QString &path)
{
    if (!preferences)
        return;
    try {
        preferences->setString(kPreference, path);
    } catch (const std::exception &) {
        // Not kept: the next export proposes the downloads folder again.
    }
}

} // namespace ExportConversion::ExportDestination
