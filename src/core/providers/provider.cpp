#include "core/providers/provider.h"

AsyncProviderBase::AsyncProviderBase(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    setObjectName(m_name);
}

void AsyncProviderBase::read()
{
    if (m_started)
        return;
    m_started = true;
    beginBuild();
}

void AsyncProviderBase::invalidate()
{
    if (m_started)
        beginBuild();
}

void AsyncProviderBase::beginBuild()
{
    startBuild(beginGeneration());
}

void AsyncProviderBase::published()
{
    m_revision = m_revision.value() + 1;
    emit stateChanged();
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
