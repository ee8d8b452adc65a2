// The state of the open library: every domain part that holds the library's data (folders, filter
// lists, tags, assets) is a child of this scope, and a library switch destroys it and builds a new
// one, so nothing of the previous library can survive a switch by being left off a list. Each
// domain reaches the current one through its `of(scope)` (`TagsScope::of(scope)`).
#pragma once

#include "core/providers/provider.h"

#include <QObject>

class AppScope;

class LibraryScope : public QObject {
    Q_OBJECT

public:
    // Made by AppScope only: it installs the scope as current before `build` runs, so providers
    // that reach the scope while they are made find this one.
    explicit LibraryScope(AppScope &scope);
    ~LibraryScope() override;
    void build();

    // Every family of the library's domain parts, found among its children as the providers are.
    QList<ProviderFamilyBase *> families() const;

    // Called when the scope stops being current: forgets the folder passwords at once; the
    // object itself goes on the next event-loop turn.
    void retire();

private:
    AppScope &m_scope;
};
