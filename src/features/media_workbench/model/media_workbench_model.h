// The media workbench's data: the fixed panel registry and which panels a MIME type offers,
// the layout state (active panel, vertical mode, each resized or re-docked panel's height and
// extent), the height a panel takes, and the layout as the one JSON text the app-wide
// preferences keep.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

enum class MediaWorkbenchVerticalMode { collapsed, compact, expanded, maximized };
enum class MediaWorkbenchHorizontalExtent { mediaOnly, fullWidth };
enum class MediaWorkbenchPanelKind { timeline, references, tags };
enum class WorkbenchPayloadKind { asset, tag, spatialSelection, temporalSelection, temporalEvent, temporalLandmark };

struct MediaWorkbenchPanelDescriptor {
    QString id;
    MediaWorkbenchPanelKind kind = MediaWorkbenchPanelKind::references;
    // Offered for MIME types starting with one of these (case-sensitive); empty: every type.
    QStringList mimeTypePrefixes;
    QList<WorkbenchPayloadKind> acceptedPayloads;
    double minHeight = 0;
    double compactHeight = 0;
    double defaultHeight = 0;
    QList<MediaWorkbenchHorizontalExtent> supportedExtents;

    bool supportsMimeType(const QString &mimeType) const;
    bool supportsExtent(MediaWorkbenchHorizontalExtent extent) const { return supportedExtents.contains(extent); }
};

// Timeline, references, tags, in this order.
const QList<MediaWorkbenchPanelDescriptor> &mediaWorkbenchPanelRegistry();
// The registry entries the MIME type offers, in registry order; never empty (references and
// tags take every type, the empty one too).
QList<MediaWorkbenchPanelDescriptor> availableWorkbenchPanels(const QString &mimeType);
// The panel of that id among `panels` (not empty), else the first: a stored choice the asset
// does not offer shows the first offered panel without changing the choice.
const MediaWorkbenchPanelDescriptor &activeMediaWorkbenchPanel(const QList<MediaWorkbenchPanelDescriptor> &panels,
                                                               const QString &activePanelId);

struct WorkbenchPanelPreference {
    double height = 0;
    MediaWorkbenchHorizontalExtent extent = MediaWorkbenchHorizontalExtent::mediaOnly;
    bool operator==(const WorkbenchPanelPreference &) const = default;
};

struct MediaWorkbenchState {
    QString activePanelId = QStringLiteral("timeline");
    MediaWorkbenchVerticalMode verticalMode = MediaWorkbenchVerticalMode::collapsed;
    // Where leaving collapsed returns to; never collapsed itself.
    MediaWorkbenchVerticalMode lastOpenMode = MediaWorkbenchVerticalMode::expanded;
    // Only panels the user resized or re-docked; ids the registry lacks are carried along.
    QMap<QString, WorkbenchPanelPreference> panelPreferences;

    bool operator==(const MediaWorkbenchState &) const = default;

    // The stored preference, or the descriptor's default height docked below the media.
    WorkbenchPanelPreference preference(const MediaWorkbenchPanelDescriptor &panel) const;
    MediaWorkbenchHorizontalExtent resolvedExtent(const MediaWorkbenchPanelDescriptor &panel) const;
    // The workbench's height for the panel within `maxHeight`: 40 collapsed (the handle and
    // header), the panel's heights clamped between its floor and what is available otherwise.
    double resolvedHeight(const MediaWorkbenchPanelDescriptor &panel, double maxHeight) const;
};

QString mediaWorkbenchVerticalModeName(MediaWorkbenchVerticalMode mode);

// The layout as stored: {"activePanel", "mode", "lastOpenMode", "panels": {id: {"height", "extent"}}}.
QString encodeMediaWorkbenchLayout(const MediaWorkbenchState &state);
// Whatever is stored gives a state: no text, text that is not JSON or not an object, the
// default; a broken panel entry is skipped, heights are clamped to [40, 4096], only the first
// 32 panel members (in stored order) are read.
MediaWorkbenchState decodeMediaWorkbenchLayout(const std::optional<QString> &text);
