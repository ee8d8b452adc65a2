// The folder an export proposes: the one chosen last (app-wide, "export.last_destination") while
// it exists, else the user's downloads folder, else none. Failures are never the user's concern.
#pragma once

#include <QString>
#include <optional>

class PreferencesStore;

namespace ExportConversion::ExportDestination {

inline const QString kPreference = QStringLiteral("export.last_destination");

// `downloads`: the downloads folder to fall back on (the platform's when empty).
std::optional<QString> load(const PreferencesStore *preferences, const QString &downloads = {});
void remember(PreferencesStore *preferences, const QString &path);

} // namespace ExportConversion::ExportDestination
