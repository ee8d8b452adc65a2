// The one floating tag picker of a window: `TagSelectorPopupOverlay::show` opens it at a point
// (any open one goes first), `TagSelectorPopupState` is its state: the source of its body, the
// frozen Recently and Mostly Used lists, the stable search order, the keyboard highlight, the
// stored view flags, the pick and the creation of tags.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "logic/assignment_logic.h"
#include "view_feedback.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppScope;
class DialogHost;
class AsyncProviderBase;

struct TagPopupOptions {
    assignment::TagPopupAlignment alignment = assignment::TagPopupAlignment::left;
    QString assetId;
    std::shared_ptr<assignment::BatchSelectionState> batch;
    bool exclusiveGroup = false;
    std::optional<QString> initialGroupId;
    std::function<bool(const Tag &)> isTagDisabled;
    std::function<bool(const Tag &)> isTagSelected;
    std::function<void(const Tag &)> onTagSelected;
    bool showSnackBar = true;
    // The view that opened the popup: its texts and toasts.
    ViewFeedback feedback;
};

// One row of the popup's body as the list view reads it: the row and its tags as maps with
// their selected, disabled and highlighted marks.
struct TagPopupViewRow {
    assignment::TagPopupRow row;
    QVariantList tags;
    bool operator==(const TagPopupViewRow &) const = default;
};

class TagPopupRows : public ListModel<TagPopupViewRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag popup")
public:
    explicit TagPopupRows(QObject *parent);
};

class TagSelectorPopupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TagSelectorPopupOverlay")
    Q_PROPERTY(TagPopupRows *rows READ rows CONSTANT)
    Q_PROPERTY(qreal popupX READ popupX CONSTANT)
    Q_PROPERTY(qreal popupY READ popupY CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool gridView READ gridView NOTIFY gridViewChanged)
    Q_PROPERTY(bool sidebarFlag READ sidebarFlag NOTIFY sidebarFlagChanged)
    Q_PROPERTY(bool showSidebar READ showSidebar NOTIFY showSidebarChanged)
    Q_PROPERTY(bool exclusive READ exclusive CONSTANT)
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool loadingSettings READ loadingSettings NOTIFY loadingSettingsChanged)
    Q_PROPERTY(QString selectedGroupId READ selectedGroupId NOTIFY selectedGroupIdChanged)
    // "loading", "error" or "data": the body's source.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QVariantList sidebarRows READ sidebarRows NOTIFY sidebarRowsChanged)
    Q_PROPERTY(int highlightIndex READ highlightIndex NOTIFY highlightIndexChanged)

public:
    TagSelectorPopupState(AppScope &scope, TagPopupOptions options, QPointF at, QObject *parent = nullptr);
    ~TagSelectorPopupState() override;

    TagPopupRows *rows() const { return m_rows; }
    qreal popupX() const { return m_at.x(); }
    qreal popupY() const { return m_at.y(); }
    QString searchText() const { return m_search; }
    bool gridView() const { return m_gridView; }
    bool sidebarFlag() const { return m_sidebar; }
    bool showSidebar() const { return m_sidebar && !m_options.exclusiveGroup; }
    bool exclusive() const { return m_options.exclusiveGroup; }
    bool pinned() const { return m_pinned; }
    bool loadingSettings() const { return m_loadingSettings; }
    QString selectedGroupId() const { return m_group.value_or(QString()); }
    QString status() const { return m_status; }
    QString errorText() const { return m_error; }
    QVariantList sidebarRows() const { return m_sidebarRows; }
    int highlightIndex() const { return m_highlight; }
    const QList<Tag> &visibleTags() const { return m_visible; }
    bool isOpen() const { return !m_closed; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleView();
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void selectGroup(const QString &groupId);
    Q_INVOKABLE void moveHighlight(int step);
    // Enter and the search field's submit; `control` keeps the search text.
    Q_INVOKABLE void submit(bool control = false);
    Q_INVOKABLE void pick(const QString &tagId, bool control = false);
    Q_INVOKABLE void create(const QString &text, bool control = false);
    Q_INVOKABLE void setSectionExpanded(const QString &key, bool expanded);
    Q_INVOKABLE void close();

    // Picks and creations still running.
    int busy() const { return m_busy; }

signals:
    void searchTextChanged();
    void gridViewChanged();
    void sidebarFlagChanged();
    void showSidebarChanged();
    void pinnedChanged();
    void loadingSettingsChanged();
    void selectedGroupIdChanged();
    void statusChanged();
    void errorTextChanged();
    void sidebarRowsChanged();
    void highlightIndexChanged();
    void closeRequested();

private:
    void follow(AsyncProviderBase *provider);
    void rebuild();
    void snapshot();
    std::optional<Tag> findTag(const QString &id) const;
    assignment::PickTarget target() const;
    bool selected(const Tag &tag) const;
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> loadAsset();
    QCoro::Task<void> doPick(Tag tag, bool control);
    QCoro::Task<void> doCreate(QString text, bool control);
    void saveFlag(const char *key, bool value, const char *failure);
    void report(const QString &operation, const std::exception &error);

    AppScope &m_scope;
    TagPopupOptions m_options;
    QPointF m_at;
    TagPopupRows *m_rows;
    QString m_search;
    bool m_gridView = true;
    bool m_sidebar = false;
    bool m_pinned = false;
    bool m_loadingSettings = true;
    bool m_closed = false;
    bool m_creating = false;
    int m_busy = 0;
    std::optional<QString> m_group;
    int m_highlight = 0;
    QString m_status = QStringLiteral("loading");
    QString m_error;
    QVariantList m_sidebarRows;
    QList<Tag> m_visible;
    std::optional<QList<Tag>> m_recentSnapshot;
    std::optional<QList<Tag>> m_mostlySnapshot;
    std::optional<Asset> m_asset;
    assignment::StableSearchOrder m_order;
    std::shared_ptr<void> m_sourceHold;
    QPointer<AsyncProviderBase> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
    PropertyNotifier m_notifier;
};

namespace TagSelectorPopupOverlay {
// Opens the popup of `dialogs`' window at `anchor` (window coordinates) in a window of
// `window` size; an open one is closed first. Returns the popup's state (null without dialogs).
TagSelectorPopupState *show(DialogHost *dialogs, AppScope &scope, QPointF anchor, QSizeF window, TagPopupOptions options);
// Closes the open popup of that window, if any.
void hide(DialogHost *dialogs);
TagSelectorPopupState *current(DialogHost *dialogs);
} // namespace TagSelectorPopupOverlay
