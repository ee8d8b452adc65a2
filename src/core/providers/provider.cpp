/*
 * Decides when providers build and which signals a publish sends. Each build takes a new
 * generation number first, so an older one that finishes late no longer matches and is dropped.
 */
#include "core/providers/provider.h"

AsyncProviderBase::AsyncProviderBase(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    setObjectName(m_name);
}

void AsyncProviderBase::read()
{
    if (m_started)
        return;
    // Set before building: startBuild can publish loading at once, and a watcher calling read()
    // from that signal must not start a second build.
    m_started = true;
    beginBuild();
}

void AsyncProviderBase::invalidate()
{
    if (m_started)
        beginBuild();
}

void AsyncProviderBase::refresh()
{
    if (!m_started)
        return;
    // Needed only while startBuild runs, which reads it before returning.
    m_keepShown = true;
    beginBuild();
    m_keepShown = false;
}

void AsyncProviderBase::beginBuild()
{
    startBuild(beginGeneration());
}

void AsyncProviderBase::published()
{
    m_revision = m_revision.value() + 1;
    // A stateChanged handler may delete this provider, so the members are touched again only if it
    // survived.
    QPointer<AsyncProviderBase> self(this);
    emit stateChanged();
    if (!self)
        return;
    const Status now = status();
    if (now != m_shownStatus) {
        const bool wasLoading = m_shownStatus == Status::Loading;
        const bool wasError = m_shownStatus == Status::Error;
        m_shownStatus = now;
        emit statusChanged();
        if (wasLoading != isLoading())
            emit loadingChanged();
        if (wasError != hasError())
            emit hasErrorChanged();
    }
    if (const QString error = errorMessage(); error != m_shownError) {
        m_shownError = error;
        emit errorMessageChanged();
    }
    emit valueChanged();
}

DerivedProviderBase::DerivedProviderBase(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    setObjectName(m_name);
}

void DerivedProviderBase::invalidate()
{
    if (m_computed && recompute())
        emit stateChanged();
}

