// The state of the open library: every provider that holds the library's data lives here, and a
// library switch destroys this scope and builds a new one, so nothing of the previous library can
// survive a switch by being left off a list. AppScope's accessors reach the current one.
#pragma once

#include "core/folders/folder_with_count.h"
#include "core/providers/provider.h"
#include "core/tags/tag_sections.h"

#include <QObject>
#include <QSet>
#include <memory>

class AppScope;
class FolderUnlockState;
class RecentTags;
class TagExpansion;
class TagGroupNotifier;
class TagsNotifier;

class LibraryScope : public QObject {
    Q_OBJECT

public:
    // Made by AppScope only: it installs the scope as current before `build` runs, so providers
    // that reach the scope while they are made find this one.
    explicit LibraryScope(AppScope &scope);
    ~LibraryScope() override;
    void build();

    // ---- folders
    FolderUnlockState *folderUnlockStateProvider() const { return m_unlockState; }
    AsyncProvider<QList<FolderWithCount>> *foldersWithCountsProvider() const { return m_foldersWithCounts; }
    AsyncProvider<QList<Folder>> *foldersProvider() const { return m_folders; }

    // ---- sidebar filter lists
    AsyncProvider<QList<FilterWithCount>> *mainFiltersProvider() const { return m_mainFilters; }
    AsyncProvider<QList<FilterWithCount>> *tagFiltersProvider() const { return m_tagFilters; }

    // ---- tags
    AsyncProvider<QList<Tag>> *allTagsProvider() const { return m_allTags; }
    AsyncProvider<QList<Tag>> *tagsProvider() const { return m_tags; }
    TagsNotifier *tagsNotifierProvider() const { return m_tagsNotifier; }
    AsyncProvider<QList<Tag>> *starredTagsProvider() const { return m_starredTags; }
    AsyncProvider<QList<Tag>> *uncategorizedTagsProvider() const { return m_uncategorizedTags; }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagSearchProvider() { return *m_tagSearch; }
    ProviderFamily<QString, AsyncProvider<QList<Tag>>> &tagsInGroupProvider() { return *m_tagsInGroup; }
    TagGroupNotifier *tagGroupProvider() const { return m_tagGroups; }
    AsyncProvider<TagSections> *sectionedTagsProvider() const { return m_sectionedTags; }
    // Created on first use; they start reading the library's stored state then.
    RecentTags *recentTagsProvider();
    TagExpansion *tagExpansionProvider();

    // ---- assets
    AsyncProvider<QSet<QString>> *missingAssetsProvider() const { return m_missingAssets; }
    ProviderFamily<QString, AsyncProvider<std::optional<Asset>>> &assetByIdProvider() { return *m_assetById; }

    // Every family this scope owns (the providers are its QObject children).
    QList<ProviderFamilyBase *> families() const;

    // Called when the scope stops being current: forgets the folder passwords at once; the
    // object itself goes on the next event-loop turn.
    void retire();

private:
    AppScope &m_scope;
    FolderUnlockState *m_unlockState = nullptr;
    AsyncProvider<QList<FolderWithCount>> *m_foldersWithCounts = nullptr;
    AsyncProvider<QList<Folder>> *m_folders = nullptr;
    AsyncProvider<QList<FilterWithCount>> *m_mainFilters = nullptr;
    AsyncProvider<QList<FilterWithCount>> *m_tagFilters = nullptr;
    AsyncProvider<QList<Tag>> *m_allTags = nullptr;
    AsyncProvider<QList<Tag>> *m_tags = nullptr;
    TagsNotifier *m_tagsNotifier = nullptr;
    AsyncProvider<QList<Tag>> *m_starredTags = nullptr;
    AsyncProvider<QList<Tag>> *m_uncategorizedTags = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<QList<Tag>>>> m_tagSearch;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<QList<Tag>>>> m_tagsInGroup;
    TagGroupNotifier *m_tagGroups = nullptr;
    AsyncProvider<TagSections> *m_sectionedTags = nullptr;
    RecentTags *m_recentTags = nullptr;
    TagExpansion *m_tagExpansion = nullptr;
    AsyncProvider<QSet<QString>> *m_missingAssets = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<std::optional<Asset>>>> m_assetById;
};
