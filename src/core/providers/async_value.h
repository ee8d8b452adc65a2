// The one shape every asynchronous state takes: loading, data, or an error with its message.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

// Holds a status together with the value or error that belongs to it. Instances come from the
// three factories, which set the status and its matching member together, so m_value is filled
// exactly when the status is Data. Callers test the status first, or use the accessors that cope
// with a missing value.
template<class T>
class AsyncValue {
public:
    enum class Status { Loading, Data, Error };

    AsyncValue() = default; // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(QString message, std::exception_ptr exception = nullptr)
    {
        AsyncValue v;
        v.m_status = Status::Error;
        v.m_error = std::move(message);
        v.m_exception = std::move(exception);
        return v;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasValue() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }

    // Only valid with data.
    const T &value() const { return *m_value; }
    // Points into this object, so it is good only until the state is replaced or destroyed.
    const T *valueOrNull() const { return hasValue() ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return hasValue() ? *m_value : std::move(fallback); }
    const QString &errorMessage() const { return m_error; }
    std::exception_ptr exception() const { return m_exception; }

    // Same status, the data transformed.
    template<class F>
    auto map(F &&f) const -> AsyncValue<decltype(f(std::declval<const T &>()))>
    {
        using U = decltype(f(std::declval<const T &>()));
        // f runs only on data. An error keeps its exception pointer, so the original type can
        // still be rethrown after the mapping; loading carries nothing over.
        if (hasValue())
            return AsyncValue<U>::data(f(*m_value));
        if (hasError())
            return AsyncValue<U>::error(m_error, m_exception);
        return AsyncValue<U>::loading();
    }

private:
    Status m_status = Status::Loading;
    std::optional<T> m_value;
    QString m_error;
    std::exception_ptr m_exception;
};
