// The engine's event feed heard by a test's window scope as the running window hears it: the
// application's handlers on the real stream, so what every write changed (its change set),
// imports and restores reach the grid, the selection, the counts and the lists as they do in
// the program. A scope without it hears no write at all, as the services leave that to the feed.
#pragma once

#include "core/library/change_set_applier.h"
#include "core/library/engine_events.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>

namespace quonta_test {

class WindowFeed {
public:
    explicit WindowFeed(AppScope &scope)
        : m_controller(std::make_unique<LibraryController>(scope)), m_lifetime(std::make_unique<QObject>()),
          m_dispatcher(std::make_unique<EngineEventDispatcher>(
              EngineEventDispatcher::applicationHandlers(scope, *m_controller, m_lifetime.get()))),
          m_feed(std::make_unique<EngineEventStream>([] { return nullptr; }))
    {
        m_dispatcher->followLibraryOf(scope);
        m_dispatcher->subscribe(*m_feed);
        m_feed->start();
    }
    // Before the scope it hears goes.
    ~WindowFeed()
    {
        m_feed.reset();
        m_dispatcher.reset();
        m_lifetime.reset();
        m_controller.reset();
        QCoreApplication::processEvents();
    }
    WindowFeed(const WindowFeed &) = delete;
    WindowFeed &operator=(const WindowFeed &) = delete;

    // The window's one applier of change sets (its `applied` signal counts them).
    ChangeSetApplier *applier() const { return m_lifetime->findChild<ChangeSetApplier *>(); }
    // Waits (bounded) until the change sets heard so far are applied, so a test that sets the
    // window's state by hand is not overtaken by a set its earlier writes posted.
    bool settle(int timeoutMs = 15000) const
    {
        ChangeSetApplier *changes = applier();
        return QTest::qWaitFor([&] { return !m_dispatcher->changesPending() && (!changes || !changes->isApplying()); },
                               timeoutMs);
    }

private:
    std::unique_ptr<LibraryController> m_controller;
    std::unique_ptr<QObject> m_lifetime;
    std::unique_ptr<EngineEventDispatcher> m_dispatcher;
    std::unique_ptr<EngineEventStream> m_feed;
};

} // namespace quonta_test
