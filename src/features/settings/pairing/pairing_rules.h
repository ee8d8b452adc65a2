// The pure rules of pairing: which address of this computer a phone on the same network
// reaches, and what the connection code a phone reads holds.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

struct LanCandidate {
    QString address;
    QString interfaceName;
};

// The private IPv4 addresses a phone may reach, best first: wireless interfaces first, then
// 192.168/16, 10/8, 172.16/12, then by interface name and address. Virtual, tunnel and VPN
// interfaces, loopback and link-local addresses are left out.
QStringList rankUsableLanAddresses(const QList<LanCandidate> &candidates);
// Every address of every interface of this computer.
QList<LanCandidate> listLanCandidates();
// The best of them; none when there is no usable one.
std::optional<QString> findLanAddress();

// The compact JSON the QR code shows and "Copy connection code" copies: "schema_version" 1 and
// "base_uri" first, then every field of the invitation in its order (one of the same name
// replaces the value and keeps the earlier place).
QString pairingPayload(const QString &lanAddress, int mobilePort, const nlohmann::ordered_json &invitation);
// The invitation's lifetime in whole seconds: the integer part of "expires_in_seconds", 180 when
// it is absent or not a number.
int invitationLifetimeSeconds(const nlohmann::ordered_json &invitation);
// "invitation_id" by its text form; none when absent or null.
std::optional<QString> invitationIdOf(const nlohmann::ordered_json &invitation);
