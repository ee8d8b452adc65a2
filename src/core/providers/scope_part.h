// How a domain finds its part of a scope: each domain (navigation, tags, folders, ...) keeps its
// providers in one small object, a direct child of the AppScope (window state) or of the open
// library's LibraryScope (library data), and its `of(scope)` looks it up by type. The scope
// itself then knows no provider by name, and a new domain needs no accessor on it.
#pragma once

#include <QObject>

template<class Part>
Part &scopePart(const QObject &holder)
{
    Part *part = holder.findChild<Part *>(QString(), Qt::FindDirectChildrenOnly);
    Q_ASSERT_X(part, "scopePart", Part::staticMetaObject.className());
    return *part;
}
