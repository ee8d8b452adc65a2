// The error objects an engine call can fail with. Every one carries a message and a text
// form; callers catch `EngineError` at the boundary of a user action and show `message()`.
#pragma once

#include "engine_enums.h"

#include <QByteArray>
#include <QString>
#include <exception>

class EngineError : public std::exception {
public:
    explicit EngineError(QString message, EngineErrorCode code = EngineErrorCode::unspecified)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_code(code)
    {
    }
    const QString &message() const { return m_message; }
    // What the failure is about, for callers that act on its kind; never match the message.
    EngineErrorCode code() const { return m_code; }
    virtual QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    EngineErrorCode m_code;
};

// The code of an engine failure; `unspecified` for anything else.
inline EngineErrorCode engineErrorCode(const std::exception &e)
{
    const auto *engine = dynamic_cast<const EngineError *>(&e);
    return engine ? engine->code() : EngineErrorCode::unspecified;
}

// A plain error text from the engine: it is the message itself, unwrapped.
class EngineTextError : public EngineError {
public:
    using EngineError::EngineError;
};

class EngineException : public EngineError {
public:
    using EngineError::EngineError;
    QString toString() const override { return QStringLiteral("EngineException(") + message() + QLatin1Char(')'); }
};

class EnginePanicException : public EngineError {
public:
    using EngineError::EngineError;
    QString toString() const override { return QStringLiteral("EnginePanicException(") + message() + QLatin1Char(')'); }
};

// Misuse of the bridge (calling before init, initialising twice, reusing a writer).
class EngineStateError : public EngineError {
public:
    using EngineError::EngineError;
};

class EngineArgumentError : public EngineError {
public:
    using EngineError::EngineError;
};

// Reading past the end of a reply or an enumeration index outside its type.
class EngineRangeError : public EngineError {
public:
    using EngineError::EngineError;
};

// Malformed UTF-8 in a reply.
class EngineFormatError : public EngineError {
public:
    using EngineError::EngineError;
};

// A union tag this client does not know.
class EngineUnimplementedError : public EngineError {
public:
    using EngineError::EngineError;
};

// A list changed while it was being written.
class EngineConcurrentModificationError : public EngineError {
public:
    using EngineError::EngineError;
};

// Any other failure the bridge reports (unsupported reply codes, errors without a decoder).
class EngineBridgeError : public EngineError {
public:
    using EngineError::EngineError;
};

// The engine ended a stream. Only the stream loop sees it.
struct EngineEndOfStream {};
