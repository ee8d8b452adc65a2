/*
 * Shares one asset's favourite flag and reactions between the QML views that show and toggle them.
 * A view's scope and asset id lead through AssetSocialScope to a controller, which loads when
 * constructed and reports through changed(); the view turns that into property notifications. A
 * toggle goes from the view's run() to runInTurn(), which shows it, waits for earlier toggles,
 * writes it and rethrows a failed write, so that run() can emit the matching signal. Toggles do
 * nothing until a load has published Data.
 */
#include "asset_social_metadata.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "core/filters/filter_lists_scope.h"
#include "core/services/asset_actions.h"
#include "core/providers/app_scope.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcGridCards)

namespace {

// The error text in toggleReaction spells this number out, so the two have to change together.
constexpr int kMaxReactions = 3;

} // namespace

AssetSocialMetadataController::AssetSocialMetadataController(QString assetId, Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_assetId(std::move(assetId))
    , m_deps(std::move(deps))
{
    reload();
}

// Replaces status, value and error together, so an Error leaves no old value behind. It emits even
// when nothing differs; the view's notifier filters that out.
void AssetSocialMetadataController::publish(Status status, AssetSocialMetadata value, QString error)
{
    m_status = status;
    m_value = std::move(value);
    m_error = std::move(error);
    emit changed();
}

QCoro::Task<void> AssetSocialMetadataController::reload()
{
    QPointer<AssetSocialMetadataController> self(this);
    // Numbers the loads so that only the latest may publish. If load 2 starts while load 1 is
    // still waiting, load 1 finds 1 against 2 and drops its result, whichever finishes first.
    // Loading is not published again, so the old value stays on show meanwhile.
    const quint64 generation = ++m_loadGeneration;
    const QString id = m_assetId;
    auto load = m_deps.load;
    try {
        auto call = load(id);
        AssetSocialMetadata value = co_await call;
        if (self && generation == self->m_loadGeneration)
            self->publish(Status::Data, std::move(value));
    } catch (const std::exception &e) {
        if (self && generation == self->m_loadGeneration)
            self->publish(Status::Error, {}, QString::fromUtf8(e.what()));
    }
}

// Chains the toggles: the caller gets the future of the toggle before it, and its own future
// becomes the one the next toggle waits for. The promise must be finished in every case, or all
// later toggles would wait forever.
std::shared_ptr<QPromise<void>> AssetSocialMetadataController::takeTurn(QFuture<void> &previous)
{
    previous = m_lastTurn;
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    m_lastTurn = turn->future();
    return turn;
}

QCoro::Task<void> AssetSocialMetadataController::toggleFavorite()
{
    if (m_status != Status::Data)
        co_return;
    // The target is fixed at the tap, from the value on show. Two quick taps starting at false aim
    // for true and then false, and are written in that order.
    const bool target = !m_value.isFavorite;
    auto write = m_deps.setFavorite;
    const QString id = m_assetId;
    auto run = runInTurn([target](AssetSocialMetadata &m) { m.isFavorite = target; },
                         [write, id, target]() { return write(id, target); }, false);
    co_await run;
}

QCoro::Task<void> AssetSocialMetadataController::toggleReaction(QString emoji)
{
    if (m_status != Status::Data)
        co_return;
    const bool add = !m_value.reactions.contains(emoji);
    // Counts the reactions on show, including those still waiting to be written. With three shown,
    // a new one throws before anything is published, while removing one of the three still goes
    // through.
    if (add && m_value.reactions.size() >= kMaxReactions)
        throw std::runtime_error("An asset can have at most 3 reactions");
    auto write = m_deps.setReaction;
    const QString id = m_assetId;
    auto run = runInTurn(
        [emoji, add](AssetSocialMetadata &m) {
            // runInTurn may apply this twice; without the check the second pass would append the
            // emoji again.
            if (m.reactions.contains(emoji) == add)
                return;
            if (add)
                m.reactions.append(emoji);
            else
                m.reactions.removeAll(emoji);
        },
        [write, id, emoji, add]() { return write(id, emoji, add); }, true);
    co_await run;
}

QCoro::Task<void> AssetSocialMetadataController::runInTurn(std::function<void(AssetSocialMetadata &)> apply,
                                                           std::function<QCoro::Task<void>()> write, bool reactions)
{
    AssetSocialMetadata shown = m_value;
    apply(shown);
    // Showing the change and taking the turn both happen before the first suspension, so turns
    // follow the order of the taps and the next tap starts from this value.
    publish(Status::Data, shown);
    QFuture<void> previous;
    auto turn = takeTurn(previous);
    // Ends this turn however the toggle ends, the controller gone included.
    std::shared_ptr<void> ending(nullptr, [turn](void *) { turn->finish(); });
    QPointer<AssetSocialMetadataController> self(this);
    // The first toggle finds a default future, which is not valid, and goes straight to its write.
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    if (!self)
        co_return;
    // A reload after an earlier failure may have dropped this tap from the display: it shows
    // again while it is written.
    if (self->m_status == Status::Data) {
        AssetSocialMetadata again = self->m_value;
        apply(again);
        if (!(again == self->m_value))
            self->publish(Status::Data, again);
    }
    const QString id = m_assetId;
    std::exception_ptr failure;
    try {
        auto call = write();
        co_await call;
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and dealt with
        // below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The engine's own value replaces the one shown; later taps run after it.
        auto again = self->reload();
        co_await again;
        // The controller may have gone during the reload, so only the local exception is used
        // here.
        std::rethrow_exception(failure);
    }
    if (self->m_deps.changed)
        self->m_deps.changed(id, reactions);
}

AssetSocialScope &AssetSocialScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<AssetSocialScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AssetSocialScope(scope);
}

