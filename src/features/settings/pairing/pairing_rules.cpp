/*
 * Picks the address of this computer that a phone can reach and builds the text the phone connects
 * with. findLanAddress lists the addresses of the interfaces, ranks them and takes the first;
 * pairingPayload joins such an address with a port and the engine's invitation. The two invitation
 * readers check the JSON's shape first and fall back on a default or on none. Nothing here keeps
 * state, so calls depend on no order.
 */
#include "pairing_rules.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>
#include <cmath>

namespace {

// The search is case-sensitive and matches anywhere in the name, so the caller lowers the name
// first and the words must be lower case: "docker" finds "docker0".
bool nameHasAny(const QString &lowerName, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *w) { return lowerName.contains(QLatin1String(w)); });
}

// 0 for 192.168/16, 1 for 10/8, 2 for 172.16/12; none for an address that is not private.
std::optional<int> privateRange(quint32 v4)
{
    const int a = int(v4 >> 24), b = int((v4 >> 16) & 0xff);
    if (a == 192 && b == 168)
        return 0;
    if (a == 10)
        return 1;
    if (a == 172 && b >= 16 && b <= 31)
        return 2;
    return std::nullopt;
}

} // namespace

QStringList rankUsableLanAddresses(const QList<LanCandidate> &candidates)
{
    struct Kept {
        bool wireless;
        int range;
        QString name;
        QString address;
    };
    QList<Kept> kept;
    for (const LanCandidate &c : candidates) {
        const QString name = c.interfaceName.toLower();
        if (nameHasAny(name, {"loopback", "vpn", "tun", "tap", "tailscale", "zerotier", "docker", "veth", "virbr", "vmnet",
                              "hyper-v", "vethernet", "virtualbox", "vbox"}))
            continue;
        // Text that does not parse has no IPv4 protocol, so it is dropped here together with IPv6.
        const QHostAddress address(c.address);
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
            continue;
        const auto range = privateRange(address.toIPv4Address());
        if (!range)
            continue;
        kept.append({nameHasAny(name, {"wi-fi", "wifi", "wireless", "wlan", "airport"}), *range, c.interfaceName, c.address});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &x, const Kept &y) {
        if (x.wireless != y.wireless)
            return x.wireless;
        if (x.range != y.range)
            return x.range < y.range;
        if (x.name != y.name)
            return x.name < y.name;
        return x.address < y.address;
    });
    QStringList out;
    for (const Kept &k : kept)
        out.append(k.address);
    return out;
}

QList<LanCandidate> listLanCandidates()
{
    QList<LanCandidate> out;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            out.append({entry.ip().toString(), iface.name()});
    return out;
}

std::optional<QString> findLanAddress()
{
    const QStringList ranked = rankUsableLanAddresses(listLanCandidates());
    if (ranked.isEmpty())
        return std::nullopt;
    return ranked.first();
}

QString pairingPayload(const QString &lanAddress, int mobilePort, const nlohmann::ordered_json &invitation)
{
    nlohmann::ordered_json payload;
    payload["schema_version"] = 1;
    payload["base_uri"] = QStringLiteral("http://%1:%2").arg(lanAddress).arg(mobilePort).toStdString();
    if (invitation.is_object())
        for (const auto &[key, value] : invitation.items())
            payload[key] = value;
    return QString::fromStdString(payload.dump());
}

int invitationLifetimeSeconds(const nlohmann::ordered_json &invitation)
{
    constexpr int kDefault = 180;
    if (!invitation.is_object())
        return kDefault;
    const auto it = invitation.find("expires_in_seconds");
    if (it == invitation.end() || !it->is_number())
        return kDefault;
    const double seconds = it->get<double>();
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    // 90.9 becomes 90; the cap of 31536000 keeps the conversion within int.
    return int(std::min(std::trunc(seconds), 86400.0 * 365));
}

std::optional<QString> invitationIdOf(const nlohmann::ordered_json &invitation)
{
    if (!invitation.is_object())
        return std::nullopt;
    const auto it = invitation.find("invitation_id");
    if (it == invitation.end() || it->is_null())
        return std::nullopt;
    // A string is taken without its quotes; a number such as 42 becomes "42".
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}
