// The media rail's tools mode: the tools that fit the shown asset by category, started, pinned
// or unpinned from their cards, and the started tool's workspace with its sections; and the
// rail's switch between its context and tools modes, which asks about an unsaved region first.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "widgets/asset_view_state.h"
#include "features/media_tools/model/media_tool_catalog.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppScope;
class DialogHost;
class RegionEditorController;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

struct MediaToolCard {
    QString toolId;
    QString title;
    QString icon;
    bool pinned = false;
    bool operator==(const MediaToolCard &) const = default;
};

class MediaToolCards : public ListModel<MediaToolCard> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the media tools rail")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit MediaToolCards(QObject *parent = nullptr);
};

namespace toolsrail {
// The tools of `category` (none: all) among `tools`, in their order.
QList<MediaToolDescriptor> ofCategory(const QList<MediaToolDescriptor> &tools, std::optional<MediaToolCategory> category);
QString kindName(MediaAssetKind kind);
// The pixel size of an asset whose record the library holds now, when both sides are known.
std::optional<QSizeF> cachedPixelSize(AppScope &scope, const QString &assetId);
// What decides which tools show: the library's pinned ids and its beta switch, read now; each
// change of either calls `changed` on `receiver` (the connections are returned).
QList<QMetaObject::Connection> followToolSettings(AppScope &scope, QObject *receiver, std::function<void()> changed);
struct ToolSettings {
    bool betaFeaturesEnabled = false;
    QStringList pinnedIds;
};
ToolSettings currentToolSettings(AppScope &scope);
// A tool's icon as the views name it: the catalogue's name without its family.
QString toolIconName(const MediaToolDescriptor &tool);
// While the regions tool runs: its image's editor and the image's size, for the unsaved-region
// question a change of tool asks first; no editor otherwise.
struct RunningRegionDraft {
    QPointer<RegionEditorController> editor;
    std::optional<QSizeF> size;
};
RunningRegionDraft runningRegionDraft(AppScope &scope);
} // namespace toolsrail

class MediaToolsRailState : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    // -1: all; else a MediaToolCategory (edit, annotate, analyze, create).
    Q_PROPERTY(int category READ category NOTIFY categoryChanged)
    Q_PROPERTY(MediaToolCards *cards READ cards CONSTANT)
    // "No <kind> tools in this category yet."
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    // A tool runs on the asset: its workspace shows.
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString toolTitle READ toolTitle NOTIFY toolTitleChanged)
    Q_PROPERTY(QString toolIcon READ toolIcon NOTIFY toolIconChanged)
    Q_PROPERTY(QString toolDescription READ toolDescription NOTIFY toolDescriptionChanged)
    Q_PROPERTY(QStringList sectionIds READ sectionIds NOTIFY sectionIdsChanged)
    Q_PROPERTY(QStringList sectionLabels READ sectionLabels NOTIFY sectionLabelsChanged)
    Q_PROPERTY(QString selectedSectionId READ selectedSectionId NOTIFY selectedSectionIdChanged)
    Q_PROPERTY(QString sectionHint READ sectionHint NOTIFY sectionHintChanged)

public:
    explicit MediaToolsRailState(QObject *parent = nullptr);
    ~MediaToolsRailState() override;

    int category() const { return m_category ? int(*m_category) : -1; }
    MediaToolCards *cards() const { return m_cards; }
    QString emptyText() const;
    bool working() const { return m_session.has_value(); }
    QString toolTitle() const { return m_session ? m_session->command.title : QString(); }
    QString toolIcon() const;
    QString toolDescription() const { return m_session ? m_session->description : QString(); }
    QStringList sectionIds() const;
    QStringList sectionLabels() const;
    QString selectedSectionId() const { return m_sectionId; }
    QString sectionHint() const;

    Q_INVOKABLE void selectCategory(int category);
    Q_INVOKABLE void start(const QString &toolId);
    Q_INVOKABLE void togglePin(const QString &toolId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void selectSection(const QString &sectionId);
    // The rail's mode switch (0 context, 1 tools): after the unsaved-region question while the
    // regions tool runs (its session ends on the answer), context ends the session; then
    // `modeChosen` tells the rail.
    Q_INVOKABLE void chooseMode(int current, int next);

signals:
    void categoryChanged();
    void emptyTextChanged();
    void workingChanged();
    void toolTitleChanged();
    void toolIconChanged();
    void toolDescriptionChanged();
    void sectionIdsChanged();
    void sectionLabelsChanged();
    void selectedSectionIdChanged();
    void sectionHintChanged();
    void modeChosen(int mode);

private:
    void follow() override;
    // Another asset starts at All.
    void assetChanged() override;
    void rebuild();

    std::optional<MediaToolCategory> m_category;
    MediaAssetKind m_kind = MediaAssetKind::other;
    MediaToolCards *m_cards;
    std::optional<MediaToolDescriptor> m_session;
    QString m_sectionId;
    PropertyNotifier m_notifier;
};
