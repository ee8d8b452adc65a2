#include "core/center_panel/center_control.h"

#include "api/init.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <cmath>

Q_LOGGING_CATEGORY(lcCenterControl, "quonta.center_control")

namespace {

constexpr int kZoomSaveDelayMs = 250;

// A fresh seed for the random order, from 0 up to 2^30.
int freshSeed()
{
    return int(QRandomGenerator::securelySeeded().bounded(1u << 30));
}

QString openLibraryId()
{
    try {
        return api::getCurrentLibraryId();
    } catch (const std::exception &) {
        return {}; // no library open: nothing to compare
    }
}

// Every read settles before the load goes on; the first failure is the load's.
QCoro::Task<std::optional<QString>> settled(QCoro::Task<std::optional<QString>> read, std::exception_ptr &failure)
{
    try {
        co_return co_await std::move(read);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        co_return std::nullopt;
    }
}

// Writes are not awaited: a failure leaves the published state as it is and is only logged.
QCoro::Task<void> store(std::shared_ptr<SettingsStore> store, QString key, QString text)
{
    try {
        co_await store->setSetting(key, text);
    } catch (const std::exception &e) {
        qCWarning(lcCenterControl).noquote() << "[CenterControl] storing" << key << "failed:" << errorText(e);
    }
}

} // namespace

CenterControl::CenterControl(AppScope &scope, std::shared_ptr<SettingsStore> settings, QObject *library)
    : AsyncProvider<CenterControlState>(
          QStringLiteral("centerControlProvider"),
          [settings, filter = QPointer<QObject>(NavigationScope::of(scope).filterProvider())]() { return load(settings, filter); },
          library)
    , m_scope(scope)
    , m_store(std::move(settings))
    , m_libraryId(openLibraryId())
{
    m_zoomSave.setSingleShot(true);
    m_zoomSave.setInterval(kZoomSaveDelayMs);
    connect(&m_zoomSave, &QTimer::timeout, this, &CenterControl::saveZoom);
    connect(this, &AsyncProviderBase::stateChanged, this, &CenterControl::announce);
    // Only later changes of the filter reach the listener; the current one is read by the load.
    CurrentFilterNotifier *filter = NavigationScope::of(scope).filterProvider();
    connect(filter, &CurrentFilterNotifier::stateChanged, this, [this, filter] { followFilter(filter->state()); });
    // The library scope this object belongs to was replaced: a zoom save still waiting would
    // land in the next library, so it is dropped, and the filter is no longer followed.
    connect(&scope, &AppScope::libraryScopeReplaced, this, &CenterControl::dispose);
    // Read before the engine had the library open (the home page can draw first), the load
    // failed; it is read again once the library's path is known.
    const auto retry = [this] {
        if (!m_disposed && peek().hasError())
            invalidate();
    };
    connect(RuntimeScope::of(scope).libraryPathSyncProvider(), &DerivedProviderBase::stateChanged, this, retry);
    // The path can be known before the engine has opened the library (it comes from the library
    // list): a read in between fails too, and only the end of start-up says it can succeed.
    connect(RuntimeScope::of(scope).bridgeInitializationProvider(), &BridgeInitialization::stateChanged, this, retry);
}

