// The saved captures of a web link (screenshots and page archives kept as its child assets):
// read from the engine's children list, labelled, ordered and chosen. Pure.
#pragma once

#include "url_asset_data.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

struct UrlCapture {
    QString id;
    QString fileUrl;
    QString role;
    QString mimeType;
    std::optional<QString> title;
    std::optional<QString> importedAt;
    bool isPrimary = false;
    qint64 sortOrder = 0;

    // The English label, the key of its localised text ("urlViewerLabel"), the Material icon and
    // the rank in the order (0 first).
    QString label() const;
    QString labelKey() const;
    bool isImage() const { return mimeType.toLower().startsWith(u"image/"); }
    QString icon() const;
    int priority() const;

    friend bool operator==(const UrlCapture &, const UrlCapture &) = default;
};

// The English label of an archive by its MIME type, or none.
std::optional<QString> archiveLabelForMimeType(const QString &mimeType);
bool isUrlArchiveRole(const QString &role);
// true, 1, and the texts "true" and "1" in any case.
bool parseBoolish(const QJsonValue &value);
// Primary first, then priority, then sort order, then label.
bool captureOrderLess(const UrlCapture &a, const UrlCapture &b);

// A reply that is not a list.
struct InvalidCaptureList : std::runtime_error {
    InvalidCaptureList() : std::runtime_error("Invalid capture list") {}
};
// The captures of the children list, sorted; elements that are no capture, or whose file has no
// address (`fileUrl` gives none), are skipped.
QList<UrlCapture> parseUrlCaptures(const QJsonValue &list, const AssetFileUrlFor &fileUrl);
// The capture with `chosenId`, else the first; none for no capture.
std::optional<UrlCapture> selectUrlCapture(const QList<UrlCapture> &captures, const std::optional<QString> &chosenId);
