/*
 * Holds the tag display settings as one bindable state that is usable at once with defaults, then
 * filled from the store by a background load. A setter changes the shown state first and writes
 * second, and a failed write puts that field back to the value in m_stored. Two guards keep
 * overlapping work apart: m_generation makes loads and writes from before an invalidate() drop
 * their results, and m_setDuringLoad marks fields that a running load must leave as they are.
 */
#include "core/settings/tag_settings.h"
#include "core/utils/signal_wait.h"

#include "core/utils/app_exception.h"

#include "core/settings/settings_log.h"
#include <QPointer>

using namespace StoredValue;

namespace {
namespace Keys {
constexpr auto displayStyle = "tag_display_style";
constexpr auto visualMode = "tag_visual_mode";
constexpr auto sidebarCounts = "library.show_tag_count";
constexpr auto hoverCard = "tag_hover_card_enabled";
constexpr auto hoverDelay = "tag_hover_card_delay";
constexpr auto playVideo = "tag_hover_card_play_video";
constexpr auto volume = "tag_hover_card_volume";
} // namespace Keys

QString key(const char *k)
{
    return QLatin1String(k);
}

// Unlike toBool, an unknown text counts as true: "abc" gives true here and false there.
bool trueUnlessFalse(const std::optional<QString> &text)
{
    return !text || *text != QLatin1String("false");
}

// Copies the fields named in `fields` from `from` into `to`.
void copyFields(unsigned fields, const TagSettingsState &from, TagSettingsState &to, unsigned displayStyle, unsigned visualMode,
                unsigned counts, unsigned hoverCard, unsigned delay, unsigned playVideo, unsigned volume)
{
    // The bits come in as arguments because Field is private to TagSettingsNotifier and this is a
    // free function.
    if (fields & displayStyle)
        to.displayStyle = from.displayStyle;
    if (fields & visualMode)
        to.visualMode = from.visualMode;
    if (fields & counts)
        to.showSidebarCounts = from.showSidebarCounts;
    if (fields & hoverCard)
        to.showTagHoverCard = from.showTagHoverCard;
    if (fields & delay)
        to.hoverCardDelayMs = from.hoverCardDelayMs;
    if (fields & playVideo)
        to.hoverCardPlayVideo = from.hoverCardPlayVideo;
    if (fields & volume)
        to.hoverCardVolume = from.hoverCardVolume;
}
} // namespace

TagSettingsNotifier::TagSettingsNotifier(std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("tagSettingsProvider"));
    invalidate();
}

void TagSettingsNotifier::invalidate()
{
    // Loads and writes still running compare their own number with this one after they resume, so
    // raising it first makes them leave the new state alone.
    const quint64 generation = ++m_generation;
    m_setDuringLoad = 0;
    m_loading = true;
    m_state = TagSettingsState{};
    m_stored = TagSettingsState{};
    // The task is not awaited: it runs on by itself, and load() handles read failures within.
    load(generation);
}

QCoro::Task<void> TagSettingsNotifier::loaded()
{
    QPointer<TagSettingsNotifier> self(this);
    // Checked again after each signal, since another invalidate() may have begun a new load. A
    // superseded load emits nothing, so the waiter goes on to the newer one.
    while (self && self->m_loading)
        co_await quonta::nextSignal(self.data(), &TagSettingsNotifier::loadFinished);
}

QCoro::Task<void> TagSettingsNotifier::load(quint64 generation)
{
    // The notifier may be destroyed during a co_await, so members are reached through self
    // afterwards and the store is held by a local pointer.
    QPointer<TagSettingsNotifier> self(this);
    auto store = m_store;
    TagSettingsState loaded;
    bool ok = true;
    try {
        // One failed read drops the values of all seven, since nothing reaches the state unless
        // the whole block succeeds.
        const auto style = co_await store->getSetting(key(Keys::displayStyle));
        const auto visual = co_await store->getSetting(key(Keys::visualMode));
        const auto counts = co_await store->getSetting(key(Keys::sidebarCounts));
        const auto hoverCard = co_await store->getSetting(key(Keys::hoverCard));
        const auto delay = co_await store->getSetting(key(Keys::hoverDelay));
        const auto playVideo = co_await store->getSetting(key(Keys::playVideo));
        const auto volume = co_await store->getSetting(key(Keys::volume));
        loaded.displayStyle = style == QStringLiteral("chips") ? TagDisplayStyle::chips : TagDisplayStyle::groupedList;
        loaded.visualMode = visual == QStringLiteral("solid") ? TagVisualMode::solid : TagVisualMode::light;
        loaded.showSidebarCounts = toBool(counts, true);
        loaded.showTagHoverCard = trueUnlessFalse(hoverCard);
        loaded.hoverCardDelayMs = toReal(delay, 600.0);
        loaded.hoverCardPlayVideo = trueUnlessFalse(playVideo);
        loaded.hoverCardVolume = toReal(volume, 0.5);
    } catch (const std::exception &e) {
        // The defaults (and whatever the user set meanwhile) stay.
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to load the tag settings: " + errorText(e);
        ok = false;
    }
    // m_loading is left alone here, because it now belongs to the newer load.
    if (!self || self->m_generation != generation)
        co_return;
    if (ok) {
        // A value the user chose while the load ran is newer than the stored one.
        const unsigned keep = self->m_setDuringLoad;
        // Builds on the shown state and assigns it once. If the user set the volume to 0.8 during
        // the load, keep is 64 (Volume), so 0.8 stays and the other six fields take the loaded
        // values.
        TagSettingsState next = self->m_state.value();
        if (!(keep & DisplayStyle))
            next.displayStyle = loaded.displayStyle;
        if (!(keep & VisualMode))
            next.visualMode = loaded.visualMode;
        if (!(keep & SidebarCounts))
            next.showSidebarCounts = loaded.showSidebarCounts;
        if (!(keep & HoverCard))
            next.showTagHoverCard = loaded.showTagHoverCard;
        if (!(keep & HoverDelay))
            next.hoverCardDelayMs = loaded.hoverCardDelayMs;
        if (!(keep & PlayVideo))
            next.hoverCardPlayVideo = loaded.hoverCardPlayVideo;
        if (!(keep & Volume))
            next.hoverCardVolume = loaded.hoverCardVolume;
        self->m_state = next;
        // What the store holds: the loaded values, and those the user stored meanwhile.
        TagSettingsState stored = loaded;
        copyFields(keep, self->m_stored, stored, DisplayStyle, VisualMode, SidebarCounts, HoverCard, HoverDelay, PlayVideo, Volume);
        self->m_stored = stored;
    }
    // Cleared before the signal: a waiter in loaded() tests it again on waking and would otherwise
    // go back to waiting.
    self->m_loading = false;
    emit self->loadFinished();
}

