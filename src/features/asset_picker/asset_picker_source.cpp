/*
 * Loads the list for the picker and announces each state through `changed`: once as a load begins,
 * and once more when its reply is kept. Listeners read the loading state, the error and the assets
 * from the object.
 */
#include "asset_picker_source.h"

#include "api/assets/read.h"
#include "core/utils/app_exception.h"

#include <QPointer>

AssetPickerSource::AssetPickerSource(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.getAllAssets)
        m_deps.getAllAssets = [] { return api::getAllAssets(); };
    if (!m_deps.searchLibrary)
        m_deps.searchLibrary = [](QString query) { return api::searchLibrary(std::move(query)); };
}

QCoro::Task<void> AssetPickerSource::search(QString query)
{
    QPointer<AssetPickerSource> self(this);
    // With "a" as load 2 and "ab" as load 3, the reply to "a" finds 2 against 3 and is dropped.
    const quint64 mine = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit changed();
    QList<Asset> found;
    QString error;
    try {
        auto call = query.isEmpty() ? m_deps.getAllAssets() : m_deps.searchLibrary(query);
        found = co_await call;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // Gone, or a later load began meanwhile: this reply is stale.
    if (!self || mine != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    m_assets = error.isEmpty() ? std::move(found) : QList<Asset>();
    emit changed();
}
