// Every line the program logs while a test keeps them, for the test to read; each still goes on
// to the handler that was there before.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace quonta_test {

inline QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

namespace detail {
inline QtMessageHandler &previousLogHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void keepLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logLines().append(message);
    if (previousLogHandler())
        previousLogHandler()(type, context, message);
}
} // namespace detail

inline void startKeepingLog() { detail::previousLogHandler() = qInstallMessageHandler(detail::keepLogLine); }
inline void stopKeepingLog() { qInstallMessageHandler(detail::previousLogHandler()); }

} // namespace quonta_test