AssetSocialScope::AssetSocialScope(AppScope &scope)
    : QObject(&scope)
    , m_scope(scope)
{
    scope.onLibrarySwitch(this, [this] {
        // Cleared before the signal: views answer it by asking for their controller again and
        // would otherwise get the old library's.
        m_live.clear();
        emit librarySwitched();
    });
}

std::shared_ptr<AssetSocialMetadataController> AssetSocialScope::assetSocialMetadataProvider(const QString &assetId)
{
    // The map holds weak references, so a controller lives only as long as someone outside holds
    // it; an expired entry is replaced below.
    if (auto live = m_live.value(assetId).lock())
        return live;
    AssetSocialMetadataController::Dependencies deps = m_deps;
    if (!deps.load)
        deps.load = [](QString id) { return api::getAssetSocialMetadata(id); };
    if (!deps.setFavorite)
        deps.setFavorite = [](QString id, bool favorite) { return api::setAssetFavorite({.assetId = id, .isFavorite = favorite}); };
    if (!deps.setReaction)
        deps.setReaction = [](QString id, QString emoji, bool add) -> QCoro::Task<void> {
            if (add) {
                auto call = api::addAssetReaction({.assetId = id, .emoji = emoji});
                co_await call;
            } else {
                auto call = api::removeAssetReaction({.assetId = id, .emoji = emoji});
                co_await call;
            }
        };
    // Holds the scope weakly, as a write can end after the window's scope has gone. Filters are
    // invalidated after either kind of change, the asset is refreshed only after a reaction.
    if (!deps.changed)
        deps.changed = [scope = QPointer<AppScope>(&m_scope)](QString id, bool reactions) {
            if (!scope)
                return;
            FilterListsScope::of(*scope).mainFiltersProvider()->invalidate();
            if (reactions)
                AssetActions::refreshAsset(*scope, id);
        };
    // deleteLater puts the deletion off to the event loop, because the last reference may be
    // dropped while the controller is still emitting changed().
    std::shared_ptr<AssetSocialMetadataController> controller(new AssetSocialMetadataController(assetId, std::move(deps)),
                                                              [](AssetSocialMetadataController *c) { c->deleteLater(); });
    m_live.insert(assetId, controller);
    return controller;
}

void AssetSocialScope::invalidate(const QString &assetId)
{
    if (auto live = m_live.value(assetId).lock())
        live->reload();
}

AssetSocialMetadataView::AssetSocialMetadataView(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

void AssetSocialMetadataView::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    disconnect(m_switch);
    if (m_scope)
        m_switch = connect(&AssetSocialScope::of(*m_scope), &AssetSocialScope::librarySwitched, this, &AssetSocialMetadataView::follow);
    follow();
    publish();
}

void AssetSocialMetadataView::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    m_assetId = assetId;
    follow();
    publish();
}

void AssetSocialMetadataView::follow()
{
    // Another view may keep the old controller alive, so its signal has to be cut here or it would
    // go on triggering this view.
    disconnect(m_changed);
    m_controller.reset();
    if (m_scope && !m_assetId.isEmpty()) {
        m_controller = AssetSocialScope::of(*m_scope).assetSocialMetadataProvider(m_assetId);
        m_changed = connect(m_controller.get(), &AssetSocialMetadataController::changed, this, &AssetSocialMetadataView::publish);
    }
    publish();
}

bool AssetSocialMetadataView::loading() const
{
    return m_controller && m_controller->status() == AssetSocialMetadataController::Status::Loading;
}

bool AssetSocialMetadataView::hasError() const
{
    // With no scope or an empty id there is no controller, and that counts as an error, not as
    // loading.
    return !m_controller || m_controller->status() == AssetSocialMetadataController::Status::Error;
}

bool AssetSocialMetadataView::isFavorite() const
{
    return m_controller && m_controller->status() == AssetSocialMetadataController::Status::Data && m_controller->value().isFavorite;
}

QStringList AssetSocialMetadataView::reactions() const
{
    return m_controller && m_controller->status() == AssetSocialMetadataController::Status::Data ? m_controller->value().reactions
                                                                                                 : QStringList();
}

void AssetSocialMetadataView::toggleFavorite()
{
    run(true, QString());
}

void AssetSocialMetadataView::toggleReaction(const QString &emoji)
{
    run(false, emoji);
}

QCoro::Task<void> AssetSocialMetadataView::run(bool favorite, QString emoji)
{
    QPointer<AssetSocialMetadataView> self(this);
    // This copy keeps the controller alive until the toggle ends, even if the view moves to
    // another asset or is destroyed meanwhile.
    auto controller = m_controller;
    if (!controller)
        co_return;
    try {
        if (favorite) {
            auto call = controller->toggleFavorite();
            co_await call;
        } else {
            auto call = controller->toggleReaction(emoji);
            co_await call;
        }
    } catch (const std::exception &e) {
        qCWarning(lcGridCards) << "Social toggle of" << controller->assetId() << "failed:" << e.what();
        if (self)
            favorite ? emit self->favoriteFailed() : emit self->reactionFailed();
    }
}

AppScope *AssetSocialMetadataView::scope() const { return m_scope; }
