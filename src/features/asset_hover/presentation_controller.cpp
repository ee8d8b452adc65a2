/*
 * Holds the shown asset with its path and index, and moves it through the grid's result. Next,
 * previous, typed numbers, the slideshow timer and a video's end are turned into an index for
 * jumpToIndex, which moves at once inside the loaded window or first awaits a page load in
 * runPageJump. Moves finish in navigateTo, which prepares the player before it replaces the
 * current asset. The grid's state is read anew from the scope when needed, and publish tells QML
 * what changed.
 */
#include "presentation_controller.h"

#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/pictures/pictures_scope.h"
#include "core/utils/qml_facade.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "localization/localization.h"
#include "mpv_player.h"
#include "playback_scope.h"
#include "presentation_rules.h"
#include "presentation_source.h"
#include "core/providers/app_scope.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcPresentation, "quonta.presentation")

using namespace PresentationRules;

namespace {

const AssetGridState &gridOf(AppScope &scope)
{
    return GridScope::of(scope).assetGridProvider()->state();
}

int positionIn(const AssetGridState &grid, const QString &id)
{
    // Without loaded assets there is nothing to search; -1 also stands for an asset outside the
    // loaded window.
    if (!grid.assets)
        return -1;
    for (qsizetype i = 0; i < grid.assets->size(); ++i)
        if (grid.assets->at(i).id == id)
            return int(i);
    return -1;
}

} // namespace