// Runs up to the write before it returns to the setter, so the new value shows without waiting for
// the store.
QCoro::Task<void> TagSettingsNotifier::publishThenStore(Field field, TagSettingsState next, QString k, QString text)
{
    if (m_loading)
        m_setDuringLoad |= field;
    m_state = next;
    QPointer<TagSettingsNotifier> self(this);
    const quint64 generation = m_generation;
    auto store = m_store;
    try {
        co_await store->setSetting(k, std::move(text));
        // Only this field is recorded. next also carries the other fields as shown, and their own
        // writes may still be running or may have failed.
        if (self && self->m_generation == generation)
            copyFields(field, next, self->m_stored, DisplayStyle, VisualMode, SidebarCounts, HoverCard, HoverDelay, PlayVideo, Volume);
    } catch (const std::exception &e) {
        // The value shown goes back to the one the store holds.
        qCWarning(lcSettingsNotifiers).noquote() << "Failed to store " + k + ": " + errorText(e);
        if (!self || self->m_generation != generation)
            co_return;
        // Starts from the state shown now, not from next, so changes made to other fields during
        // the write survive the return of this one.
        TagSettingsState shown = self->m_state.value();
        copyFields(field, self->m_stored, shown, DisplayStyle, VisualMode, SidebarCounts, HoverCard, HoverDelay, PlayVideo, Volume);
        self->m_state = shown;
        emit self->writeFailed(k);
    }
}

QCoro::Task<void> TagSettingsNotifier::setDisplayStyle(TagDisplayStyle value)
{
    return publishThenStore(DisplayStyle, withField(state(), &TagSettingsState::displayStyle, value), key(Keys::displayStyle),
                            value == TagDisplayStyle::chips ? QStringLiteral("chips") : QStringLiteral("groupedList"));
}

QCoro::Task<void> TagSettingsNotifier::setVisualMode(TagVisualMode value)
{
    return publishThenStore(VisualMode, withField(state(), &TagSettingsState::visualMode, value), key(Keys::visualMode),
                            value == TagVisualMode::solid ? QStringLiteral("solid") : QStringLiteral("light"));
}

QCoro::Task<void> TagSettingsNotifier::toggleSidebarCount(bool value)
{
    return publishThenStore(SidebarCounts, withField(state(), &TagSettingsState::showSidebarCounts, value),
                            key(Keys::sidebarCounts), fromBool(value));
}

QCoro::Task<void> TagSettingsNotifier::toggleTagHoverCard(bool value)
{
    return publishThenStore(HoverCard, withField(state(), &TagSettingsState::showTagHoverCard, value), key(Keys::hoverCard),
                            fromBool(value));
}

QCoro::Task<void> TagSettingsNotifier::setHoverCardDelay(double value)
{
    // A delay of 600 is stored as "600.0", which load() reads back with toReal.
    return publishThenStore(HoverDelay, withField(state(), &TagSettingsState::hoverCardDelayMs, value), key(Keys::hoverDelay),
                            fromReal(value));
}

QCoro::Task<void> TagSettingsNotifier::toggleHoverCardPlayVideo(bool value)
{
    return publishThenStore(PlayVideo, withField(state(), &TagSettingsState::hoverCardPlayVideo, value), key(Keys::playVideo),
                            fromBool(value));
}

QCoro::Task<void> TagSettingsNotifier::setHoverCardVolume(double value)
{
    return publishThenStore(Volume, withField(state(), &TagSettingsState::hoverCardVolume, value), key(Keys::volume),
                            fromReal(value));
}

void TagSettingsNotifier::followStoredSidebarCounts(bool value)
{
    // Recorded as stored first, so that a later toggleSidebarCount whose write fails goes back to
    // this value. The bit keeps a running load from replacing it with an older text.
    m_stored.showSidebarCounts = value;
    if (m_loading)
        m_setDuringLoad |= SidebarCounts;
    m_state = withField(state(), &TagSettingsState::showSidebarCounts, value);
}
