// Local plug-in packages for tests: a signing key made for the test program, trusted by the data
// folder the engine was given, and package files of a manifest, signed by it or not.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sodium.h>

namespace quonta_test {

class SignedPlugins {
public:
    // Trusts the new key in `appData` ("plugins/trusted_keys.json", as a user edits it).
    explicit SignedPlugins(const QString &appData)
    {
        if (sodium_init() < 0 || crypto_sign_keypair(m_pk, m_sk) != 0)
            return;
        const QString plugins = QDir(appData).filePath(QStringLiteral("plugins"));
        QDir().mkpath(plugins);
        QFile keys(plugins + QStringLiteral("/trusted_keys.json"));
        if (!keys.open(QIODevice::WriteOnly))
            return;
        const QString key = QString::fromLatin1(QByteArray(reinterpret_cast<char *>(m_pk), sizeof m_pk).toBase64());
        keys.write(QJsonDocument(QJsonObject{{"keys", QJsonArray{QJsonObject{{"id", "dev"}, {"public_key", key}}}}}).toJson());
        m_ready = true;
    }
    bool ready() const { return m_ready; }

    // A manifest of one tag proposal ("sky" for titles that name it) asking to read and write.
    static QJsonObject skyManifest(const QString &version = QStringLiteral("1.2.0"))
    {
        const QJsonObject component{{"kind", "tag_proposal"}, {"tag", "sky"}, {"explanation", "The title says so"},
                                    {"tests", QJsonArray{QJsonObject{{"field", "title"}, {"op", "contains"}, {"value", "sky"}}}}};
        return QJsonObject{{"plugin_id", "org.example.sky"}, {"version", version},
                           {"publisher", QJsonObject{{"display_name", "Example Studio"}}}, {"provider", QJsonObject{{"id", "tagger"}}},
                           {"permissions", QJsonArray{"assets.readMetadata", "assets.writeMetadata"}},
                           {"contributions", QJsonArray{QJsonObject{{"capability_id", "tag.sky"}, {"contribution_id", "sky"},
                                                                    {"display_name", "Sky tagger"},
                                                                    {"description", "Proposes the tag sky for pictures whose title names the sky."},
                                                                    {"risk", "low"}, {"component", component}}}}};
    }

    // Writes the package of `manifest` to `path`, signed unless `sign` is false; answers `path`.
    QString write(const QString &path, const QJsonObject &manifest, bool sign = true) const
    {
        const QByteArray payload = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
        QJsonObject outer{{"format", 1}, {"payload", QString::fromLatin1(payload.toBase64())}};
        if (sign) {
            unsigned char sig[crypto_sign_BYTES];
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(payload.constData()), size_t(payload.size()), m_sk);
            outer.insert("signing_key_id", "dev");
            outer.insert("signature", QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64()));
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(outer).toJson(QJsonDocument::Compact));
        return path;
    }

private:
    unsigned char m_pk[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char m_sk[crypto_sign_SECRETKEYBYTES] = {};
    bool m_ready = false;
};

} // namespace quonta_test