QCoro::Task<CenterControlState> CenterControl::load(std::shared_ptr<SettingsStore> settings, QPointer<QObject> filterSource)
{
    using namespace CenterControlText;
    std::exception_ptr failure;
    // All five reads are on their way before the first answer is awaited.
    auto zoomRead = settled(settings->getSetting(QString::fromLatin1(CenterControlKeys::zoomLevel)), failure);
    auto layoutRead = settled(settings->getSetting(QString::fromLatin1(CenterControlKeys::layoutMode)), failure);
    auto galleryRead = settled(settings->getSetting(QString::fromLatin1(CenterControlKeys::galleryEnabled)), failure);
    auto fieldRead = settled(settings->getSetting(QString::fromLatin1(CenterControlKeys::sortField)), failure);
    auto ascendingRead = settled(settings->getSetting(QString::fromLatin1(CenterControlKeys::sortAscending)), failure);
    const std::optional<QString> zoom = co_await std::move(zoomRead);
    const std::optional<QString> layout = co_await std::move(layoutRead);
    const std::optional<QString> gallery = co_await std::move(galleryRead);
    const std::optional<QString> field = co_await std::move(fieldRead);
    const std::optional<QString> ascending = co_await std::move(ascendingRead);
    if (failure)
        std::rethrow_exception(failure);

    CenterControlState state;
    state.zoomLevel = parseZoomLevel(zoom);
    state.layoutMode = parseLayoutMode(layout);
    state.is3dGalleryEnabled = parse3dGalleryEnabled(gallery, layout);
    state.sortField = parseSortField(field);
    state.sortAscending = parseSortAscending(ascending);

    // What the filter of the moment allows; none of it is written back.
    const auto *filter = qobject_cast<CurrentFilterNotifier *>(filterSource.data());
    const AssetFilter current = filter ? filter->state() : AssetFilter::all();
    if (isRecentFilter(current)) {
        state.sortField = SortField::standard(StandardSortField::dateAdded);
        state.sortAscending = false;
    } else if (!current.is<AssetFilter_Trash>() && state.sortField.is(StandardSortField::dateDeleted)) {
        state.sortField = SortField::standard(StandardSortField::dateAdded);
    }
    if (state.layoutMode == LayoutMode::graph)
        state.is3dGalleryEnabled = false;
    co_return state;
}

bool CenterControl::isRecentFilter(const AssetFilter &filter)
{
    return filter.is<AssetFilter_Recent>() || filter.is<AssetFilter_RecentlyUsed>();
}

CenterControlState CenterControl::current() const
{
    const auto *value = peek().valueOrNull();
    return value ? *value : CenterControlState{};
}

std::optional<CenterControlState> CenterControl::loaded(const char *operation) const
{
    if (const auto *value = peek().valueOrNull())
        return *value;
    qCWarning(lcCenterControl).noquote() << "[CenterControl]" << operation << "ignored: the view settings are not loaded";
    return std::nullopt;
}

AssetFilter CenterControl::currentFilter() const
{
    return NavigationScope::of(m_scope).filterProvider()->state();
}

void CenterControl::publish(CenterControlState state)
{
    setState(AsyncValue<CenterControlState>::data(std::move(state)));
}

void CenterControl::announce()
{
    const CenterControlState now = current();
    const CenterControlState was = std::exchange(m_shown, now);
    if (now.zoomLevel != was.zoomLevel)
        emit zoomLevelChanged();
    // A custom property's new label is a change too, though the field stays the same.
    if (CenterControlText::serializeSortField(now.sortField) != CenterControlText::serializeSortField(was.sortField))
        emit sortFieldChanged();
    if (now.sortAscending != was.sortAscending)
        emit sortAscendingChanged();
    if (now.layoutMode != was.layoutMode)
        emit layoutModeChanged();
    if (now.is3dGalleryEnabled != was.is3dGalleryEnabled)
        emit is3dGalleryEnabledChanged();
    if (now.isTagGroupAssetView != was.isTagGroupAssetView)
        emit isTagGroupAssetViewChanged();
    if (now.randomSeed != was.randomSeed)
        emit randomSeedChanged();
}

void CenterControl::publishNewestFirst(CenterControlState state)
{
    // Recent items are always shown newest first, and that is never stored.
    state.sortField = SortField::standard(StandardSortField::dateAdded);
    state.sortAscending = false;
    publish(std::move(state));
}

void CenterControl::write(const char *key, QString text)
{
    store(m_store, QString::fromLatin1(key), std::move(text));
}

bool CenterControl::setSortField(const SortField &field)
{
    auto state = loaded("setSortField");
    if (!state)
        return false;
    if (isRecentFilter(currentFilter())) {
        publishNewestFirst(*state);
        return true;
    }
    if (field == state->sortField) {
        if (field.is(StandardSortField::random))
            return reshuffle();
        state->sortAscending = !state->sortAscending;
        const bool ascending = state->sortAscending;
        publish(*state);
        write(CenterControlKeys::sortAscending, StoredValue::fromBool(ascending));
        return true;
    }
    state->sortField = field;
    state->sortAscending = field.is(StandardSortField::name);
    if (field.is(StandardSortField::random))
        state->randomSeed = freshSeed();
    publish(*state);
    write(CenterControlKeys::sortField, CenterControlText::serializeSortField(field));
    write(CenterControlKeys::sortAscending, StoredValue::fromBool(field.is(StandardSortField::name)));
    return true;
}

