#include "core/providers/app_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcState, "quonta.core.state")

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
