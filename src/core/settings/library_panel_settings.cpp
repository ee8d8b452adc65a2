#include "core/settings/library_panel_settings.h"

#include <cmath>
#include <limits>

using namespace StoredValue;

namespace {

using State = LibraryPanelSettingsState;

struct FlagKey {
    bool State::*field;
    const char *key;
};
struct WidthKey {
    double State::*field;
    const char *key;
};

constexpr auto kMaxDepthKey = "library.max_folder_depth";

// In the order the load reads them.
constexpr FlagKey kLeadingFlags[] = {
    {&State::showAssetCountOnFolders, "library.show_folder_count"},
    {&State::showAssetCountOnTags, "library.show_tag_count"},
    {&State::expandFolderTreeOnOpen, "library.expand_folder_tree"},
};
constexpr FlagKey kSectionFlags[] = {
    {&State::showPinnedSection, "library.show_pinned_section"},
    {&State::showSmartFoldersSection, "library.show_smart_folders"},
    {&State::showSuperTagsSection, "library.show_super_tags"},
    {&State::showFolderLifecycleFilters, "library.show_folder_lifecycle_filters"},
    {&State::hideLockedFolders, "library.hide_locked_folders"},
};
constexpr WidthKey kPanelWidths[] = {
    {&State::libraryPanelWidth, "library.panel_width"},
    {&State::detailsPanelWidth, "library.details_panel_width"},
};
constexpr FlagKey kFilterFlags[] = {
    {&State::showUncategorizedFilter, "library.show_uncategorized_filter"},
    {&State::showUntaggedFilter, "library.show_untagged_filter"},
    {&State::showRecentFilter, "library.show_recent_filter"},
    {&State::showRandomFilter, "library.show_random_filter"},
    {&State::showFavoritesFilter, "library.show_favorites_filter"},
    {&State::showHighlyRatedFilter, "library.show_highly_rated_filter"},
    {&State::showImagesFilter, "library.show_images_filter"},
    {&State::showVideosFilter, "library.show_videos_filter"},
    {&State::showAudiosFilter, "library.show_audios_filter"},
    {&State::showDocumentsFilter, "library.show_documents_filter"},
    {&State::showSourcesFilter, "library.show_sources_filter"},
    {&State::showRawPhotosFilter, "library.show_raw_photos_filter"},
    {&State::showFontsFilter, "library.show_fonts_filter"},
    {&State::showModel3dFilter, "library.show_model3d_filter"},
    {&State::showOthersFilter, "library.show_others_filter"},
};
constexpr WidthKey kIconSize = {&State::libraryIconSize, "library.icon_size"};

const char *keyOf(bool State::*field)
{
    for (const auto &f : kLeadingFlags)
        if (f.field == field)
            return f.key;
    for (const auto &f : kSectionFlags)
        if (f.field == field)
            return f.key;
    for (const auto &f : kFilterFlags)
        if (f.field == field)
            return f.key;
    return nullptr;
}

const char *keyOf(double State::*field)
{
    for (const auto &w : kPanelWidths)
        if (w.field == field)
            return w.key;
    return kIconSize.key;
}

QCoro::Task<State> load(SettingsStore &store)
{
    const State d;
    State s;
    // One read after another, in a fixed order.
    for (const auto &f : kLeadingFlags)
        s.*f.field = toBool(co_await store.getSetting(QLatin1String(f.key)), d.*f.field);
    s.maxFolderTreeDepth = int(toInt(co_await store.getSetting(QLatin1String(kMaxDepthKey)), d.maxFolderTreeDepth,
                                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    for (const auto &f : kSectionFlags)
        s.*f.field = toBool(co_await store.getSetting(QLatin1String(f.key)), d.*f.field);
    for (const auto &w : kPanelWidths)
        s.*w.field = toReal(co_await store.getSetting(QLatin1String(w.key)), d.*w.field);
    for (const auto &f : kFilterFlags)
        s.*f.field = toBool(co_await store.getSetting(QLatin1String(f.key)), d.*f.field);
    s.*kIconSize.field = toReal(co_await store.getSetting(QLatin1String(kIconSize.key)), d.*kIconSize.field);
    co_return s;
}

} // namespace

LibraryPanelSettings::LibraryPanelSettings(std::shared_ptr<SettingsStore> store, QObject *parent)
    : StoredSettingsNotifier(QStringLiteral("libraryPanelSettingsProvider"), std::move(store), load, parent)
{
}

QCoro::Task<void> LibraryPanelSettings::setFlag(bool State::*field, bool value)
{
    return storeThenPublish(field, QLatin1String(keyOf(field)), value, fromBool(value), Wait::ForLoad);
}

QCoro::Task<void> LibraryPanelSettings::setWidth(double State::*field, double value)
{
    return storeThenPublish(field, QLatin1String(keyOf(field)), value, fromReal(value), Wait::ForLoad);
}

QCoro::Task<void> LibraryPanelSettings::setMaxFolderTreeDepth(int value)
{
    return storeThenPublish(&State::maxFolderTreeDepth, QLatin1String(kMaxDepthKey), value, QString::number(value), Wait::ForLoad);
}

QCoro::Task<void> LibraryPanelSettings::setShowAssetCountOnFolders(bool v) { return setFlag(&State::showAssetCountOnFolders, v); }
QCoro::Task<void> LibraryPanelSettings::setShowAssetCountOnTags(bool v) { return setFlag(&State::showAssetCountOnTags, v); }
QCoro::Task<void> LibraryPanelSettings::setExpandFolderTreeOnOpen(bool v) { return setFlag(&State::expandFolderTreeOnOpen, v); }
QCoro::Task<void> LibraryPanelSettings::setShowPinnedSection(bool v) { return setFlag(&State::showPinnedSection, v); }
QCoro::Task<void> LibraryPanelSettings::setShowSmartFoldersSection(bool v) { return setFlag(&State::showSmartFoldersSection, v); }
QCoro::Task<void> LibraryPanelSettings::setShowSuperTagsSection(bool v) { return setFlag(&State::showSuperTagsSection, v); }
QCoro::Task<void> LibraryPanelSettings::setShowUncategorizedFilter(bool v) { return setFlag(&State::showUncategorizedFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowUntaggedFilter(bool v) { return setFlag(&State::showUntaggedFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowRecentFilter(bool v) { return setFlag(&State::showRecentFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowRandomFilter(bool v) { return setFlag(&State::showRandomFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowFavoritesFilter(bool v) { return setFlag(&State::showFavoritesFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowHighlyRatedFilter(bool v) { return setFlag(&State::showHighlyRatedFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowImagesFilter(bool v) { return setFlag(&State::showImagesFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowVideosFilter(bool v) { return setFlag(&State::showVideosFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowAudiosFilter(bool v) { return setFlag(&State::showAudiosFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowDocumentsFilter(bool v) { return setFlag(&State::showDocumentsFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowSourcesFilter(bool v) { return setFlag(&State::showSourcesFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowRawPhotosFilter(bool v) { return setFlag(&State::showRawPhotosFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowFontsFilter(bool v) { return setFlag(&State::showFontsFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowModel3dFilter(bool v) { return setFlag(&State::showModel3dFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowOthersFilter(bool v) { return setFlag(&State::showOthersFilter, v); }
QCoro::Task<void> LibraryPanelSettings::setShowFolderLifecycleFilters(bool v) { return setFlag(&State::showFolderLifecycleFilters, v); }
QCoro::Task<void> LibraryPanelSettings::setHideLockedFolders(bool v) { return setFlag(&State::hideLockedFolders, v); }
QCoro::Task<void> LibraryPanelSettings::setLibraryPanelWidth(double v) { return setWidth(&State::libraryPanelWidth, v); }
QCoro::Task<void> LibraryPanelSettings::setDetailsPanelWidth(double v) { return setWidth(&State::detailsPanelWidth, v); }
QCoro::Task<void> LibraryPanelSettings::setLibraryIconSize(double v) { return setWidth(&State::libraryIconSize, v); }

void DetailsPanelScrollOpacity::followScrollOffset(double offset)
{
    const double next = std::clamp(offset / 100.0, 0.0, 1.0);
    if (std::fabs(next - state()) > 0.01)
        setState(next);
}
