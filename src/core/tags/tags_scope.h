// The open library's tags: the lists, the searches and group contents (one provider per query or
// group), the groups, the sections of the tags page, the recent tags and the expanded groups.
// Library data, a child of the LibraryScope: a switch builds a new one.
#pragma once

#include "core/providers/provider.h"
#include "core/tags/tag_sections.h"

#include <QObject>
#include <memory>

class AppScope;
class RecentTags;
class TagExpansion;
class TagGroupNotifier;
class TagsNotifier;

class TagsScope : public QObject {
    Q_OBJECT

public:
    // The open library's tags.
    static TagsScope &of(const AppScope &scope);
    TagsScope(AppScope &scope, QObject *library);
    ~TagsScope() override;

    AsyncProvider<QList<Tag>> *allTagsProvider() const { return m_allTags; }
    AsyncProvider<QList<Tag>> *tagsProvider() const { return m_tags; }
    TagsNotifier *tagsNotifierProvider() const { return m_tagsNotifier; }
    AsyncProvider<QList<Tag>> *starredTagsProvider() const { return m_starredTags; }
    AsyncProvider<QList<Tag>> *uncategorizedTagsProvider() const { return m_uncategorizedTags; }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagSearchProvider() const { return *m_tagSearch; }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagsInGroupProvider() const { return *m_tagsInGroup; }
    TagGroupNotifier *tagGroupProvider() const { return m_tagGroups; }
    AsyncProvider<TagSections> *sectionedTagsProvider() const { return m_sectionedTags; }
    // How many assets carry the tag of that name, counted by the engine's search on it: the
    // hover card's live count beside the tag's stored one. Kept, and counted again whenever the
    // library's tag list changes, since every assignment change reloads that list.
    ProviderFamily<QString, AsyncProvider<int>> &tagAssetCountProvider() const { return *m_tagAssetCount; }
    // Every list that shows how many assets carry each tag is read again: after any change of
    // which assets carry a tag, or of which of them are out of the trash.
    void tagCountsChanged();
    // Made on first use; they start reading the library's stored state then.
    RecentTags *recentTagsProvider();
    TagExpansion *tagExpansionProvider();
    // The tags the asset menus copied, for their paste; empty at first, gone with the library.
    TagClipboard *tagClipboardProvider() const { return m_tagClipboard; }

private:
    AsyncProvider<QList<Tag>> *m_allTags = nullptr;
    AsyncProvider<QList<Tag>> *m_tags = nullptr;
    TagsNotifier *m_tagsNotifier = nullptr;
    AsyncProvider<QList<Tag>> *m_starredTags = nullptr;
    AsyncProvider<QList<Tag>> *m_uncategorizedTags = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<QList<Tag>>>> m_tagSearch;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<QList<Tag>>>> m_tagsInGroup;
    TagGroupNotifier *m_tagGroups = nullptr;
    AsyncProvider<TagSections> *m_sectionedTags = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<int>>> m_tagAssetCount;
    RecentTags *m_recentTags = nullptr;
    TagExpansion *m_tagExpansion = nullptr;
    TagClipboard *m_tagClipboard = new TagClipboard(this);
};
