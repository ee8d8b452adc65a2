// How a domain's `of(scope)` reads its member of the scope. The scope builds its domains in a
// fixed order, so a domain read before it was built is a fault of that order, said by name.
#pragma once

#include <QtGlobal>

template<class Part>
Part &scopePart(Part *part)
{
    if (!part)
        qFatal("%s was read before its scope built it", Part::staticMetaObject.className());
    return *part;
}
