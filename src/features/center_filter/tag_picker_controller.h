// The tag picker's controller: the three-way tag selection, the group and search it shows, its
// two remembered view options, the list of sections it draws, tag creation from the search
// text, and the tag uses it commits to the recent tags when it closes.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "engine_types_tags.h"
#include "features/center_filter/logic/picker_selections.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class RecentTags;
class SettingsStore;

struct TagPickEntry {
    QString kind;       // "create", "title", "section" or "empty"
    QString key;        // the section's key
    QString title;
    bool expanded = true;
    QVariantList tags;  // { tagId, name, assetCount, pickState (0, 1 included, 2 excluded) }
    bool operator==(const TagPickEntry &) const = default;
};

class TagPickEntryListModel : public ListModel<TagPickEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag picker")
public:
    explicit TagPickEntryListModel(QObject *parent);
};

struct TagGroupPickRow {
    QString groupId; // empty: all tags
    QString name;
    int count = 0;
    bool selected = false;
    bool operator==(const TagGroupPickRow &) const = default;
};

class TagGroupPickRowListModel : public ListModel<TagGroupPickRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag picker")
public:
    explicit TagGroupPickRowListModel(QObject *parent);
};

// The picker's tag list for a source of tags: what the sections hold, given the search, the
// group, the recent and most-used tags. Pure, so its rules are tested without a view.
QList<TagPickEntry> tagPickEntries(const QList<Tag> &source, const QList<TagGroup> &groups, const QList<Tag> &recent,
                                   const QList<Tag> &mostUsed, const SetSelection &selection,
                                   const QHash<QString, bool> &expansion, const QString &uncategorizedTitle,
                                   const QString &recentTitle, const QString &mostUsedTitle, const QString &groupFallback);

class TagPickerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList initialAny MEMBER m_initialAny NOTIFY initialAnyChanged)
    Q_PROPERTY(QStringList initialAll MEMBER m_initialAll NOTIFY initialAllChanged)
    Q_PROPERTY(QStringList initialExcluded MEMBER m_initialExcluded NOTIFY initialExcludedChanged)
    Q_PROPERTY(bool optionsLoaded READ optionsLoaded NOTIFY optionsLoadedChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(bool gridView READ gridView NOTIFY gridViewChanged)
    Q_PROPERTY(bool allLogic READ allLogic WRITE setAllLogic NOTIFY allLogicChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedGroupId READ selectedGroupId WRITE selectGroup NOTIFY selectedGroupIdChanged)
    Q_PROPERTY(TagPickEntryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(TagGroupPickRowListModel *groups READ groups CONSTANT)

public:
    static const QString kSidebarKey;
    static const QString kGridViewKey;
    static const QString kExpansionKey;

    explicit TagPickerController(QObject *parent = nullptr);
    ~TagPickerController() override;
    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    bool optionsLoaded() const { return m_optionsLoaded; }
    bool sidebarVisible() const { return m_sidebarVisible; }
    bool gridView() const { return m_gridView; }
    bool allLogic() const { return m_selection.logic == SetLogic::all; }
    void setAllLogic(bool all);
    const QString &searchQuery() const { return m_selection.searchQuery; }
    void setSearchQuery(const QString &text);
    const QString &selectedGroupId() const { return m_selection.selectedGroupId; }
    void selectGroup(const QString &groupId);
    TagPickEntryListModel *entries() const { return m_entries; }
    TagGroupPickRowListModel *groups() const { return m_groups; }
    const SetSelection &selection() const { return m_selection; }

    Q_INVOKABLE void toggle(const QString &tagId, bool rightClick);
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void toggleGridView();
    Q_INVOKABLE void toggleSection(const QString &key);
    // Enter in the search field or the create row. A listed tag of that name (compared as the
    // create row compares) is included instead of making a second one; a name of spaces makes
    // nothing; otherwise the tag is made with the name as typed and included.
    Q_INVOKABLE void createTag(const QString &name);

signals:
    void initialAnyChanged();
    void initialAllChanged();
    void initialExcludedChanged();
    void optionsLoadedChanged();
    void sidebarVisibleChanged();
    void gridViewChanged();
    void allLogicChanged();
    void searchQueryChanged();
    void selectedGroupIdChanged();
    void scopeChanged();
    void changed(const QStringList &any, const QStringList &all, const QStringList &excluded);

private:
    QCoro::Task<void> loadOptions();
    QCoro::Task<void> create(QString name);
    void publish(SetSelection next);
    void rebuild();
    QList<Tag> allTags() const;
    void writeOption(const QString &key, bool value);
    std::shared_ptr<SettingsStore> store() const;

    QPointer<AppScope> m_scope;
    QPointer<RecentTags> m_recent;
    QStringList m_initialAny;
    QStringList m_initialAll;
    QStringList m_initialExcluded;
    SetSelection m_selection;
    bool m_seeded = false;
    bool m_optionsLoaded = false;
    bool m_sidebarVisible = false;
    bool m_gridView = true;
    bool m_creating = false;
    QList<Tag> m_source;
    QList<Tag> m_frozenMostUsed;
    QHash<QString, bool> m_expansion;
    TagPickEntryListModel *m_entries;
    TagGroupPickRowListModel *m_groups;
    PropertyNotifier m_notifier;
};