PresentationController::PresentationController(AppScope &scope, Asset asset, QString path, QObject *parent)
    : QObject(parent), m_scope(&scope), m_current(std::move(asset)), m_path(std::move(path)),
      m_sessionId(QString::number(QDateTime::currentMSecsSinceEpoch()))
{
    m_service = PlaybackScope::of(scope).presentationPlayerServiceProvider();
    m_chromeTimer.setSingleShot(true);
    m_chromeTimer.setInterval(kChromeHideMs);
    connect(&m_chromeTimer, &QTimer::timeout, this, [this] { hideChrome(); });
    // Single shot, because a move may have to wait for a page: the next interval starts from
    // navigateTo, or from runPageJump when the move came to nothing, so ticks don't pile up during
    // a load.
    m_slideshowTimer.setSingleShot(true);
    connect(&m_slideshowTimer, &QTimer::timeout, this, [this] {
        if (m_sliding)
            navigateNext();
    });

    // The grid is read once for the start; the strip and the counter follow it afterwards.
    const AssetGridState &grid = gridOf(scope);
    const int at = positionIn(grid, m_current.id);
    // A window that starts at 200 with the asset at place 7 gives index 207. An asset outside the
    // loaded window starts at 0.
    m_index = at >= 0 ? grid.pagedWindowStart + at : 0;

    // The total, the loaded count and the current asset's place in the window are computed from
    // the grid, so a change there has to be published from here. m_index itself is left as it is.
    m_connections << connect(GridScope::of(scope).assetGridProvider(), &AssetGridNotifier::stateChanged, this, [this] {
        publish();
        updateSourceLabel();
    });
    m_connections << connect(NavigationScope::of(scope).filterHistoryProvider(), &FilterHistory::changed, this,
                             &PresentationController::updateSourceLabel);
    m_connections << connect(FilterListsScope::of(scope).tagFiltersProvider(), &AsyncProviderBase::stateChanged, this,
                             &PresentationController::updateSourceLabel);
    m_connections << connect(FoldersScope::of(scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this,
                             &PresentationController::updateSourceLabel);

    // After the build: the player for the first asset, then the chrome.
    QTimer::singleShot(0, this, [this] {
        const Asset first = m_current;
        preparePlayer(first, m_path);
        showChrome();
        // qmlEngine finds an engine only once this object is known to QML, which the constructor
        // can't count on; hence the lookup in the deferred call.
        if (auto *localization = quonta::providedToQml<Localization>(qmlEngine(this)))
            m_connections << connect(localization, &Localization::changed, this, &PresentationController::updateSourceLabel);
        updateSourceLabel();
    });
    m_notifier.prime(*this);
}

PresentationController::~PresentationController()
{
    // QObject's own disconnect runs in the base destructor, after the members are gone. Cutting
    // the connections here keeps a late signal from running a handler on destroyed members.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    disconnect(m_completion);
}

qint64 PresentationController::total() const
{
    // The scope is a QPointer and reads as null once the scope is destroyed; the result then
    // counts as empty.
    if (!m_scope)
        return 0;
    const AssetGridState &grid = gridOf(*m_scope);
    return totalOf(grid.totalCount, grid.assets ? grid.assets->size() : 0);
}

int PresentationController::loadedCount() const
{
    if (!m_scope)
        return 0;
    const AssetGridState &grid = gridOf(*m_scope);
    return grid.assets ? int(grid.assets->size()) : 0;
}

int PresentationController::currentLoadedIndex() const
{
    return m_scope ? positionIn(gridOf(*m_scope), m_current.id) : -1;
}

MpvPlayer *PresentationController::player() const
{
    return m_service ? m_service->existingPlayer() : nullptr;
}

QString PresentationController::resolvePath(const Asset &asset) const
{
    if (!m_scope)
        return {};
    // The original on disk, or an encrypted original's loopback address (empty until known).
    return PicturesScope::of(*m_scope).assetOriginalFilePathProvider().get(asset)->state().value_or(QString());
}

void PresentationController::preparePlayer(const Asset &next, const QString &path)
{
    // Must run before m_current is replaced: isVideo() still describes the asset being left. With
    // the new asset already in place, going from a video to a picture would not stop the player.
    const bool leavingVideo = isVideo();
    if (!next.mimeType.toLower().startsWith(u"video/")) {
        // The output is cleared and published before the player stops, so bindings have let go of
        // it by then.
        m_videoController = nullptr;
        m_videoReady = false;
        publish();
        if (leavingVideo && m_service)
            m_service->stop();
        return;
    }
    if (!m_service)
        return;
    MpvPlayer *p = m_service->player();
    m_videoController = m_service->controller();
    m_videoReady = false;
    publish();
    // Without this, each video opened would add another handler, and one video's end would advance
    // the slideshow several times.
    disconnect(m_completion);
    m_completion = connect(p, &MpvPlayer::completedChanged, this, [this, p] {
        if (p->completed() && m_sliding)
            navigateNext();
    });
    // Without a path nothing is played, and the video stays marked as not ready.
    if (path.isEmpty())
        return;
    QPointer<PresentationController> self(this);
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame while captures would die with the local lambda. The QPointers show
    // after the wait whether the controller still exists.
    auto run = [](QPointer<PresentationController> self, QPointer<PresentationPlayerService> service, QString path,
                  QString id, bool loop) -> QCoro::Task<void> {
        if (!service)
            co_return;
        auto play = service->play(path, loop);
        co_await play;
        // Another asset may have become current during the wait; a late start of the old video
        // must not mark the new one as ready.
        if (self && self->m_current.id == id) {
            self->m_videoReady = true;
            self->publish();
        }
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The file loops unless a slideshow is running, which needs the video to reach its
    // end.
    run(self, m_service, path, next.id, !m_sliding);
}

// The order matters: preparePlayer compares the new asset with the one still in m_current, and
// currentChanged comes last so that its handlers find the new asset, path and index in place. A
// running slideshow then gives the new asset a full interval.
void PresentationController::navigateTo(const Asset &asset, qint64 index)
{
    const QString path = resolvePath(asset);
    preparePlayer(asset, path);
    m_current = asset;
    m_path = path;
    m_index = index;
    publish();
    emit currentChanged();
    if (m_sliding)
        resetSlideshowTimer();
}

void PresentationController::jumpToIndex(double value)
{
    if (!m_scope)
        return;
    // The conversion drops any fraction, so 7.9 means index 7.
    const qint64 index = qint64(value);
    const AssetGridState &grid = gridOf(*m_scope);
    const qint64 loaded = grid.assets ? grid.assets->size() : 0;
    // With a window from 100, 50 assets loaded and a total of 400, index 120 is place 20 in the
    // window, while index 200 asks for a page from 195.
    const JumpPlan plan = planJump(index, grid.pagedWindowStart, loaded, totalOf(grid.totalCount, loaded));
    // Counted up before the plan is carried out, so a jump inside the window, or one out of range,
    // also outdates a page load that is still pending.
    const int generation = ++m_jumpGeneration;
    switch (plan.kind) {
    case JumpPlan::Kind::none:
        return;
    case JumpPlan::Kind::inWindow:
        navigateTo(grid.assets->at(plan.loadedIndex), index);
        return;
    case JumpPlan::Kind::page:
        runPageJump(index, plan.pageOffset, generation);
        return;
    }
}

QCoro::Task<void> PresentationController::runPageJump(qint64 index, qint64 offset, int generation)
{
    // The controller can be destroyed while the page loads. After the co_await, members are
    // reached only through this pointer, once it has been checked.
    QPointer<PresentationController> self(this);
    auto *notifier = qobject_cast<AssetGridDataNotifier *>(GridScope::of(*m_scope).assetGridProvider());
    bool moved = false;
    try {
        if (notifier) {
            auto load = notifier->jumpToPage(offset);
            co_await load;
        }
        // Only the last jump asked moves the presentation.
        if (!self || !self->m_scope || generation != self->m_jumpGeneration)
            co_return;
        const AssetGridState &grid = gridOf(*self->m_scope);
        // The place is worked out from the window as it stands after the load: index 200 in a
        // window from 195 is place 5. If the window turned out shorter or lies elsewhere, the
        // range check drops the move.
        const qint64 d = index - grid.pagedWindowStart;
        if (grid.assets && d >= 0 && d < grid.assets->size()) {
            self->navigateTo(grid.assets->at(d), index);
            moved = true;
        }
    } catch (const std::exception &e) {
        qCWarning(lcPresentation).noquote() << QStringLiteral("[Presentation] Failed to jump to index %1: %2").arg(index).arg(QString::fromUtf8(e.what()));
        // An outdated jump leaves the slideshow timer to the newer one; a current jump that failed
        // goes on to restart it below.
        if (!self || generation != self->m_jumpGeneration)
            co_return;
    }
    // A dropped move leaves a running slideshow its next step.
    if (!moved && self && self->m_sliding)
        self->resetSlideshowTimer();
}

void PresentationController::navigateNext()
{
    // With repeat on, a result of one asset steps from 0 to 0, so the same asset is shown anew.
    const Step step = nextStep(m_index, total(), m_repeat, m_sliding);
    if (step.kind == Step::Kind::jump)
        jumpToIndex(double(step.index));
    else if (step.kind == Step::Kind::stopSlideshow)
        stopSlideshow();
}

void PresentationController::navigatePrev()
{
    const Step step = previousStep(m_index, total(), m_repeat);
    if (step.kind == Step::Kind::jump)
        jumpToIndex(double(step.index));
}

void PresentationController::jumpToLoaded(int loadedIndex)
{
    if (!m_scope)
        return;
    const AssetGridState &grid = gridOf(*m_scope);
    if (!grid.assets || loadedIndex < 0 || loadedIndex >= grid.assets->size())
        return;
    const Asset &asset = grid.assets->at(loadedIndex);
    // A click on the tile already shown does nothing, whereas jumpToIndex would start the asset
    // again.
    if (asset.id == m_current.id)
        return;
    // Outdates a pending page load, which would otherwise move the presentation away from the
    // clicked tile when it finishes.
    ++m_jumpGeneration;
    navigateTo(asset, grid.pagedWindowStart + loadedIndex);
}

void PresentationController::jumpToTyped(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Typed numbers count from 1: "12" goes to index 11, and "0" becomes -1, which planJump
    // rejects. Text that isn't a whole number is ignored.
    if (ok)
        jumpToIndex(double(n - 1));
}

void PresentationController::toggleSlideshow()
{
    if (m_sliding)
        stopSlideshow();
    else
        startSlideshow();
}

void PresentationController::startSlideshow()
{
    m_sliding = true;
    // The slideshow waits for the video's end: the file stops repeating.
    if (m_service && isVideo())
        m_service->setLooping(false);
    publish();
    // For a still this starts the first wait. For a video the completion handler does the
    // advancing.
    resetSlideshowTimer();
}

void PresentationController::stopSlideshow()
{
    m_sliding = false;
    m_slideshowTimer.stop();
    if (m_service && isVideo())
        m_service->setLooping(true);
    publish();
}

void PresentationController::resetSlideshowTimer()
{
    m_slideshowTimer.stop();
    // No timer here, or the slideshow would cut the video off after the interval.
    if (m_current.mimeType.startsWith(u"video/"))
        return;
    m_slideshowTimer.start(m_interval * 1000);
}

void PresentationController::toggleRepeat()
{
    m_repeat = !m_repeat;
    publish();
}

void PresentationController::toggleShuffle()
{
    m_shuffle = !m_shuffle;
    publish();
}

void PresentationController::setSlideshowInterval(int seconds)
{
    if (seconds == m_interval)
        return;
    m_interval = seconds;
    publish();
    // The wait begins again with the new length; time already spent on the current asset doesn't
    // count.
    if (m_sliding)
        resetSlideshowTimer();
}

void PresentationController::togglePlayback()
{
    MpvPlayer *p = player();
    // A video without an output or a player falls through to the slideshow toggle.
    if (isVideo() && m_videoController && p) {
        if (p->playing())
            p->pause();
        else
            p->play();
        return;
    }
    toggleSlideshow();
}

void PresentationController::seekTo(double seconds)
{
    if (MpvPlayer *p = player())
        p->seek(seconds);
}

void PresentationController::setPlayerVolume(double volume)
{
    if (MpvPlayer *p = player())
        p->setVolume(volume);
}

void PresentationController::restartChromeTimer()
{
    m_chromeTimer.start();
}

void PresentationController::showChrome()
{
    if (!m_visible) {
        m_visible = true;
        publish();
    }
    // Restarted even when the chrome is already visible, so repeated calls keep pushing the hiding
    // back.
    restartChromeTimer();
}

void PresentationController::hideChrome(bool ignoreHoveredControls)
{
    // The timer calls this without the flag, so the chrome stays while the pointer is in a zone.
    // Its single shot is then spent, and leaving the zone starts it again.
    if (!ignoreHoveredControls && (m_inFilmstrip || m_inChrome))
        return;
    m_chromeTimer.stop();
    if (m_visible) {
        m_visible = false;
        publish();
    }
}

void PresentationController::setMouseInChromeZone(bool inside)
{
    m_inChrome = inside;
    if (inside)
        m_chromeTimer.stop();
    else
        restartChromeTimer();
}

void PresentationController::setMouseInFilmstripZone(bool inside)
{
    // Unlike m_inChrome, this flag is a QML property, so a change is published. The timer is
    // handled below even when the flag stays the same.
    if (m_inFilmstrip != inside) {
        m_inFilmstrip = inside;
        publish();
    }
    if (inside)
        m_chromeTimer.stop();
    else
        restartChromeTimer();
}

void PresentationController::bindThumbnail(AssetThumbnailSources *sources, int loadedIndex) const
{
    if (!sources || !m_scope)
        return;
    const AssetGridState &grid = gridOf(*m_scope);
    // An index outside the loaded window leaves the sources untouched.
    if (grid.assets && loadedIndex >= 0 && loadedIndex < grid.assets->size())
        sources->setAsset(grid.assets->at(loadedIndex));
}

void PresentationController::bindCurrent(AssetThumbnailSources *sources) const
{
    if (sources)
        sources->setAsset(m_current);
}

void PresentationController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_chromeTimer.stop();
    m_slideshowTimer.stop();
    // Cut before the stop: m_sliding may still be true, and a completion signal during the stop
    // would move a closing presentation on.
    disconnect(m_completion);
    if (m_service)
        m_service->stop();
    emit closed();
}

void PresentationController::updateSourceLabel()
{
    if (!m_scope)
        return;
    FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
    const AssetGridState &grid = gridOf(*m_scope);
    // A grid without a filter is labelled as showing everything.
    const AssetFilter filter = grid.filter.value_or(AssetFilter(AssetFilter_All{}));
    const auto &tags = FilterListsScope::of(*m_scope).tagFiltersProvider()->peek();
    const auto &folders = FoldersScope::of(*m_scope).foldersWithCountsProvider()->peek();
    // A list without a value is passed as null, and the label then uses its general wording; the
    // lists' stateChanged signals bring it up to date later.
    const QString label = presentationSourceLabel(history->entries(), history->currentIndex(), filter,
                                                  tags.hasValue() ? &tags.value() : nullptr,
                                                  folders.hasValue() ? &folders.value() : nullptr, Localization::textsFor(this));
    if (label != m_sourceLabel) {
        m_sourceLabel = label;
        publish();
    }
}

QString PresentationController::durationText(double seconds) const
{
    // The namespace has to be written out: inside the class the bare name finds this method first,
    // which would call itself.
    return PresentationRules::durationText(seconds);
}

double PresentationController::filmstripOffsetFor(int position, double width, double maxExtent) const
{
    return PresentationRules::filmstripOffset(position, width, maxExtent);
}

bool PresentationController::pointerShowsChrome(double y, double height) const
{
    return PresentationRules::pointerShowsChrome(y, height);
}

QSizeF PresentationController::fittedSize(QSizeF screen) const
{
    // Unknown dimensions arrive as 0, which the rule treats as a square.
    return PresentationRules::fittedSize(screen, currentWidth(), currentHeight());
}

double PresentationController::wheelScale(double scale, double angleDeltaY) const
{
    return PresentationRules::wheelScale(scale, angleDeltaY);
}

AppScope *PresentationController::scope() const { return m_scope; }
