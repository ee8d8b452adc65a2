// The logging category of the settings notifiers.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettingsNotifiers)
