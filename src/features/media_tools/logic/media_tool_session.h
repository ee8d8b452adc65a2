// The window's one media tool session (the asset a tool works on, the tool, its section) and the
// library's pinned tools.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/property_notifier.h"
#include "features/media_tools/model/media_tool_catalog.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class AppScope;
class SettingsStore;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct MediaToolSession {
    QString assetId;
    MediaToolDescriptor tool;
    std::optional<QString> selectedSectionId;
    MediaToolSession copyWith(std::optional<QString> sectionId) const
    {
        MediaToolSession next = *this;
        next.selectedSectionId = std::move(sectionId);
        return next;
    }
};

// None at first. A session lasts while the history's current entry is the detail view of its
// asset; any other entry (another asset, the grid, a page, the graph) ends it.
class MediaToolSessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(QString toolId READ toolId NOTIFY toolIdChanged)
    Q_PROPERTY(QString selectedSectionId READ selectedSectionId NOTIFY selectedSectionIdChanged)

public:
    // The window's controller, a child of its scope made on first use.
    static MediaToolSessionController &of(AppScope &scope);
    explicit MediaToolSessionController(AppScope &scope);

    const std::optional<MediaToolSession> &session() const { return m_session; }
    bool active() const { return m_session.has_value(); }
    QString assetId() const { return m_session ? m_session->assetId : QString(); }
    QString toolId() const { return m_session ? m_session->tool.id : QString(); }
    QString selectedSectionId() const { return m_session ? m_session->selectedSectionId.value_or(QString()) : QString(); }

    // Replaces any session; the tool's first section is selected (none without sections).
    void activate(const QString &assetId, const MediaToolDescriptor &tool);
    // Only one of the active tool's sections; anything else changes nothing.
    Q_INVOKABLE void selectSection(const QString &sectionId);
    Q_INVOKABLE void close();

signals:
    void activeChanged();
    void assetIdChanged();
    void toolIdChanged();
    void selectedSectionIdChanged();

private:
    void followHistory();
    void set(std::optional<MediaToolSession> next);

    AppScope &m_scope;
    std::optional<MediaToolSession> m_session;
    PropertyNotifier m_notifier;
};

// The pinned tool ids of the open library (setting "desktop.media_view.pinned_tools", a JSON
// list of texts; ["core.regions"] by default). A child of the library's scope, so a switch
// drops it; a write asked for in one library is never made in the next.
class PinnedMediaToolIdsNotifier : public AsyncProvider<QStringList> {
public:
    static const QString kSettingKey;
    static QStringList defaultIds();
    // The stored text read as the list: the default for absent, empty, broken or non-list text;
    // non-text elements dropped; a stored empty list stays empty.
    static QStringList fromStorage(const std::optional<QString> &text);

    static PinnedMediaToolIdsNotifier &of(AppScope &scope);
    PinnedMediaToolIdsNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *library);

    // The loaded list, or the default while none is loaded or the load failed.
    QStringList currentIds() const;
    // Appends a missing id and stores the list; the published list follows the stored one.
    QCoro::Task<void> pin(QString toolId);
    // Removes the first occurrence and stores the list, also when the id was not there.
    QCoro::Task<void> unpin(QString toolId);

private:
    QCoro::Task<void> persist(QStringList ids);

    AppScope &m_scope;
    std::shared_ptr<SettingsStore> m_store;
    quint64 m_epoch; // the library this list belongs to
};
