/*
 * Decodes the plug-in JSON into records and reviews, and turns the records into what the views
 * show. The readers at the top are strict: a missing key takes a default, while a value of the
 * wrong type throws `std::runtime_error`, which nothing here catches. Records then become
 * capability presentations, are grouped by package, and get their state, risk and reason texts
 * when localized. The joined six-part identity ties these steps together, since a rule's action
 * builds the same text to find its record.
 */
#include "plugin_records.h"

#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &why) { throw std::runtime_error(why.toStdString()); }

// The fallback stands in for an absent key only. An explicit null is not undefined in Qt's JSON,
// so it fails like a number would.
QString text(const QJsonObject &o, const char *key, const QString &fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return v.toString();
}

// Absence is kept apart from false, so that a caller can choose its own default or ask a second
// object.
std::optional<bool> flag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isBool())
        fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return v.toBool();
}

QJsonObject object(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isObject())
        fail(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    return v.toObject();
}

QStringList texts(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    QStringList out;
    // One entry of another type fails the whole list; no partial list is returned.
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            fail(QStringLiteral("\"%1\" holds a value that is not a text").arg(QLatin1String(key)));
        out.append(e.toString());
    }
    return out;
}

// Unlike `text`, this takes null as absent, and an empty text stays a value of its own.
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return v.toString();
}

ExtensionRegistryState registryState(const QJsonObject &o)
{
    ExtensionRegistryState r;
    // These three are tested before any is read, because `toString` and `toBool` would quietly
    // turn a missing one into an empty text or false.
    if (!o.value(QStringLiteral("installation_state")).isString() || !o.value(QStringLiteral("library_active")).isBool() ||
        !o.value(QStringLiteral("reason_key")).isString())
        fail(QStringLiteral("The registry state lacks a required field"));
    r.installationState = o.value(QStringLiteral("installation_state")).toString();
    r.libraryActive = o.value(QStringLiteral("library_active")).toBool();
    r.reasonKey = o.value(QStringLiteral("reason_key")).toString();
    r.trust = optionalText(o, "trust");
    r.libraryAvailable = flag(o, "library_available").value_or(true);
    // The key is required in effect: when absent it reads as an empty text, which matches neither
    // accepted word and fails below.
    r.availability = text(o, "availability");
    if (r.availability != QLatin1String("available") && r.availability != QLatin1String("unavailable"))
        fail(QStringLiteral("Unknown registry availability"));
    return r;
}

QJsonDocument parse(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        fail(error.errorString());
    return doc;
}

} // namespace

// The order and the separator must stay equal to those in `actionPluginIdentity`, or rules no
// longer find their records. A missing part keeps its place: a, 1, d, p, c without a contribution
// id gives "a|1|d|p|c|".
QString LocalPlugin::capabilityIdentity() const
{
    return QStringList{pluginId, packageVersion, packageDigest, providerId, capabilityId, contributionId}.join(QLatin1Char('|'));
}

bool LocalPlugin::terminal() const
{
    return state == QLatin1String("removed") || state == QLatin1String("revoked") || state == QLatin1String("quarantined");
}

QList<LocalPlugin> LocalPlugin::decodeList(const QString &json)
{
    const QJsonDocument doc = parse(json);
    if (!doc.isArray())
        fail(QStringLiteral("The plug-in list is not a list"));
    QList<LocalPlugin> out;
    // A record that fails to decode throws out of the loop, so the caller gets every record or
    // none.
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            fail(QStringLiteral("A plug-in record is not an object"));
        const QJsonObject o = v.toObject();
        LocalPlugin p;
        p.pluginId = text(o, "plugin_id");
        p.packageVersion = text(o, "package_version");
        p.packageDigest = text(o, "package_digest");
        p.publisherDisplayName = text(o, "publisher_display_name");
        // A record without a state counts as quarantined, which makes `terminal` true for it.
        p.state = text(o, "state", QStringLiteral("quarantined"));
        p.requestedPermissions = texts(o, "requested_permissions");
        const QJsonObject profile = object(o, "profile");
        const QJsonObject contribution = object(o, "contribution");
        p.providerId = text(profile, "provider_id");
        p.capabilityId = text(contribution, "capability_id");
        p.contributionId = text(contribution, "contribution_id");
        p.displayName = text(contribution, "display_name");
        p.description = text(contribution, "description");
        p.risk = text(contribution, "risk", QStringLiteral("unknown"));
        // The contribution's own flag wins, even a false one over the profile's true; with
        // neither, no approval is needed. The profile's flag is read in every case, so a malformed
        // one fails the record even where it would not be used.
        p.approvalRequired = flag(contribution, "approval_required").value_or(flag(profile, "approval_required").value_or(false));
        p.iconDataUri = optionalText(o, "icon_data_uri");
        // The test keeps "no registry entry" apart from an empty one, which would fail in
        // `registryState` for lack of its required fields.
        if (o.contains(QStringLiteral("registry")))
            p.registry = registryState(object(o, "registry"));
        out.append(std::move(p));
    }
    return out;
}

