// The media tools of the detail view: what each is, which asset kinds it works on, and the fixed
// catalogue of the built-in ones (English texts only). Of them only the regions tool does work;
// the others are exposed only with beta features on.
#pragma once

#include "core/commands/quonta_command.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

enum class MediaAssetKind { image, video, audio, document, web, other };
enum class MediaToolCategory { edit, annotate, analyze, create };
enum class MediaToolGroup { transformEdit, selectionDerivation };

struct MediaToolSectionDescriptor {
    QString id;
    QString label;
    std::optional<QString> hint;
    bool operator==(const MediaToolSectionDescriptor &) const = default;
};

struct MediaToolHudActionDescriptor {
    QuontaCommandId commandId;
    QString label;
    QString icon;
    bool enabled = false;
    QString disabledReason;
    bool operator==(const MediaToolHudActionDescriptor &) const = default;
};

struct MediaToolDescriptor {
    QString id;
    QuontaCommandDescriptor command;
    QString icon;
    MediaToolCategory category = MediaToolCategory::edit;
    std::optional<MediaToolGroup> group;
    QSet<MediaAssetKind> supportedKinds;
    QString publisher;
    QString origin;
    QString description;
    QList<MediaToolSectionDescriptor> sections;
    QList<MediaToolHudActionDescriptor> hudActions;

    bool supports(MediaAssetKind kind) const { return supportedKinds.contains(kind); }
};

namespace MediaToolIds {
inline constexpr auto regions = "core.regions";
}

namespace MediaToolCatalog {
// Every built-in tool, in catalogue order.
const QList<MediaToolDescriptor> &all();
// The one tool of that id, whatever the beta setting.
std::optional<MediaToolDescriptor> byId(const QString &id);
// With beta features on all eight, otherwise the regions tool alone.
QList<MediaToolDescriptor> exposedCoreTools(bool betaFeaturesEnabled);
QList<MediaToolDescriptor> forAsset(bool betaFeaturesEnabled, MediaAssetKind kind);
} // namespace MediaToolCatalog

MediaAssetKind mediaAssetKindFromMimeType(const std::optional<QString> &mimeType);
