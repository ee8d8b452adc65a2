// Per-library options that shape how assets are shown: what a grid card shows, how hover
// previews and the media viewer behave, and which sections the details panel shows.
#pragma once

#include "core/models/card_label_mode.h"
#include "core/settings/stored_settings_notifier.h"

#include <QStringList>

// Groups the options into three plain value structs, each holding its defaults and comparing
// member by member, and pairs each struct with a notifier class derived from
// StoredSettingsNotifier. Callers change one field at a time through setters that return QCoro
// tasks. Unless a caller passes another store, the notifiers all take theirs from
// librarySettingsStore(). The name tables tie each enumerator to a text spelled out separately, so
// renaming an enumerator leaves its text unchanged.
enum class HoverPreviewSizingMode { screen, contentPanel };
enum class MediaContextRailDisplayMode { masonry, square, list };

// Nothing makes the compiler check this table against the enum, so a new enumerator needs its pair
// added by hand. As an inline variable, the table is one object shared by all the sources that
// include the header.
inline constexpr std::pair<CardLabelMode, const char *> kCardLabelModeNames[] = {
    {CardLabelMode::title, "title"}, {CardLabelMode::filename, "filename"}, {CardLabelMode::none, "none"}};
inline constexpr std::pair<HoverPreviewSizingMode, const char *> kHoverPreviewSizingModeNames[] = {
    {HoverPreviewSizingMode::screen, "screen"}, {HoverPreviewSizingMode::contentPanel, "contentPanel"}};
inline constexpr std::pair<MediaContextRailDisplayMode, const char *> kMediaContextRailDisplayModeNames[] = {
    {MediaContextRailDisplayMode::masonry, "masonry"},
    {MediaContextRailDisplayMode::square, "square"},
    {MediaContextRailDisplayMode::list, "list"}};

struct CenterPanelSettingsState {
    CardLabelMode cardLabelMode = CardLabelMode::filename;
    bool showReactionButton = true;
    bool showExtensionBadge = true;
    bool showDimensions = false;
    bool showFileSize = true;
    bool showTagPills = false;
    bool showCustomProperties = false;
    bool showManagedIndicator = false;
    bool showColorShadow = false;
    bool showDuration = true;
    bool showReactionHoverDelay = true;
    // Separate from the flag above, so a state can keep its 350 ms while showReactionHoverDelay is
    // false.
    double reactionHoverDebutDelayMs = 350;
    // Defaulted, so a field added later joins the comparison by itself. The double is compared
    // exactly: 350 and 350.5 make two different states.
    bool operator==(const CenterPanelSettingsState &) const = default;
};

struct PreviewSettingsState {
    bool hoverPreviewEnabled = true;
    bool hoverVideoAutoplay = true;
    double hoverDebutDelayMs = 350;
    // On a different scale from globalVolume below: the defaults are 0.70 and 100. The struct
    // enforces no range on either, so any double fits.
    double hoverPreviewSize = 0.70;
    HoverPreviewSizingMode hoverPreviewSizingMode = HoverPreviewSizingMode::screen;
    bool gpuAccelerationEnabled = true;
    bool immersiveBackgroundEnabled = true;
    double hoverJumpDelayMs = 1000;
    double hoverDismissDelayMs = 300;
    double globalVolume = 100;
    bool cardHoverPlayerEnabled = true;
    bool showMediaViewRail = true;
    bool showMediaViewHud = true;
    bool showMediaViewFilmstrip = true;
    double mediaContextRailWidth = 320;
    int mediaContextRailMaxRelatedAssets = 10;
    int mediaContextRailMinMatchPercent = 50;
    MediaContextRailDisplayMode mediaContextRailDisplayMode = MediaContextRailDisplayMode::masonry;
    bool operator==(const PreviewSettingsState &) const = default;
};

struct DetailsPanelSettingsState {
    // Builds a fresh list on each call, so a caller can reorder its copy without changing the
    // defaults. Being static, it gives the default order without a state at hand.
    static QStringList defaultSectionOrder()
    {
        // Position in the list is the order: histogram comes first and file_info last. The ids
        // don't map one to one onto the flags below: tags, folders and file_info have a similarly
        // named flag, while histogram, properties, media_info and exif have none.
        return {QStringLiteral("histogram"), QStringLiteral("properties"), QStringLiteral("tags"), QStringLiteral("folders"),
                QStringLiteral("media_info"), QStringLiteral("exif"), QStringLiteral("file_info")};
    }

