#include "core/providers/app_scope.h"

#include "core/composition/app_scope_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcState, "quonta.core.state")

// The domains are built by the composition (core/composition/scope_composition.cpp), the one
// place that knows them all; the scope holds them and the switch.
AppScope::AppScope(Stores stores, QObject *parent) : AppScope(std::move(stores), Services{}, parent) {}

AppScope::AppScope(Stores stores, Services services, QObject *parent) : QObject(parent)
{
    buildDomains(stores, std::move(services));
    m_mainFilters = new FilterListModel(this);
    m_tagFilters = new FilterListModel(this);
    m_folders = new FolderListModel(this);
    m_knownLibraries = new LibraryPathListModel(this);
    connect(this, &AppScope::libraryScopeReplaced, this, [this] {
        followLibraryLists();
        emit folderUnlockStateChanged();
        emit centerControlChanged();
    });
}

AppScope::~AppScope() = default;

void AppScope::replaceLibraryScope()
{
    LibraryScope *previous = m_library;
    // Current before it builds: its domains reach the scope while they are made.
    m_library = new LibraryScope(*this, {.settings = m_librarySettings});
    m_library->setParent(this);
    m_library->build();
    if (previous)
        previous->retire();
    emit libraryScopeReplaced();
}

void AppScope::onLibrarySwitch(QObject *owner, std::function<void()> reset)
{
    m_resets.append({owner, std::move(reset)});
}

void AppScope::resetForLibrarySwitch()
{
    ++m_libraryEpoch;
    // Everything that holds the previous library's data goes with its scope (folder passwords,
    // lists, tags, families); the library path and the known libraries read again.
    replaceLibraryScope();
    for (qsizetype i = 0; i < m_resets.size();) {
        if (!m_resets[i].owner) {
            m_resets.removeAt(i);
            continue;
        }
        m_resets[i].run();
        ++i;
    }
    emit librarySwitched();
}
