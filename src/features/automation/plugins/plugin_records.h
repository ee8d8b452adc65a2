// What the engine says of local plug-ins, decoded strictly from its JSON texts: the installed
// capability records (with their registry state), a package's review, and the identities that
// tie a rule's action to a record.
#pragma once

#include "engine_types_automations.h"

#include <QString>
#include <QStringList>
#include <optional>

struct ExtensionRegistryState {
    QString installationState;
    bool libraryActive = false;
    bool libraryAvailable = true;
    std::optional<QString> trust;
    QString availability; // "available" or "unavailable"
    QString reasonKey;
    bool operator==(const ExtensionRegistryState &) const = default;
};

struct LocalPlugin {
    QString pluginId;
    QString packageVersion;
    QString packageDigest;
    QString publisherDisplayName;
    QString state = QStringLiteral("quarantined");
    QStringList requestedPermissions;
    QString providerId;
    QString capabilityId;
    QString contributionId;
    QString displayName;
    QString description;
    QString risk = QStringLiteral("unknown");
    bool approvalRequired = false;
    std::optional<QString> iconDataUri;
    std::optional<ExtensionRegistryState> registry;

    // The package: plug-in id, "@", version, "|", digest.
    QString identity() const { return pluginId + QLatin1Char('@') + packageVersion + QLatin1Char('|') + packageDigest; }
    // The capability: the six texts joined by "|".
    QString capabilityIdentity() const;
    bool enabled() const { return state == QLatin1String("enabled"); }
    // Removed, revoked and quarantined packages can be neither granted nor enabled.
    bool terminal() const;
    bool operator==(const LocalPlugin &) const = default;

    // A JSON list of records; a key of the wrong type, or an unknown registry availability,
    // fails the whole list (std::runtime_error).
    static QList<LocalPlugin> decodeList(const QString &json);
};

// The capability an action invokes, as a record's capabilityIdentity; none for other actions.
std::optional<QString> actionPluginIdentity(const RuleAction &action);

struct PluginReview {
    QString pluginId;
    QString packageVersion;
    QString packageDigest;
    QString publisherDisplayName;
    QString signingKeyId;
    QString status = QStringLiteral("rejected");
    QString trustClass = QStringLiteral("unverified");
    QStringList requestedPermissions;
    QString displayName;
    QString description;
    QString risk = QStringLiteral("unknown");
    std::optional<QString> iconDataUri;
    QStringList reasons;

    bool canInstall() const { return status == QLatin1String("admitted_inert"); }
    // Fails (std::runtime_error) when the text is not a JSON object or a field has another type.
    static PluginReview decode(const QString &json);
};

// A long identifier as the review shows it: whole up to 28 characters, else its first 12, "…"
// and its last 12.
QString shortenedIdentifier(const QString &text);
