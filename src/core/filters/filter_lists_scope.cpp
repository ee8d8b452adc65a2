/*
 * Sets up two providers that turn engine answers into lists of filters with counts. The main list
 * comes ready from the engine and watches the folder unlock state, so an unlock or lock sets off a
 * new read. The tag list is put together here, one entry per tag, and watches nothing. Both
 * providers are children of the scope and go with it.
 */
#include "core/filters/filter_lists_scope.h"

#include "api/filters/counts.h"
#include "api/tags/read.h"
#include "core/folders/folder_unlock_state.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/utils/asset_filter_ext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilterLists, "quonta.core.filters")

FilterListsScope &FilterListsScope::of(const AppScope &scope)
{
    return scopePart(scope.library()->domains().filterLists);
}

FilterListsScope::FilterListsScope(FolderUnlockState *unlockState, QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("filterLists"));
    // Neither fetch lambda captures anything: a coroutine reaches its captures through the lambda
    // object, which may be gone when it resumes.
    m_mainFilters = new AsyncProvider<QList<FilterWithCount>>(
        QStringLiteral("mainFiltersProvider"),
        []() -> QCoro::Task<QList<FilterWithCount>> {
            qCDebug(lcFilterLists) << "Fetching the sidebar filter counts";
            co_return co_await api::getFiltersWithCounts();
        },
        this);
    m_mainFilters->watch(unlockState, &FolderUnlockState::stateChanged);
    m_tagFilters = new AsyncProvider<QList<FilterWithCount>>(
        QStringLiteral("tagFiltersProvider"),
        []() -> QCoro::Task<QList<FilterWithCount>> {
            QList<FilterWithCount> out;
            const QList<Tag> tags = co_await api::getAllTags();
            for (const Tag &tag : tags)
                out.append(FilterWithCount{AssetFilter::byTagId(tag.id), tag.name, tag.assetCount, QStringLiteral("local_offer")});
            co_return out;
        },
        this);
}
