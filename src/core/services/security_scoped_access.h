// Access to a folder the user chose. Sandboxed desktops grant it per folder and it has to be
// asked for before the engine touches that folder; this platform needs no grant, so the answer
// is always yes. Callers still await it, so a platform that needs the grant fills it here.
#pragma once

#include <QCoroTask>
#include <QString>

class SecurityScopedAccessService {
public:
    static QCoro::Task<bool> ensureAccess(QString path)
    {
        Q_UNUSED(path);
        co_return true;
    }
};