bool CenterControl::setSortOrder(bool ascending)
{
    auto state = loaded("setSortOrder");
    if (!state)
        return false;
    if (isRecentFilter(currentFilter())) {
        publishNewestFirst(*state);
        return true;
    }
    state->sortAscending = ascending;
    publish(*state);
    write(CenterControlKeys::sortAscending, StoredValue::fromBool(ascending));
    return true;
}

bool CenterControl::setZoomLevel(double zoom)
{
    auto state = loaded("setZoomLevel");
    if (!state)
        return false;
    if (std::isnan(zoom)) {
        qCWarning(lcCenterControl).noquote() << "[CenterControl] setZoomLevel ignored: the zoom is not a number";
        return false;
    }
    const double rounded = std::round(std::clamp(zoom, 0.0, 1.0) * 100) / 100;
    if (rounded == state->zoomLevel)
        return true;
    state->zoomLevel = rounded;
    publish(*state);
    // A burst of changes is stored once, with its last value.
    m_pendingZoom = rounded;
    m_zoomSave.start();
    return true;
}

void CenterControl::saveZoom()
{
    if (m_disposed || openLibraryId() != m_libraryId)
        return;
    write(CenterControlKeys::zoomLevel, CenterControlText::serializeZoomLevel(m_pendingZoom));
}

bool CenterControl::setLayoutMode(LayoutMode mode)
{
    auto state = loaded("setLayoutMode");
    if (!state)
        return false;
    state->layoutMode = mode;
    if (mode == LayoutMode::list || mode == LayoutMode::graph)
        state->is3dGalleryEnabled = false;
    publishLayout(*state);
    return true;
}

bool CenterControl::set3dGalleryEnabled(bool enabled)
{
    auto state = loaded("set3dGalleryEnabled");
    if (!state)
        return false;
    // The gallery replaces a grid-like layout; the list and the graph have none to replace.
    if (enabled && (state->layoutMode == LayoutMode::list || state->layoutMode == LayoutMode::graph))
        state->layoutMode = LayoutMode::masonry;
    state->is3dGalleryEnabled = enabled;
    publishLayout(*state);
    return true;
}

void CenterControl::publishLayout(const CenterControlState &state)
{
    publish(state);
    // The layout first, then the gallery flag.
    write(CenterControlKeys::layoutMode, valueName(state.layoutMode));
    write(CenterControlKeys::galleryEnabled, StoredValue::fromBool(state.is3dGalleryEnabled));
}

bool CenterControl::setTagGroupAssetView(bool assets)
{
    auto state = loaded("setTagGroupAssetView");
    if (!state)
        return false;
    state->isTagGroupAssetView = assets;
    publish(*state);
    return true;
}

bool CenterControl::reshuffle()
{
    auto state = loaded("reshuffle");
    if (!state)
        return false;
    if (isRecentFilter(currentFilter()))
        return true;
    state->randomSeed = freshSeed();
    publish(*state);
    return true;
}

void CenterControl::followFilter(const AssetFilter &filter)
{
    const auto *value = peek().valueOrNull();
    if (m_disposed || !value)
        return;
    if (isRecentFilter(filter)) {
        publishNewestFirst(*value);
    } else if (filter.is<AssetFilter_Trash>()) {
        setSortField(SortField::standard(StandardSortField::dateDeleted));
    } else if (value->sortField.is(StandardSortField::dateDeleted)) {
        // The deletion date means nothing outside the trash.
        setSortField(SortField::standard(StandardSortField::dateAdded));
    }
}

void CenterControl::dispose()
{
    m_disposed = true;
    m_zoomSave.stop();
    disconnect(NavigationScope::of(m_scope).filterProvider(), nullptr, this, nullptr);
}
