// The error texts of steps that should fail, for assertions on what the user is told.
#pragma once

#include "core/utils/app_exception.h"
#include "bridge/wait_for.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace quonta_test {

// The error text of a task that should fail; empty when it did not.
inline QString failureOf(QCoro::Task<void> task)
{
    try {
        quonta::waitFor(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

// The error text of a step that should fail; "<no error>" when it did not.
inline QString failureOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("<no error>");
}

} // namespace quonta_test
