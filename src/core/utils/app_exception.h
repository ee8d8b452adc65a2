// A failure of the application layer that a user action shows as text. Engine failures keep
// their own types; `errorText` gives the message of either kind.
#pragma once

#include "bridge/engine_errors.h"

#include <QString>
#include <exception>

// The kinds of failure of the client's own flows that a caller tells apart (the engine's are
// EngineErrorCode).
enum class FlowFailure {
    none,
    identityUnavailable, // the library's id could not be read
    windowLaunchFailed,  // a window for a library could not be started
    windowNotReady,      // a started window did not report ready in time
};

class AppException : public std::exception {
public:
    // `code`: the engine's code of the failure this one wraps, if any.
    explicit AppException(QString message, EngineErrorCode code = EngineErrorCode::unspecified)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_code(code)
    {
    }
    AppException(QString message, FlowFailure flow) : AppException(std::move(message)) { m_flow = flow; }
    const QString &message() const { return m_message; }
    EngineErrorCode code() const { return m_code; }
    FlowFailure flow() const { return m_flow; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    EngineErrorCode m_code;
    FlowFailure m_flow = FlowFailure::none;
};

// The engine's code of a failure, also through an AppException that wraps one.
inline EngineErrorCode failureCode(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppException *>(&error))
        return app->code();
    return engineErrorCode(error);
}

// The client flow's kind of a failure, none for the engine's.
inline FlowFailure flowFailure(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppException *>(&error))
        return app->flow();
    return FlowFailure::none;
}

// The text a user action shows for an error caught at its boundary.
inline QString errorText(const std::exception &error)
{
    if (auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->message();
    if (auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// The text form of an error as embedded in a wrapping message.
inline QString errorTextForm(const std::exception &error)
{
    if (auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->toString();
    return errorText(error);
}

// An operation that cannot run in the current state (no server, library changed, …).
class StateError : public AppException {
public:
    using AppException::AppException;
};

// A caller passed an argument the operation refuses; the text names the argument or the rule.
class ArgumentError : public AppException {
public:
    using AppException::AppException;
};
