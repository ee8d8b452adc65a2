// The error objects an engine call can fail with. Every one carries a message and a text
// form; callers catch `EngineError` at the boundary of a user action and show `message()`.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class EngineError : public std::exception {
public:
    explicit EngineError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    virtual QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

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
