/*
 * Each setter stores and signals only a real change; rowsSettled compares rowCount() with the last
 * announced count to decide whether to signal.
 */
#include "core/models/list_model.h"

void ListModelBase::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ListModelBase::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void ListModelBase::rowsSettled()
{
    if (m_lastCount == rowCount())
        return;
    m_lastCount = rowCount();
    emit countChanged();
}
