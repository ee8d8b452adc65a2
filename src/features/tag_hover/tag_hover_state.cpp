/*
 * Drives a tag's hover card: one class decides when it is open, the other gathers what it shows.
 * The controller turns pointer events into a delayed open and a delayed close through two
 * single-shot timers, and a process-wide pointer keeps at most one card registered as open. The
 * details object restarts its read whenever scope or tag changes, then adds the live count, the
 * names and the video in steps as the answers arrive. Each restart raises a generation number, and
 * asynchronous steps compare it after waiting so that a late answer for an earlier tag is dropped.
 * Everything here expects to run on the objects' own thread.
 */
#include "tag_hover_state.h"

#include "api/tags/read.h"
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "core/tags/tag_details.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "logic/hover_card_placement.h"
#include "core/providers/app_scope.h"
#include "features/playback/hover_media_source.h"
#include "features/center_control/super_tag_group_page.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"

#include <QCoroTask>
#include <cmath>

namespace {

// The one open card of the process: opening another closes it.
QPointer<TagHoverController> &openCard()
{
    static QPointer<TagHoverController> card;
    return card;
}

} // namespace

TagHoverController::TagHoverController(QObject *parent) : QObject(parent)
{
    m_showTimer.setSingleShot(true);
    m_graceTimer.setSingleShot(true);
    m_graceTimer.setInterval(taghover::kGraceMs);
    connect(&m_showTimer, &QTimer::timeout, this, &TagHoverController::show);
    // Moving from the tag to its card passes through here: the exit starts the 150 ms timer,
    // cardEntered sets its flag but leaves the timer running, and the flag checked now keeps the
    // card open.
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        if (m_hoveringTrigger || m_hoveringCard)
            return;
        setOpen(false);
    });
}

TagHoverController::~TagHoverController()
{
    // Another controller may be registered by now, and its entry must survive this one's end.
    if (openCard() == this)
        openCard().clear();
}

void TagHoverController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Without this the former scope's settings would go on signalling activeChanged here.
    disconnect(m_settingsConnection);
    m_scope = scope;
    if (m_scope)
        m_settingsConnection = connect(SettingsScope::of(*m_scope).tagSettingsProvider(), &TagSettingsNotifier::stateChanged, this,
                                       &TagHoverController::activeChanged);
    emit scopeChanged();
    emit activeChanged();
}

void TagHoverController::setStoredCount(int count)
{
    if (m_storedCount == count)
        return;
    m_storedCount = count;
    emit storedCountChanged();
    emit activeChanged();
}

bool TagHoverController::cardsOn() const
{
    return m_scope ? SettingsScope::of(*m_scope).tagSettingsProvider()->state().showTagHoverCard : TagSettingsState{}.showTagHoverCard;
}

int TagHoverController::delayMs() const
{
    const double delay = m_scope ? SettingsScope::of(*m_scope).tagSettingsProvider()->state().hoverCardDelayMs
                                 : TagSettingsState{}.hoverCardDelayMs;
    // NaN, infinite, zero and negative delays become 0 before the conversion to int, which is
    // undefined for values out of range. A delay of 75000 becomes 60000, and 250.7 becomes 250.
    return std::isfinite(delay) && delay > 0 ? int(std::min(delay, 60000.0)) : 0;
}

bool TagHoverController::active() const
{
    return cardsOn() && m_storedCount > 0;
}

void TagHoverController::triggerEntered()
{
    // Set even when no card may open, because the grace check asks where the pointer is, not
    // whether cards are on.
    m_hoveringTrigger = true;
    if (!active())
        return;
    m_showTimer.start(delayMs());
}

void TagHoverController::triggerExited()
{
    m_hoveringTrigger = false;
    hide();
}

void TagHoverController::cardEntered()
{
    m_hoveringCard = true;
}

void TagHoverController::cardExited()
{
    m_hoveringCard = false;
    hide();
}

void TagHoverController::close()
{
    // Both timers stop first, so neither a pending open nor a pending grace check acts after the
    // close.
    m_showTimer.stop();
    m_graceTimer.stop();
    m_hoveringCard = false;
    setOpen(false);
}