    bool showColorPalette = true;
    bool showRating = true;
    bool showDescription = true;
    // The one flag in this struct that starts off.
    bool showPrompt = false;
    bool showNotes = true;
    bool showSuperTags = true;
    bool showLinks = true;
    bool showLinkedAssets = true;
    bool showTags = true;
    bool showFolders = true;
    bool showFileInfo = true;
    // The type doesn't keep ids complete or unique, so a list with a missing, repeated or unknown
    // id is still a valid value. Equality looks at order too: swapping tags and folders makes the
    // state differ from the default.
    QStringList sectionOrder = defaultSectionOrder();
    bool allowAutomationOverrides = true;
    bool operator==(const DetailsPanelSettingsState &) const = default;
};

class CenterPanelSettings : public StoredSettingsNotifier<CenterPanelSettingsState> {
public:
    // The default store is looked up at each construction that omits the argument, not once for
    // the program. Since store comes first, passing a parent means passing a store as well, and an
    // explicit null is not replaced by the default.
    explicit CenterPanelSettings(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    QCoro::Task<void> setCardLabelMode(CardLabelMode value);
    QCoro::Task<void> setShowReactionButton(bool value);
    QCoro::Task<void> setShowExtensionBadge(bool value);
    QCoro::Task<void> setShowDimensions(bool value);
    QCoro::Task<void> setShowFileSize(bool value);
    QCoro::Task<void> setShowTagPills(bool value);
    QCoro::Task<void> setShowCustomProperties(bool value);
    QCoro::Task<void> setShowManagedIndicator(bool value);
    QCoro::Task<void> setShowColorShadow(bool value);
    QCoro::Task<void> setShowDuration(bool value);
    QCoro::Task<void> setShowReactionHoverDelay(bool value);
    QCoro::Task<void> setReactionHoverDebutDelayMs(double value);

    // The grid-card setters as callbacks for the settings rows.
    std::function<QCoro::Task<void>(bool)> boolSetter(bool CenterPanelSettingsState::*field);
};

class PreviewSettings : public StoredSettingsNotifier<PreviewSettingsState> {
public:
    explicit PreviewSettings(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    QCoro::Task<void> setHoverPreviewEnabled(bool value);
    QCoro::Task<void> setHoverVideoAutoplay(bool value);
    QCoro::Task<void> setHoverDebutDelayMs(double value);
    QCoro::Task<void> setHoverPreviewSize(double value);
    QCoro::Task<void> setHoverPreviewSizingMode(HoverPreviewSizingMode value);
    QCoro::Task<void> setImmersiveBackgroundEnabled(bool value);
    QCoro::Task<void> setGlobalVolume(double value);
    QCoro::Task<void> setCardHoverPlayerEnabled(bool value);
    QCoro::Task<void> setShowMediaViewRail(bool value);
    QCoro::Task<void> setShowMediaViewHud(bool value);
    QCoro::Task<void> setShowMediaViewFilmstrip(bool value);
    QCoro::Task<void> setMediaContextRailWidth(double value);
    QCoro::Task<void> setMediaContextRailMaxRelatedAssets(int value);
    QCoro::Task<void> setMediaContextRailMinMatchPercent(int value);
    QCoro::Task<void> setMediaContextRailDisplayMode(MediaContextRailDisplayMode value);
};

class DetailsPanelSettings : public StoredSettingsNotifier<DetailsPanelSettingsState> {
public:
    explicit DetailsPanelSettings(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    QCoro::Task<void> setShowColorPalette(bool value);
    QCoro::Task<void> setShowRating(bool value);
    QCoro::Task<void> setShowDescription(bool value);
    QCoro::Task<void> setShowPrompt(bool value);
    QCoro::Task<void> setShowNotes(bool value);
    QCoro::Task<void> setShowSuperTags(bool value);
    QCoro::Task<void> setShowLinks(bool value);
    QCoro::Task<void> setShowLinkedAssets(bool value);
    QCoro::Task<void> setShowTags(bool value);
    QCoro::Task<void> setShowFolders(bool value);
    QCoro::Task<void> setShowFileInfo(bool value);
    // Takes the list by value: a coroutine keeps its own copy of such a parameter across
    // suspensions, whereas a reference could outlive the caller's list.
    QCoro::Task<void> setSectionOrder(QStringList value);
    QCoro::Task<void> setAllowAutomationOverrides(bool value);
};
