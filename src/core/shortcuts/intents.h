// What a key asks for, apart from which key it was: the shortcut maps turn keys into these, and
// the actions the views install carry them out.
#pragma once

#include <QString>
#include <cstddef>
#include <type_traits>
#include <variant>

struct GlobalSearchIntent {};            // focus the global search field
enum class OpenSettingsTarget { settings, commandPalette };
struct OpenSettingsIntent {
    OpenSettingsTarget target = OpenSettingsTarget::settings;
};
struct NewItemIntent {};                 // create a folder
struct GoBackIntent {};                  // back in the navigation history
struct PlayPauseIntent {};               // playback in the detail view
struct NextAssetIntent {};
struct PreviousAssetIntent {};
struct SeekForwardIntent {};             // the detail playback 5 s on
struct SeekBackwardIntent {};
struct OpenSelectionIntent {};           // the grid selection
struct SelectAllIntent {};
struct DeleteSelectionIntent {};
struct DeselectAllIntent {};
struct GridNavigateUpIntent {};
struct GridNavigateDownIntent {};
struct GridNavigateLeftIntent {};
struct GridNavigateRightIntent {};
// Paste text, as a text field pastes; the grid's paste action takes it over.
enum class PasteCause { keyboard };
struct PasteTextIntent {
    PasteCause cause = PasteCause::keyboard;
};

using Intent = std::variant<GlobalSearchIntent, OpenSettingsIntent, NewItemIntent, GoBackIntent, PlayPauseIntent, NextAssetIntent,
                            PreviousAssetIntent, SeekForwardIntent, SeekBackwardIntent, OpenSelectionIntent, SelectAllIntent,
                            DeleteSelectionIntent, DeselectAllIntent, GridNavigateUpIntent, GridNavigateDownIntent,
                            GridNavigateLeftIntent, GridNavigateRightIntent, PasteTextIntent>;

// The type of an intent, as actions name the one they answer: intentType<GoBackIntent>().
using IntentType = std::size_t;

namespace intent_detail {
template<class T, class V> struct IndexOf;
template<class T, class... Ts> struct IndexOf<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        ((std::is_same_v<T, Ts> ? false : (++i, true)) && ...);
        return i;
    }();
};
} // namespace intent_detail

template<class I> constexpr IntentType intentType()
{
    constexpr IntentType type = intent_detail::IndexOf<I, Intent>::value;
    static_assert(type < std::variant_size_v<Intent>, "not an intent");
    return type;
}
inline IntentType intentTypeOf(const Intent &intent) { return intent.index(); }

// "GoBackIntent", "OpenSettingsIntent(commandPalette)": for the log and tests.
QString intentName(const Intent &intent);
