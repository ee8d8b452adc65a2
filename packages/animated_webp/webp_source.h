// Where an animated WebP's bytes come from: a file, an http(s) address or a resource built into
// the program. Immutable values; equal sources share one decoding in the cache.
#pragma once

#include <QString>
#include <QUrl>
#include <variant>

struct FileSource {
    QString path;
    bool operator==(const FileSource &) const = default;
};
struct NetworkSource {
    QString url;
    bool operator==(const NetworkSource &) const = default;
};
struct AssetSource {
    QString path; // a Qt resource path without ":/" (or any text the resource system accepts)
    bool operator==(const AssetSource &) const = default;
};

class WebpSource {
public:
    WebpSource() = default;
    WebpSource(FileSource s) : m_value(std::move(s)) {}
    WebpSource(NetworkSource s) : m_value(std::move(s)) {}
    WebpSource(AssetSource s) : m_value(std::move(s)) {}

    // http/https: the address as it is; file: the local path; "asset": the path without its
    // leading "/"; anything else: the URI's whole text as a resource path.
    static WebpSource fromUri(const QUrl &uri);

    bool isFile() const { return std::holds_alternative<FileSource>(m_value); }
    bool isNetwork() const { return std::holds_alternative<NetworkSource>(m_value); }
    bool isAsset() const { return std::holds_alternative<AssetSource>(m_value); }
    // The path or the address.
    const QString &value() const;

    // The cache key: "v2:animation:file:<path>", ":network:<url>" or ":asset:<path>".
    QString cacheKey() const;
    // "FileSource(path: …)", "NetworkSource(url: …)", "AssetSource(path: …)". An address's query
    // values are masked: a loopback file address carries the library's session.
    QString toString() const;

    bool operator==(const WebpSource &) const = default;

private:
    std::variant<FileSource, NetworkSource, AssetSource> m_value;
};
size_t qHash(const WebpSource &source, size_t seed = 0);

// The address with every query value replaced by "***", for messages and logs.
QString maskedUrlText(const QUrl &url);
