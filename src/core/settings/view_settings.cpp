/*
 * Loads the settings of the grid cards, the preview and the details panel from the store and
 * writes changes back, one key per field. Each of the three notifiers hands its load function to
 * StoredSettingsNotifier, which runs it. Each setter turns its value into text and passes both to
 * storeThenPublish, which writes the text first and then puts the value into the loaded state. The
 * key tables and the text conversions are shared by loading and writing, so a field must use the
 * same key and the matching conversion on both sides.
 */
#include "core/settings/view_settings.h"

using namespace StoredValue;

namespace {

using Text = std::optional<QString>;
using Center = CenterPanelSettingsState;
using Preview = PreviewSettingsState;
using Details = DetailsPanelSettingsState;

namespace CenterKeys {
// These texts identify the saved values. With a changed key the old value is no longer found and
// the field loads its default. A constant carries the name of its state field, though the key may
// differ, as with showReactionHoverDelay and "grid.reaction_hover_delay_enabled".
constexpr auto cardLabelMode = "grid.card_label_mode";
constexpr auto showReactionButton = "grid.show_reaction_button";
constexpr auto showExtensionBadge = "grid.show_extension_badge";
constexpr auto showDimensions = "grid.show_dimensions";
constexpr auto showFileSize = "grid.show_file_size";
constexpr auto showTagPills = "grid.show_tag_pills";
constexpr auto showCustomProperties = "grid.show_custom_properties";
constexpr auto showManagedIndicator = "grid.show_managed_indicator";
constexpr auto showColorShadow = "grid.show_color_shadow";
constexpr auto showDuration = "grid.show_duration";
constexpr auto showReactionHoverDelay = "grid.reaction_hover_delay_enabled";
constexpr auto reactionHoverDebutDelayMs = "grid.reaction_hover_delay_ms";
} // namespace CenterKeys

namespace PreviewKeys {
constexpr auto hoverPreviewEnabled = "preview.hover_enabled";
constexpr auto hoverVideoAutoplay = "preview.hover_video_autoplay";
constexpr auto hoverDebutDelayMs = "preview.hover_debut_delay";
constexpr auto hoverPreviewSize = "preview.hover_preview_size";
constexpr auto hoverPreviewSizingMode = "preview.hover_preview_sizing_mode";
constexpr auto gpuAccelerationEnabled = "preview.gpu_acceleration";
constexpr auto immersiveBackgroundEnabled = "preview.immersive_background";
constexpr auto hoverJumpDelayMs = "preview.hover_jump_delay";
constexpr auto hoverDismissDelayMs = "preview.hover_dismiss_delay";
constexpr auto globalVolume = "preview.global_volume";
constexpr auto cardHoverPlayerEnabled = "preview.card_hover_player_enabled";
constexpr auto showMediaViewRail = "preview.show_media_view_rail";
constexpr auto showMediaViewHud = "preview.show_media_view_hud";
constexpr auto showMediaViewFilmstrip = "preview.show_media_view_filmstrip";
constexpr auto mediaContextRailWidth = "preview.media_context_rail_width";
constexpr auto mediaContextRailMaxRelatedAssets = "preview.media_context_rail_max_related";
constexpr auto mediaContextRailMinMatchPercent = "preview.media_context_rail_min_match";
constexpr auto mediaContextRailDisplayMode = "preview.media_context_rail_display_mode";
} // namespace PreviewKeys

namespace DetailsKeys {
constexpr auto showColorPalette = "details.show_color_palette";
constexpr auto showRating = "details.show_rating";
constexpr auto showDescription = "details.show_description";
constexpr auto showPrompt = "details.show_prompt";
constexpr auto showNotes = "details.show_notes";
constexpr auto showSuperTags = "details.show_super_tags";
constexpr auto showLinks = "details.show_links";
constexpr auto showLinkedAssets = "details.show_linked_assets";
constexpr auto showTags = "details.show_tags";
constexpr auto showFolders = "details.show_folders";
constexpr auto showFileInfo = "details.show_file_info";
// Holds the ids of the sections in one text, separated by commas; loadDetails splits it and
// setSectionOrder joins it.
constexpr auto sectionOrder = "details.section_order";
constexpr auto allowAutomationOverrides = "details.allow_automation_overrides";
} // namespace DetailsKeys

// Applied both when loading and in the setters, so a value outside these limits neither enters the
// state nor gets written from here.
constexpr int kMinRelatedAssets = 5, kMaxRelatedAssets = 50;
constexpr int kMinMatchPercent = 0, kMaxMatchPercent = 100;

QString key(const char *k)
{
    return QLatin1String(k);
}

QCoro::Task<Center> loadCenter(SettingsStore &store)
{
    using namespace CenterKeys;
    // All twelve reads are started before the first one is awaited.
    auto label = store.getSetting(key(cardLabelMode));
    // A QCoro task starts running when it is created, so each of these calls begins its read here
    // and the later co_await only collects the result.
    auto reaction = store.getSetting(key(showReactionButton));
    auto badge = store.getSetting(key(showExtensionBadge));
    auto dimensions = store.getSetting(key(showDimensions));
    auto size = store.getSetting(key(showFileSize));
    auto pills = store.getSetting(key(showTagPills));
    auto custom = store.getSetting(key(showCustomProperties));
    auto managed = store.getSetting(key(showManagedIndicator));
    auto shadow = store.getSetting(key(showColorShadow));
    auto duration = store.getSetting(key(showDuration));
    auto delayOn = store.getSetting(key(showReactionHoverDelay));
    auto delay = store.getSetting(key(reactionHoverDebutDelayMs));

    // The fallbacks come from a default-constructed state, which keeps the defaults in one place,
    // the state type.
    const Center d;
    Center s;
    // Results are collected in this fixed order, whichever read ends first. A failed read throws
    // from its co_await and ends the load, so a partly filled state is not returned.
    s.cardLabelMode = toEnum(co_await label, kCardLabelModeNames, d.cardLabelMode);
    // An absent text gives the default, but a present text other than "true" gives false, so "1"
    // switches the button off.
    s.showReactionButton = toBool(co_await reaction, d.showReactionButton);
    s.showExtensionBadge = toBool(co_await badge, d.showExtensionBadge);
    s.showDimensions = toBool(co_await dimensions, d.showDimensions);
    s.showFileSize = toBool(co_await size, d.showFileSize);
    s.showTagPills = toBool(co_await pills, d.showTagPills);
    s.showCustomProperties = toBool(co_await custom, d.showCustomProperties);
    s.showManagedIndicator = toBool(co_await managed, d.showManagedIndicator);
    s.showColorShadow = toBool(co_await shadow, d.showColorShadow);
    s.showDuration = toBool(co_await duration, d.showDuration);
    s.showReactionHoverDelay = toBool(co_await delayOn, d.showReactionHoverDelay);
    s.reactionHoverDebutDelayMs = toReal(co_await delay, d.reactionHoverDebutDelayMs);
    co_return s;
}

QCoro::Task<Preview> loadPreview(SettingsStore &store)
{
    using namespace PreviewKeys;
    const Preview d;
    Preview s;
    // Unlike in loadCenter, each read is awaited before the next one is started, so the store gets
    // one request at a time from this load.
    s.hoverPreviewEnabled = toBool(co_await store.getSetting(key(hoverPreviewEnabled)), d.hoverPreviewEnabled);
    s.hoverVideoAutoplay = toBool(co_await store.getSetting(key(hoverVideoAutoplay)), d.hoverVideoAutoplay);
    s.hoverDebutDelayMs = toReal(co_await store.getSetting(key(hoverDebutDelayMs)), d.hoverDebutDelayMs);
    s.hoverPreviewSize = toReal(co_await store.getSetting(key(hoverPreviewSize)), d.hoverPreviewSize);
    // Names are compared exactly, including case; an unknown name gives the default mode.
    s.hoverPreviewSizingMode =
        toEnum(co_await store.getSetting(key(hoverPreviewSizingMode)), kHoverPreviewSizingModeNames, d.hoverPreviewSizingMode);
    s.gpuAccelerationEnabled = toBool(co_await store.getSetting(key(gpuAccelerationEnabled)), d.gpuAccelerationEnabled);
    s.immersiveBackgroundEnabled = toBool(co_await store.getSetting(key(immersiveBackgroundEnabled)), d.immersiveBackgroundEnabled);
    s.hoverJumpDelayMs = toReal(co_await store.getSetting(key(hoverJumpDelayMs)), d.hoverJumpDelayMs);
    s.hoverDismissDelayMs = toReal(co_await store.getSetting(key(hoverDismissDelayMs)), d.hoverDismissDelayMs);
    s.globalVolume = toReal(co_await store.getSetting(key(globalVolume)), d.globalVolume);
    s.cardHoverPlayerEnabled = toBool(co_await store.getSetting(key(cardHoverPlayerEnabled)), d.cardHoverPlayerEnabled);
    s.showMediaViewRail = toBool(co_await store.getSetting(key(showMediaViewRail)), d.showMediaViewRail);
    s.showMediaViewHud = toBool(co_await store.getSetting(key(showMediaViewHud)), d.showMediaViewHud);
    s.showMediaViewFilmstrip = toBool(co_await store.getSetting(key(showMediaViewFilmstrip)), d.showMediaViewFilmstrip);
    s.mediaContextRailWidth = toReal(co_await store.getSetting(key(mediaContextRailWidth)), d.mediaContextRailWidth);
    // With the limits 5 and 50 a stored "80" loads as 50, "2" as 5, and "abc" as the default. The
    // cast to int loses nothing, as the result is already within the limits.
    s.mediaContextRailMaxRelatedAssets = int(toInt(co_await store.getSetting(key(mediaContextRailMaxRelatedAssets)),
                                                   d.mediaContextRailMaxRelatedAssets, kMinRelatedAssets, kMaxRelatedAssets));
    // Here 0 is a valid value: "-5" loads as 0 and "150" as 100.
    s.mediaContextRailMinMatchPercent = int(toInt(co_await store.getSetting(key(mediaContextRailMinMatchPercent)),
                                                  d.mediaContextRailMinMatchPercent, kMinMatchPercent, kMaxMatchPercent));
    s.mediaContextRailDisplayMode = toEnum(co_await store.getSetting(key(mediaContextRailDisplayMode)),
                                           kMediaContextRailDisplayModeNames, d.mediaContextRailDisplayMode);
    co_return s;
}

QCoro::Task<Details> loadDetails(SettingsStore &store)
{
    using namespace DetailsKeys;
    const Details d;
    // s starts with the defaults as well, which sectionOrder relies on: without a stored text it
    // keeps its default list.
    Details s;
    s.showColorPalette = toBool(co_await store.getSetting(key(showColorPalette)), d.showColorPalette);
    s.showRating = toBool(co_await store.getSetting(key(showRating)), d.showRating);
    s.showDescription = toBool(co_await store.getSetting(key(showDescription)), d.showDescription);
    s.showPrompt = toBool(co_await store.getSetting(key(showPrompt)), d.showPrompt);
    s.showNotes = toBool(co_await store.getSetting(key(showNotes)), d.showNotes);
    s.showSuperTags = toBool(co_await store.getSetting(key(showSuperTags)), d.showSuperTags);
    s.showLinks = toBool(co_await store.getSetting(key(showLinks)), d.showLinks);
    s.showLinkedAssets = toBool(co_await store.getSetting(key(showLinkedAssets)), d.showLinkedAssets);
    s.showTags = toBool(co_await store.getSetting(key(showTags)), d.showTags);
    s.showFolders = toBool(co_await store.getSetting(key(showFolders)), d.showFolders);
    s.showFileInfo = toBool(co_await store.getSetting(key(showFileInfo)), d.showFileInfo);
    // Split as stored: an empty text is one empty id.
    if (const Text order = co_await store.getSetting(key(sectionOrder)))
        s.sectionOrder = order->split(QLatin1Char(','));
    s.allowAutomationOverrides = toBool(co_await store.getSetting(key(allowAutomationOverrides)), d.allowAutomationOverrides);
    co_return s;
}

} // namespace

