// The path of tag writes from the views (tags on assets, starring, deleting). Window state, a
// child of the AppScope: an operation in flight outlives a library switch, so it is not owned
// by the library's scope.
#pragma once

#include <QObject>
#include <memory>

class AppScope;
class TagOperations;

class TagEditingScope : public QObject {
    Q_OBJECT

public:
    static TagEditingScope &of(const AppScope &scope);
    explicit TagEditingScope(AppScope &scope);
    ~TagEditingScope() override;

    TagOperations &tagOperationsProvider() const { return *m_operations; }

private:
    std::unique_ptr<TagOperations> m_operations;
};
