// The smart-folder state that edits elsewhere touch: the counter the match counts watch and the
// smart folder whose results the grid shows. Window state, a child of the AppScope.
#pragma once

#include <QObject>

class ActiveSmartFolder;
class AppScope;
class SmartFolderRefreshTrigger;

class SmartFoldersScope : public QObject {
    Q_OBJECT

public:
    static SmartFoldersScope &of(const AppScope &scope);
    explicit SmartFoldersScope(AppScope &scope);

    SmartFolderRefreshTrigger *smartFolderRefreshTriggerProvider() const { return m_refresh; }
    ActiveSmartFolder *activeSmartFolderProvider() const { return m_active; }

private:
    SmartFolderRefreshTrigger *m_refresh = nullptr;
    ActiveSmartFolder *m_active = nullptr;
};