// ---- CenterPanelSettings

CenterPanelSettings::CenterPanelSettings(std::shared_ptr<SettingsStore> store, QObject *parent)
    : StoredSettingsNotifier(QStringLiteral("centerPanelSettingsProvider"), std::move(store), loadCenter, parent)
{
}

QCoro::Task<void> CenterPanelSettings::setCardLabelMode(CardLabelMode v)
{
    // enumName searches the same table as toEnum in loadCenter, so the name written is the one
    // read back. A mode missing from the table would be stored as an empty text; a new mode needs
    // an entry there.
    return storeThenPublish(&Center::cardLabelMode, key(CenterKeys::cardLabelMode), v, enumName(v, kCardLabelModeNames));
}
QCoro::Task<void> CenterPanelSettings::setShowReactionButton(bool v)
{
    // The write comes first: if it throws, the state is untouched, the button stays as shown and
    // the caller gets the exception.
    return storeThenPublish(&Center::showReactionButton, key(CenterKeys::showReactionButton), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowExtensionBadge(bool v)
{
    return storeThenPublish(&Center::showExtensionBadge, key(CenterKeys::showExtensionBadge), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowDimensions(bool v)
{
    // The change is applied to the state as it is after the write, not as it was at the call. Two
    // setters for different fields can therefore overlap without undoing each other.
    return storeThenPublish(&Center::showDimensions, key(CenterKeys::showDimensions), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowFileSize(bool v)
{
    return storeThenPublish(&Center::showFileSize, key(CenterKeys::showFileSize), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowTagPills(bool v)
{
    // An ordinary function that returns the task of storeThenPublish. The write is under way when
    // it returns, even if the caller does not await the task.
    return storeThenPublish(&Center::showTagPills, key(CenterKeys::showTagPills), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowCustomProperties(bool v)
{
    return storeThenPublish(&Center::showCustomProperties, key(CenterKeys::showCustomProperties), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowManagedIndicator(bool v)
{
    return storeThenPublish(&Center::showManagedIndicator, key(CenterKeys::showManagedIndicator), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowColorShadow(bool v)
{
    return storeThenPublish(&Center::showColorShadow, key(CenterKeys::showColorShadow), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowDuration(bool v)
{
    // If the notifier is destroyed during the write, storeThenPublish ends quietly after it: the
    // text is stored and nothing is published.
    return storeThenPublish(&Center::showDuration, key(CenterKeys::showDuration), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setShowReactionHoverDelay(bool v)
{
    return storeThenPublish(&Center::showReactionHoverDelay, key(CenterKeys::showReactionHoverDelay), v, fromBool(v));
}
QCoro::Task<void> CenterPanelSettings::setReactionHoverDebutDelayMs(double v)
{
    // A delay of 300 is stored as "300.0", which toReal reads back as 300.
    return storeThenPublish(&Center::reactionHoverDebutDelayMs, key(CenterKeys::reactionHoverDebutDelayMs), v, fromReal(v));
}

// Finds the setter that belongs to a bool field, for callers that know the field only by its
// member pointer. An empty function comes back for a field not in the table, so the result has to
// be tested before it is called; calling an empty std::function throws.
std::function<QCoro::Task<void>(bool)> CenterPanelSettings::boolSetter(bool Center::*field)
{
    // The table holds only member pointers and no object, so one static copy serves every
    // instance. A new bool field needs a row here as well as its setter, or boolSetter returns
    // nothing for it.
    static const std::pair<bool Center::*, QCoro::Task<void> (CenterPanelSettings::*)(bool)> setters[] = {
        {&Center::showReactionButton, &CenterPanelSettings::setShowReactionButton},
        {&Center::showExtensionBadge, &CenterPanelSettings::setShowExtensionBadge},
        {&Center::showDimensions, &CenterPanelSettings::setShowDimensions},
        {&Center::showFileSize, &CenterPanelSettings::setShowFileSize},
        {&Center::showTagPills, &CenterPanelSettings::setShowTagPills},
        {&Center::showCustomProperties, &CenterPanelSettings::setShowCustomProperties},
        {&Center::showManagedIndicator, &CenterPanelSettings::setShowManagedIndicator},
        {&Center::showColorShadow, &CenterPanelSettings::setShowColorShadow},
        {&Center::showDuration, &CenterPanelSettings::setShowDuration},
        {&Center::showReactionHoverDelay, &CenterPanelSettings::setShowReactionHoverDelay},
    };
    for (const auto &[f, setter] : setters)
        if (f == field)
            return [self = QPointer<CenterPanelSettings>(this), setter = setter](bool value) -> QCoro::Task<void> {
                // The function may be kept longer than the notifier lives; the QPointer is then
                // null. Since the lambda is a coroutine, the exception reaches whoever awaits the
                // task, not the line that makes the call.
                if (!self)
                    throw StateError(QStringLiteral("The grid card settings are gone"));
                // self and setter live in the function object, not in the coroutine's frame. Both
                // are read before the first suspension, so the function object may go away during
                // the write; code added after this await must not use them.
                co_await (self.data()->*setter)(value);
            };
    return {};
}

// ---- PreviewSettings

PreviewSettings::PreviewSettings(std::shared_ptr<SettingsStore> store, QObject *parent)
    : StoredSettingsNotifier(QStringLiteral("previewSettingsProvider"), std::move(store), loadPreview, parent)
{
}

QCoro::Task<void> PreviewSettings::setHoverPreviewEnabled(bool v)
{
    // fromBool writes "true" or "false"; loadPreview takes only "true" as true, so the text must
    // not be spelled in another way.
    return storeThenPublish(&Preview::hoverPreviewEnabled, key(PreviewKeys::hoverPreviewEnabled), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setHoverVideoAutoplay(bool v)
{
    return storeThenPublish(&Preview::hoverVideoAutoplay, key(PreviewKeys::hoverVideoAutoplay), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setHoverDebutDelayMs(double v)
{
    return storeThenPublish(&Preview::hoverDebutDelayMs, key(PreviewKeys::hoverDebutDelayMs), v, fromReal(v));
}
QCoro::Task<void> PreviewSettings::setHoverPreviewSize(double v)
{
    return storeThenPublish(&Preview::hoverPreviewSize, key(PreviewKeys::hoverPreviewSize), v, fromReal(v));
}
QCoro::Task<void> PreviewSettings::setHoverPreviewSizingMode(HoverPreviewSizingMode v)
{
    // The name table has to be the one loadPreview passes to toEnum for this field; otherwise the
    // saved name would load as the default.
    return storeThenPublish(&Preview::hoverPreviewSizingMode, key(PreviewKeys::hoverPreviewSizingMode), v,
                            enumName(v, kHoverPreviewSizingModeNames));
}
QCoro::Task<void> PreviewSettings::setImmersiveBackgroundEnabled(bool v)
{
    return storeThenPublish(&Preview::immersiveBackgroundEnabled, key(PreviewKeys::immersiveBackgroundEnabled), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setGlobalVolume(double v)
{
    // 0.8 is stored as "0.8" and 1 as "1.0"; fromReal keeps enough digits for the same double to
    // come back.
    return storeThenPublish(&Preview::globalVolume, key(PreviewKeys::globalVolume), v, fromReal(v));
}
QCoro::Task<void> PreviewSettings::setCardHoverPlayerEnabled(bool v)
{
    return storeThenPublish(&Preview::cardHoverPlayerEnabled, key(PreviewKeys::cardHoverPlayerEnabled), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setShowMediaViewRail(bool v)
{
    return storeThenPublish(&Preview::showMediaViewRail, key(PreviewKeys::showMediaViewRail), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setShowMediaViewHud(bool v)
{
    return storeThenPublish(&Preview::showMediaViewHud, key(PreviewKeys::showMediaViewHud), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setShowMediaViewFilmstrip(bool v)
{
    return storeThenPublish(&Preview::showMediaViewFilmstrip, key(PreviewKeys::showMediaViewFilmstrip), v, fromBool(v));
}
QCoro::Task<void> PreviewSettings::setMediaContextRailWidth(double v)
{
    return storeThenPublish(&Preview::mediaContextRailWidth, key(PreviewKeys::mediaContextRailWidth), v, fromReal(v));
}
QCoro::Task<void> PreviewSettings::setMediaContextRailMaxRelatedAssets(int v)
{
    // Clamped before both uses, so the stored text and the published value agree: a call with 3
    // stores "5" and publishes 5.
    v = std::clamp(v, kMinRelatedAssets, kMaxRelatedAssets);
    // Written as a plain integer and not with fromReal: toInt cannot parse "5.0" and would load
    // the default.
    return storeThenPublish(&Preview::mediaContextRailMaxRelatedAssets, key(PreviewKeys::mediaContextRailMaxRelatedAssets), v,
                            QString::number(v));
}
QCoro::Task<void> PreviewSettings::setMediaContextRailMinMatchPercent(int v)
{
    v = std::clamp(v, kMinMatchPercent, kMaxMatchPercent);
    return storeThenPublish(&Preview::mediaContextRailMinMatchPercent, key(PreviewKeys::mediaContextRailMinMatchPercent), v,
                            QString::number(v));
}
QCoro::Task<void> PreviewSettings::setMediaContextRailDisplayMode(MediaContextRailDisplayMode v)
{
    return storeThenPublish(&Preview::mediaContextRailDisplayMode, key(PreviewKeys::mediaContextRailDisplayMode), v,
                            enumName(v, kMediaContextRailDisplayModeNames));
}

// ---- DetailsPanelSettings

DetailsPanelSettings::DetailsPanelSettings(std::shared_ptr<SettingsStore> store, QObject *parent)
    : StoredSettingsNotifier(QStringLiteral("detailsPanelSettingsProvider"), std::move(store), loadDetails, parent)
{
}

QCoro::Task<void> DetailsPanelSettings::setShowColorPalette(bool v)
{
    // Field, key and text belong together: the same field and key appear in loadDetails, and a
    // pair that differs would show the change now but lose it at the next load.
    return storeThenPublish(&Details::showColorPalette, key(DetailsKeys::showColorPalette), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowRating(bool v)
{
    return storeThenPublish(&Details::showRating, key(DetailsKeys::showRating), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowDescription(bool v)
{
    return storeThenPublish(&Details::showDescription, key(DetailsKeys::showDescription), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowPrompt(bool v)
{
    return storeThenPublish(&Details::showPrompt, key(DetailsKeys::showPrompt), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowNotes(bool v)
{
    return storeThenPublish(&Details::showNotes, key(DetailsKeys::showNotes), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowSuperTags(bool v)
{
    return storeThenPublish(&Details::showSuperTags, key(DetailsKeys::showSuperTags), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowLinks(bool v)
{
    return storeThenPublish(&Details::showLinks, key(DetailsKeys::showLinks), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowLinkedAssets(bool v)
{
    return storeThenPublish(&Details::showLinkedAssets, key(DetailsKeys::showLinkedAssets), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowTags(bool v)
{
    // Only showTags is replaced; the other fields, including the section order, are copied from
    // the current state.
    return storeThenPublish(&Details::showTags, key(DetailsKeys::showTags), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowFolders(bool v)
{
    return storeThenPublish(&Details::showFolders, key(DetailsKeys::showFolders), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setShowFileInfo(bool v)
{
    return storeThenPublish(&Details::showFileInfo, key(DetailsKeys::showFileInfo), v, fromBool(v));
}
QCoro::Task<void> DetailsPanelSettings::setSectionOrder(QStringList v)
{
    // The text is built before the call because v is moved there, and the order in which arguments
    // are evaluated is not fixed. The ids "a" and "b" give "a,b". An id must not contain a comma,
    // or it would load as two, and an empty list loads as one empty id.
    const QString text = v.join(QLatin1Char(','));
    return storeThenPublish(&Details::sectionOrder, key(DetailsKeys::sectionOrder), std::move(v), text);
}
QCoro::Task<void> DetailsPanelSettings::setAllowAutomationOverrides(bool v)
{
    return storeThenPublish(&Details::allowAutomationOverrides, key(DetailsKeys::allowAutomationOverrides), v, fromBool(v));
}
