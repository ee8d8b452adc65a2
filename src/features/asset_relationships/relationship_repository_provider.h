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
    static QObject *libraryOf(AppScope &scope);
    // Closes the held repository and makes the next one (none without inputs).
    virtual void rebuild(const std::optional<Inputs> &inputs) = 0;

private:
    AppScope &m_scope;
};

// A source holding one repository of `Canonical` behind `Interface`, closed when replaced and
// when the library's scope goes.
template<class Interface, class Canonical>
class LibraryRepositoryHolder : public LibraryRepositorySource {
public:
    ~LibraryRepositoryHolder() override
    {
        if (m_repository)
            m_repository->close();
    }
    std::shared_ptr<Interface> repository() const { return m_repository; }

protected:
    LibraryRepositoryHolder(AppScope &scope, QObject *library, const QString &name) : LibraryRepositorySource(scope, library)
    {
        setObjectName(name);
        rebuild(inputs(scope));
    }
    // The open library's `Derived`, made on first use.
    template<class Derived>
    static Derived &in(AppScope &scope, const QString &name)
    {
        QObject *library = libraryOf(scope);
        if (auto *existing = library->findChild<LibraryRepositorySource *>(name, Qt::FindDirectChildrenOnly))
            return static_cast<Derived &>(*existing);
        return *new Derived(scope, library);
    }
    void rebuild(const std::optional<Inputs> &inputs) override
    {
        if (m_repository)
            m_repository->close();
        m_repository.reset();
        if (inputs)
            m_repository = std::make_shared<Canonical>(inputs->baseUrl, inputs->libraryId);
    }

private:
    std::shared_ptr<Interface> m_repository;
};

class RelationshipRepositoryProvider final : public LibraryRepositoryHolder<RelationshipRepository, CanonicalRelationshipRepository> {
public:
    static RelationshipRepositoryProvider &of(AppScope &scope) { return in<RelationshipRepositoryProvider>(scope, QStringLiteral("relationshipRepositoryProvider")); }
    RelationshipRepositoryProvider(AppScope &scope, QObject *library)
        : LibraryRepositoryHolder(scope, library, QStringLiteral("relationshipRepositoryProvider"))
    {
    }
};
