// The state of the open library: every domain that holds the library's data (folders, filter
// lists, tags, assets, pictures, the center panel's controls) is a member of this scope, and a
// library switch destroys it and builds a new one, so nothing of the previous library can survive
// a switch by being left off a list. Each domain reaches the current one through its
// `of(scope)` (`TagsScope::of(scope)`).
#pragma once

#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppScope;
class AssetsScope;
class CenterControl;
class FilterListsScope;
class FoldersScope;
class PicturesScope;
class SettingsStore;
class TagsScope;

class LibraryScope : public QObject {
    Q_OBJECT

public:
    // What the library's domains read beyond the engine's calls.
    struct Stores {
        // The library's settings (the center panel's sort, layout and zoom); the engine's when
        // not given.
        std::shared_ptr<SettingsStore> settings;
    };
    // The library's domains, in the order they are built.
    struct Domains {
        FoldersScope *folders = nullptr;
        FilterListsScope *filterLists = nullptr;
        TagsScope *tags = nullptr;
        AssetsScope *assets = nullptr;
        PicturesScope *pictures = nullptr;
    };

    // AppScope makes one on every switch and installs it as current before `build` runs, so the
    // domains that reach the scope while they are made find this one; a test may do the same.
    LibraryScope(AppScope &scope, Stores stores);
    ~LibraryScope() override;
    void build();

    // Read by each library domain's `of`.
    const Domains &domains() const { return m_domains; }
    // The center panel's controls for this library: made on the first read (it reads the
    // settings at once), kept while the library is open and dropped with it.
    CenterControl *centerControl();
    // The library's settings store, for features that keep settings of their own (the pinned
    // filter kinds, the pickers' options).
    const std::shared_ptr<SettingsStore> &settings() const { return m_stores.settings; }

    // Every family of the library's domains, found among its children as the providers are.
    QList<ProviderFamilyBase *> families() const;

    // Called when the scope stops being current: forgets the folder passwords at once; the
    // object itself goes on the next event-loop turn.
    void retire();

private:
    AppScope &m_scope;
    Stores m_stores;
    Domains m_domains;
    QPointer<CenterControl> m_centerControl;
};
