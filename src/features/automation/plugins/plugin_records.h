// What the engine says of local plug-ins, decoded strictly from its JSON texts: the installed
// capability records (with their registry state), a package's review, and the identities that
// tie a rule's action to a record.
#pragma once

#include "engine_types_automations.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppLocalizations;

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

// One capability a rule can use, as its card shows it. A plug-in's: `id` is its capability
// identity, `extension` is set and `plugin` holds the record.
struct CapabilityPresentation {
    Q_GADGET
    QML_VALUE_TYPE(capabilityPresentation)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString publisher MEMBER publisher)
    Q_PROPERTY(QString capabilityKind MEMBER capabilityKind)
    Q_PROPERTY(QString risk MEMBER risk)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(bool dryRun MEMBER dryRun)
    Q_PROPERTY(bool approvalRequired MEMBER approvalRequired)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool extension READ extension)
    Q_PROPERTY(QString riskLabel MEMBER riskLabel)
    // Why it cannot be chosen; empty while it can.
    Q_PROPERTY(QString reason MEMBER reason)
    // The palette colour its id picks, before it is blended toward the scheme's primary.
    Q_PROPERTY(QColor accentBase READ accentBase)
public:
    QString id;
    QString label;
    QString description;
    QString publisher;
    QString capabilityKind;
    QString risk;
    bool available = false;
    bool dryRun = false;
    bool approvalRequired = false;
    QString icon;
    std::optional<QString> unavailableReason;
    std::optional<LocalPlugin> plugin;
    // The card's texts in one language (`localized`).
    QString riskLabel;
    QString reason;

    CapabilityPresentation localized(const AppLocalizations &texts) const;
    bool extension() const { return plugin.has_value(); }
    QColor accentBase() const;
    friend bool operator==(const CapabilityPresentation &, const CapabilityPresentation &) = default;
};

CapabilityPresentation pluginCapabilityPresentation(const LocalPlugin &record);

// Whether the search finds the capability: in its label, description, kind, publisher, or its
// plug-in's id and provider; a query of spaces finds every one.
bool capabilityMatches(const CapabilityPresentation &capability, const QString &query);

// The palette entry the UTF-16 units of `id` pick, blended 18 % toward `primary`: one capability
// has one accent wherever it shows.
QColor capabilityAccent(const QString &id, const QColor &primary);

// The packages of a listing in the order of each one's first record, each with the presentations
// of its records.
struct ExtensionPresentation {
    LocalPlugin plugin;
    QList<CapabilityPresentation> capabilities;
    QString identity() const { return plugin.identity(); }
    static QList<ExtensionPresentation> group(const QList<LocalPlugin> &records);
};

// The card's label of an installation state: the state itself when it is none of the known ones.
QString pluginStateLabel(const AppLocalizations &texts, const QString &state);

// Why a capability's card cannot be chosen.
QString capabilityAvailabilityReason(const AppLocalizations &texts, const CapabilityPresentation &capability);

// "Low risk", "High risk", or the risk as it stands.
QString capabilityRiskLabel(const AppLocalizations &texts, const QString &risk);

// The line under a plug-in action of the rule editor: which exact capability it is bound to and
// whether it may run. `shown` is false for every other action.
struct PluginActionStatus {
    bool shown = false;
    bool available = true;
    QString binding;
    // The record's risk and permissions, when the record is known.
    QString detail;
    friend bool operator==(const PluginActionStatus &, const PluginActionStatus &) = default;
};

PluginActionStatus pluginActionStatus(const RuleAction &action, bool available, const std::optional<LocalPlugin> &record);