void TagHoverController::show()
{
    // The settings are read again: turning cards off while the delay ran opens nothing.
    if (!active() || m_open)
        return;
    setOpen(true);
}

void TagHoverController::hide()
{
    // A pointer that leaves before the delay has run opens nothing.
    m_showTimer.stop();
    // The card's video stops at once, also when the pointer moves on to the card.
    if (m_scope)
        if (HoverPlayer *player = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider()->existingPlayer())
            player->pauseWithoutWaiting();
    // A card closes without an exit animation once the pointer stayed away for the grace time.
    if (m_open)
        m_graceTimer.start();
}

void TagHoverController::setOpen(bool open)
{
    if (m_open == open)
        return;
    if (open) {
        // This controller registers before the earlier one closes. The earlier one then no longer
        // finds itself in openCard() and leaves the new entry alone; in the reverse order it would
        // also work only because its own entry is cleared first. The earlier card's openChanged is
        // emitted before this one's.
        QPointer<TagHoverController> before = openCard();
        openCard() = this;
        if (before && before != this)
            before->close();
    } else if (openCard() == this) {
        openCard().clear();
    }
    m_open = open;
    emit openChanged();
}

// Copies the plain result into a gadget type whose properties QML can read.
TagCardPlacement TagHoverController::place(QRectF trigger, QSizeF window) const
{
    const taghover::CardPlacement p = taghover::placeCard(trigger, window);
    TagCardPlacement placement;
    placement.left = p.left;
    placement.top = p.top;
    placement.bottomOffset = p.bottomOffset;
    placement.above = p.above;
    placement.originX = p.originX;
    return placement;
}

TagCardBox TagHoverController::fit(QRectF trigger, QSizeF window, double contentHeight) const
{
    const taghover::CardBox box = taghover::fitCard(trigger, window, contentHeight);
    TagCardBox fitted;
    fitted.top = box.top;
    fitted.height = box.height;
    fitted.above = box.above;
    return fitted;
}

void TagHoverDetails::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    publish();
    load();
}

void TagHoverDetails::setTagId(const QString &id)
{
    if (m_tagId == id)
        return;
    m_tagId = id;
    publish();
    load();
}

void TagHoverDetails::setFallbackCount(int count)
{
    if (m_fallbackCount == count)
        return;
    m_fallbackCount = count;
    publish();
    if (!m_tag)
        publish();
}

void TagHoverDetails::componentComplete()
{
    // QML assigns scope and tagId before this call, and load() returns early until the flag is
    // set, so the initial assignments lead to one read instead of several.
    m_complete = true;
    load();
}

void TagHoverDetails::load()
{
    if (!m_complete)
        return;
    // Raised before the checks below, so clearing the scope or the tag also discards a read still
    // in flight.
    const quint64 generation = ++m_generation;
    // The connections go before m_count is reset, since the count's handler dereferences m_count.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_count.reset();
    m_liveCount.reset();
    m_tag.reset();
    m_groupNames.clear();
    m_parentNames.clear();
    m_properties->setItems({});
    m_videoSource.clear();
    m_videoAspect = 0;
    // Shows the emptied state at once: assetCount() falls back to m_fallbackCount until the new
    // record arrives.
    publish();
    if (!m_scope || m_tagId.isEmpty())
        return;
    TagsScope &tags = TagsScope::of(*m_scope);
    // Group and tag names follow the library's lists while the card shows.
    m_connections << connect(tags.tagGroupProvider(), &AsyncProviderBase::valueChanged, this, &TagHoverDetails::derive);
    m_connections << connect(tags.allTagsProvider(), &AsyncProviderBase::valueChanged, this, &TagHoverDetails::derive);
    // The lambda captures nothing: its closure dies at the end of this statement while the
    // coroutine may still be suspended, so what it needs travels as parameters, which are kept in
    // the coroutine's frame.
    [](QPointer<TagHoverDetails> self, quint64 generation, QString tagId) -> QCoro::Task<void> {
        std::optional<Tag> tag;
        try {
            auto read = api::getTagDetails(tagId);
            tag = co_await read;
        } catch (const std::exception &) {
            // The card keeps what the tag's view handed it.
            co_return;
        }
        // During the wait the object may have been destroyed or given another tag, and the answer
        // may hold no tag.
        if (!self || self->m_generation != generation || !tag)
            co_return;
        self->m_tag = std::move(tag);
        self->followCount();
        self->derive();
        self->loadFirstAsset();
    }(this, generation, m_tagId);
}