std::optional<QString> actionPluginIdentity(const RuleAction &action)
{
    const auto *a = action.as<RuleAction_InvokeInstalledCapability>();
    if (!a)
        return std::nullopt;
    return QStringList{a->pluginId, a->packageVersion, a->packageDigest, a->providerId, a->capabilityId, a->contributionId}.join(QLatin1Char('|'));
}

PluginReview PluginReview::decode(const QString &json)
{
    const QJsonDocument doc = parse(json);
    if (!doc.isObject())
        fail(QStringLiteral("The review is not an object"));
    const QJsonObject o = doc.object();
    PluginReview r;
    r.pluginId = text(o, "plugin_id");
    r.packageVersion = text(o, "package_version");
    r.packageDigest = text(o, "package_digest");
    r.publisherDisplayName = text(o, "publisher_display_name");
    r.signingKeyId = text(o, "signing_key_id");
    const QJsonObject decision = object(o, "decision");
    // Without a decision, or without these keys in it, the review reads as rejected and
    // unverified, so an incomplete answer never looks like an approval.
    r.status = text(decision, "status", QStringLiteral("rejected"));
    r.trustClass = text(decision, "trust_class", QStringLiteral("unverified"));
    const QJsonValue reasons = decision.value(QStringLiteral("reasons"));
    if (!reasons.isUndefined()) {
        if (!reasons.isArray())
            fail(QStringLiteral("\"reasons\" is not a list"));
        // The entries are objects, so `texts` cannot read them; only each one's message is kept,
        // in the given order.
        for (const QJsonValue &reason : reasons.toArray()) {
            if (!reason.isObject() || !reason.toObject().value(QStringLiteral("message")).isString())
                fail(QStringLiteral("A reason has no message"));
            r.reasons.append(reason.toObject().value(QStringLiteral("message")).toString());
        }
    }
    r.requestedPermissions = texts(o, "requested_permissions");
    const QJsonObject contribution = object(o, "contribution");
    r.displayName = text(contribution, "display_name");
    r.description = text(contribution, "description");
    r.risk = text(contribution, "risk", QStringLiteral("unknown"));
    r.iconDataUri = optionalText(o, "icon_data_uri");
    return r;
}

// A text of 28 characters stays whole; one of 29 or more becomes 12 + 1 + 12 = 25, so the cut
// always makes it shorter.
QString shortenedIdentifier(const QString &text)
{
    if (text.size() <= 28)
        return text;
    return text.left(12) + QChar(0x2026) + text.right(12);
}

namespace {

// The same id gives the same colour on every run, unlike a seeded hash. For "ab" the sum is 97 +
// 98 = 195, and 195 % 5 = 0 picks the first entry; reordering the palette recolours existing ids.
QColor paletteColour(const QString &id)
{
    static const QRgb palette[] = {0xFF6C63FF, 0xFF00897B, 0xFFEF6C00, 0xFF7B1FA2, 0xFF1565C0};
    uint sum = 0;
    for (const QChar c : id)
        sum += c.unicode();
    return QColor::fromRgba(palette[sum % 5]);
}

} // namespace

QColor capabilityAccent(const QString &id, const QColor &primary)
{
    const QColor base = paletteColour(id);
    // Moves a channel 18% of the way to the primary colour, the 0.5 rounding to the nearest
    // integer: from 108 towards 0 gives 108 - 19.44 + 0.5 = 89.06, so 89.
    const auto mix = [](int a, int b) { return int(a + (b - a) * 0.18 + 0.5); };
    return QColor(mix(base.red(), primary.red()), mix(base.green(), primary.green()), mix(base.blue(), primary.blue()),
                  mix(base.alpha(), primary.alpha()));
}

QColor CapabilityPresentation::accentBase() const { return paletteColour(id); }

CapabilityPresentation pluginCapabilityPresentation(const LocalPlugin &record)
{
    CapabilityPresentation c;
    c.id = record.capabilityIdentity();
    c.label = record.displayName.isEmpty() ? record.capabilityId : record.displayName;
    c.description = record.description;
    c.publisher = record.publisherDisplayName.isEmpty() ? record.pluginId : record.publisherDisplayName;
    c.capabilityKind = QStringLiteral("extensions");
    c.risk = record.risk;
    // Being enabled is not enough: a capability that needs approval is offered as unavailable too.
    c.available = record.enabled() && !record.approvalRequired;
    c.dryRun = true;
    c.approvalRequired = record.approvalRequired;
    c.icon = QStringLiteral("extension");
    // Left unset for an enabled record, so that `capabilityAvailabilityReason` can go on to name
    // the approval as the reason.
    if (!record.enabled())
        c.unavailableReason = record.state;
    c.plugin = record;
    return c;
}

