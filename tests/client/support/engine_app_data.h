// The engine loaded once per test process, with its application data in a folder the test owns
// and removes: for tests whose scopes reach the engine but need no library.
#pragma once

#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QTemporaryDir>

namespace quonta_test {

class EngineAppData {
public:
    // Called from initTestCase: the engine and its application folder, ready before any scope.
    void start()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace quonta_test