void TagHoverDetails::loadFirstAsset()
{
    if (!m_tag || !m_scope)
        return;
    const TagSettingsState settings = SettingsScope::of(*m_scope).tagSettingsProvider()->state();
    // Taken and published before the playback check, so the volume is current even when videos are
    // off.
    m_videoVolume = settings.hoverCardVolume;
    publish();
    if (!settings.hoverCardPlayVideo)
        return;
    [](QPointer<TagHoverDetails> self, QPointer<AppScope> scope, quint64 generation, Tag tag) -> QCoro::Task<void> {
        std::optional<QList<TagGroup>> groups;
        try {
            auto loaded = TagsScope::of(*scope).tagGroupProvider()->future();
            groups = co_await loaded;
        } catch (const std::exception &) {
            // Without the groups their covers are skipped.
        }
        // Checked after each wait, because the object, the scope or the tag can change during
        // either of them.
        if (!self || !scope || self->m_generation != generation)
            co_return;
        auto load = loadTagCoverAsset(tag, groups);
        const std::optional<Asset> asset = co_await load;
        if (!self || !scope || self->m_generation != generation || !asset || !asset->mimeType.startsWith(u"video/"))
            co_return;
        // A plain file plays only once it is there (the library path may still be loading).
        const std::optional<QString> source = hoverMediaSource(*scope, *asset);
        if (!source)
            co_return;
        self->m_videoSource = *source;
        const int w = asset->width.value_or(0);
        const int h = asset->height.value_or(0);
        // 1920 by 1080 gives about 1.78; a missing or zero side gives 0 and avoids a division by
        // zero.
        self->m_videoAspect = w > 0 && h >= 1 ? double(w) / h : 0;
        self->publish();
    }(this, m_scope, m_generation, *m_tag);
}

void TagHoverDetails::followCount()
{
    if (!m_tag || !m_scope)
        return;
    m_count = TagsScope::of(*m_scope).tagAssetCountProvider().get(m_tag->name);
    auto take = [this] {
        // A null value, as while nothing has been counted, leaves m_liveCount untouched, and an
        // unchanged count publishes nothing.
        if (const int *count = m_count->peek().valueOrNull(); count && m_liveCount != *count) {
            m_liveCount = *count;
            publish();
        }
    };
    // Connected before the read so no state change is missed, and kept in m_connections so the
    // next load() drops it. The direct call to take() covers a value that is already there.
    m_connections << connect(m_count.get(), &AsyncProviderBase::stateChanged, this, take);
    m_count->read();
    take();
}

void TagHoverDetails::derive()
{
    // The list signals are connected before the tag's record arrives, so this can run without one;
    // load() calls it again once the record is in.
    if (!m_tag || !m_scope)
        return;
    TagsScope &tags = TagsScope::of(*m_scope);
    // Lists that have no value yet give empty names, and their valueChanged runs this again to
    // fill them in.
    const auto &groups = tags.tagGroupProvider()->state();
    const QList<TagGroup> groupList = groups.valueOrNull() ? *groups.valueOrNull() : QList<TagGroup>{};
    m_groupNames = groupList.isEmpty() ? QStringList{} : namesOf(m_tag->groupIds, groupList);
    m_parentNames.clear();
    if (!m_tag->parentIds.isEmpty()) {
        const auto &all = tags.allTagsProvider()->state();
        if (const QList<Tag> *list = all.valueOrNull())
            m_parentNames = namesOf(m_tag->parentIds, *list);
    }
    QList<TagCardProperty> properties;
    for (const auto &[name, value] : tagCustomProperties(m_tag->groupIds, m_tag->customData, groupList))
        properties.append({name, value});
    m_properties->setItems(std::move(properties));
    publish();
}

AppScope *TagHoverController::scope() const { return m_scope; }
AppScope *TagHoverDetails::scope() const { return m_scope; }