// The query is one substring of the joined fields, not a set of words, so word order counts. The
// kind is searched as well: "extensions" matches every capability made by
// `pluginCapabilityPresentation`.
bool capabilityMatches(const CapabilityPresentation &capability, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    const QString pluginId = capability.plugin ? capability.plugin->pluginId : QString();
    const QString providerId = capability.plugin ? capability.plugin->providerId : QString();
    return QStringList{capability.label, capability.description, capability.capabilityKind, capability.publisher, pluginId, providerId}
        .join(QLatin1Char(' '))
        .toLower()
        .contains(needle);
}

QList<ExtensionPresentation> ExtensionPresentation::group(const QList<LocalPlugin> &records)
{
    QList<ExtensionPresentation> out;
    // Holds positions in `out` rather than pointers, since appending may move the elements.
    QHash<QString, qsizetype> at;
    for (const LocalPlugin &p : records) {
        const QString identity = p.identity();
        auto found = at.constFind(identity);
        if (found == at.cend()) {
            // The size is taken before the append below, which makes it the new group's index.
            // Identities A, B, A give two groups in the order A, B, the first with two
            // capabilities and its first record as the package's.
            found = at.insert(identity, out.size());
            out.append({p, {}});
        }
        out[*found].capabilities.append(pluginCapabilityPresentation(p));
    }
    return out;
}

QString pluginStateLabel(const AppLocalizations &texts, const QString &state)
{
    static const QHash<QString, QString> keys{{QStringLiteral("enabled"), QStringLiteral("enabled")},
                                              {QStringLiteral("installed_disabled"), QStringLiteral("installedDisabled")},
                                              {QStringLiteral("quarantined"), QStringLiteral("stateQuarantined")},
                                              {QStringLiteral("revoked"), QStringLiteral("stateRevoked")},
                                              {QStringLiteral("superseded"), QStringLiteral("stateSuperseded")},
                                              {QStringLiteral("removed"), QStringLiteral("stateRemoved")}};
    const auto key = keys.constFind(state);
    // A state outside the table is shown as it came rather than hidden.
    return key == keys.cend() ? state : texts.select(QStringLiteral("automationWorkspaceLabel"), *key);
}

QString capabilityAvailabilityReason(const AppLocalizations &texts, const CapabilityPresentation &capability)
{
    static const QStringList states{QStringLiteral("installed_disabled"), QStringLiteral("quarantined"), QStringLiteral("revoked"),
                                    QStringLiteral("superseded")};
    const QString reason = capability.unavailableReason.value_or(QString());
    // A known state goes before the approval: a disabled capability that also needs approval reads
    // as disabled, and the approval is named once it is enabled.
    if (states.contains(reason))
        return pluginStateLabel(texts, reason);
    if (capability.approvalRequired)
        return texts.select(QStringLiteral("automationEditorLabel"), QStringLiteral("approvalRequired"));
    if (!reason.isEmpty())
        return reason;
    return texts.select(QStringLiteral("automationEditorLabel"), QStringLiteral("notConnected"));
}

QString capabilityRiskLabel(const AppLocalizations &texts, const QString &risk)
{
    if (risk == QLatin1String("low"))
        return texts.select(QStringLiteral("automationEditorLabel"), QStringLiteral("lowRisk"));
    if (risk == QLatin1String("high"))
        return texts.select(QStringLiteral("automationEditorLabel"), QStringLiteral("highRisk"));
    // Other levels pass through untranslated, among them the "unknown" that decoding puts in for a
    // missing risk.
    return risk;
}

CapabilityPresentation CapabilityPresentation::localized(const AppLocalizations &texts) const
{
    // Works on a copy and leaves the raw risk and reason in it, so the result can be localized
    // again for another language.
    CapabilityPresentation out = *this;
    out.riskLabel = capabilityRiskLabel(texts, risk);
    out.reason = available ? QString() : capabilityAvailabilityReason(texts, *this);
    return out;
}

PluginActionStatus pluginActionStatus(const RuleAction &action, bool available, const std::optional<LocalPlugin> &record)
{
    PluginActionStatus s;
    const auto *a = action.as<RuleAction_InvokeInstalledCapability>();
    if (!a)
        return s;
    s.shown = true;
    s.available = available;
    s.binding = a->pluginId + QLatin1Char('@') + a->packageVersion + QStringLiteral(" • ") + a->providerId;
    if (record)
        s.detail = record->risk + QStringLiteral(" • ") + record->requestedPermissions.join(QStringLiteral(" • "));
    return s;
}
