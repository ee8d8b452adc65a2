// The repository of the open library, one per library: made once the engine runs, a library is
// open and the loopback API has an address; made anew (the old one closed) when any of those
// changes; gone with the library's scope, so a repository never outlives its library. Views
// compare the repository they hold with the current one by identity.
#pragma once

#include "features/asset_relationships/data/relationship_repository.h"

#include <QObject>
#include <memory>
#include <optional>

class AppScope;

// What the repositories of the loopback API are rebuilt from; the explorer's has one too.
class LibraryRepositorySource : public QObject {
    Q_OBJECT

public:
    struct Inputs {
        QString baseUrl;
        QString libraryId;
    };
    // The inputs when a repository can be made now: the engine initialised, a library open, the
    // loopback address set and the engine's current library id not blank.
    static std::optional<Inputs> inputs(AppScope &scope);

    // Builds again from the current inputs (a Retry).
    void refresh();

signals:
    void repositoryChanged();

protected:
    LibraryRepositorySource(AppScope &scope, QObject *parent);
    // Closes the held repository and makes the next one (none without inputs).
    virtual void rebuild(const std::optional<Inputs> &inputs) = 0;

private:
    AppScope &m_scope;
};

class RelationshipRepositoryProvider : public LibraryRepositorySource {
    Q_OBJECT

public:
    // The open library's, made on first use.
    static RelationshipRepositoryProvider &of(AppScope &scope);
    RelationshipRepositoryProvider(AppScope &scope, QObject *library);
    ~RelationshipRepositoryProvider() override;

    std::shared_ptr<RelationshipRepository> repository() const { return m_repository; }

protected:
    void rebuild(const std::optional<Inputs> &inputs) override;

private:
    std::shared_ptr<RelationshipRepository> m_repository;
};
