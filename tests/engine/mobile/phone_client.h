// A phone of our own, written from what the pairing protocol asks of one: it reads the
// connection code the desktop shows, checks that the server speaks the protocol, pairs with
// the invitation and then browses with the token it was given.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace phone {

struct Reply {
    int status = 0; // 0: no answer
    nlohmann::json body;
};

class PhoneClient {
public:
    explicit PhoneClient(std::string deviceName) : m_name(std::move(deviceName)) {}

    // False for a code a phone cannot use: not JSON, another schema, no base address, no
    // invitation or secret.
    bool readConnectionCode(const std::string &code)
    {
        const auto j = nlohmann::json::parse(code, nullptr, false);
        if (!j.is_object() || j.value("schema_version", 0) != 1 || !j.contains("base_uri") || !j["base_uri"].is_string())
            return false;
        if (!j.contains("invitation_id") || !j["invitation_id"].is_string() || !j.contains("pairing_secret") ||
            !j["pairing_secret"].is_string())
            return false;
        const std::string base = j["base_uri"].get<std::string>();
        constexpr std::string_view scheme = "http://";
        const auto colon = base.rfind(':');
        if (base.compare(0, scheme.size(), scheme) != 0 || colon == std::string::npos || colon < scheme.size())
            return false;
        m_host = base.substr(scheme.size(), colon - scheme.size());
        m_port = std::stoi(base.substr(colon + 1));
        m_invitation = j["invitation_id"].get<std::string>();
        m_secret = j["pairing_secret"].get<std::string>();
        return true;
    }

    // Where to connect instead of the code's address (a test machine's phone is this machine).
    void connectThrough(std::string host) { m_host = std::move(host); }
    void setPort(int port) { m_port = port; }
    // Pairs again with a secret of the phone's own choosing (a guess).
    void setSecret(std::string secret) { m_secret = std::move(secret); }
    void setToken(std::string token) { m_token = std::move(token); }

    bool compatible()
    {
        const Reply r = send("GET", "/api/mobile/compatibility", {}, false);
        return r.body.is_object() && r.body.contains("pairing_v2") && r.body["pairing_v2"].is_object() &&
               r.body["pairing_v2"].value("runtime_supported", false) == true;
    }

    // 200 when paired; the device id and token are then kept.
    int pair()
    {
        const Reply r = send("POST", "/api/mobile/pairing",
                             nlohmann::json{{"invitation_id", m_invitation}, {"pairing_secret", m_secret}, {"device_name", m_name}}.dump(), false);
        if (r.status == 200) {
            m_deviceId = r.body.value("device_id", "");
            m_token = r.body.value("device_token", "");
        }
        return r.status;
    }

    Reply assets(int offset = 0, int limit = 100)
    {
        return send("GET", "/api/mobile/assets?offset=" + std::to_string(offset) + "&limit=" + std::to_string(limit), {}, true);
    }
    std::vector<std::string> assetIds()
    {
        std::vector<std::string> ids;
        const Reply r = assets(0, 200);
        if (r.status == 200)
            for (const auto &a : r.body["assets"])
                ids.push_back(a["id"].get<std::string>());
        return ids;
    }
    int preview(const std::string &assetId) { return send("GET", "/api/mobile/assets/" + assetId + "/preview", {}, true).status; }

    const std::string &deviceId() const { return m_deviceId; }
    const std::string &token() const { return m_token; }
    int port() const { return m_port; }

private:
    Reply send(const std::string &method, const std::string &path, const std::string &body, bool authorised)
    {
        httplib::Client c(m_host, m_port);
        c.set_connection_timeout(3);
        c.set_read_timeout(10);
        httplib::Headers headers;
        if (authorised)
            headers.emplace("Authorization", "Bearer " + m_token);
        httplib::Result res = method == "POST" ? c.Post(path, headers, body, "application/json") : c.Get(path, headers);
        Reply r;
        if (!res)
            return r;
        r.status = res->status;
        r.body = nlohmann::json::parse(res->body, nullptr, false);
        return r;
    }

    std::string m_name;
    std::string m_host;
    int m_port = 0;
    std::string m_invitation, m_secret;
    std::string m_deviceId, m_token;
};

} // namespace phone
