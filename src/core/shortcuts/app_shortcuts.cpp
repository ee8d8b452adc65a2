/*
 * Builds three constant tables that turn a key press into an Intent, looks keys up in them, and
 * gives intents a printable name. Each table is a function-local static, built on the first call
 * and returned by reference from then on, so a ShortcutMapRef can hold a bare pointer to it and
 * compare maps by address. A lookup knows nothing of focus or of the other tables, so Escape can
 * be bound in two of them; KeyLayerFilter::resolve settles which one is asked first.
 */
#include "core/shortcuts/app_shortcuts.h"

namespace {

// On macOS Qt sets KeypadModifier for arrow keys too, so without this mask the plain arrow rows
// would not match there.
constexpr Qt::KeyboardModifiers kMatched = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

std::pair<KeyActivator, Intent> bind(int key, Qt::KeyboardModifiers modifiers, Intent intent)
{
    return {KeyActivator{key, modifiers}, std::move(intent)};
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
// By default Qt on macOS reports Command as ControlModifier and the Control key as MetaModifier,
// so a kCtrl row answers Command there and its kMeta twin answers Control.
constexpr auto kMeta = Qt::MetaModifier;
constexpr auto kShift = Qt::ShiftModifier;

} // namespace

std::optional<Intent> ShortcutMap::intentFor(int key, Qt::KeyboardModifiers modifiers) const
{
    const Qt::KeyboardModifiers pressed = modifiers & kMatched;
    // Equality, not a subset test: Ctrl+Shift+F leaves Control and Shift in `pressed`, which
    // differs from kCtrl, so the search row is passed over. The first match in list order wins, so
    // a repeated key and modifier pair further down would never be reached.
    for (const auto &[activator, intent] : m_entries)
        if (activator.key == key && activator.modifiers == pressed)
            return intent;
    // An empty answer makes KeyLayerFilter::resolve go on to the map of the next parent item.
    return std::nullopt;
}

const ShortcutMap &AppShortcuts::globalDefaults()
{
    static const ShortcutMap map({
        bind(Qt::Key_F, kCtrl, GlobalSearchIntent{}),
        bind(Qt::Key_F, kMeta, GlobalSearchIntent{}),
        bind(Qt::Key_P, kCtrl | kShift, OpenSettingsIntent{OpenSettingsTarget::commandPalette}),
        bind(Qt::Key_P, kMeta | kShift, OpenSettingsIntent{OpenSettingsTarget::commandPalette}),
        bind(Qt::Key_Comma, kCtrl, OpenSettingsIntent{OpenSettingsTarget::settings}),
        bind(Qt::Key_Comma, kMeta, OpenSettingsIntent{OpenSettingsTarget::settings}),
        bind(Qt::Key_N, kCtrl, NewItemIntent{}),
        bind(Qt::Key_N, kMeta, NewItemIntent{}),
        bind(Qt::Key_Escape, kNone, GoBackIntent{}),
    });
    return map;
}

const ShortcutMap &AppShortcuts::gridDefaults()
{
    static const ShortcutMap map({
        bind(Qt::Key_V, kCtrl, PasteTextIntent{PasteCause::keyboard}),
        bind(Qt::Key_V, kMeta, PasteTextIntent{PasteCause::keyboard}),
        bind(Qt::Key_Delete, kNone, DeleteSelectionIntent{}),
        bind(Qt::Key_Return, kNone, OpenSelectionIntent{}),
        bind(Qt::Key_A, kCtrl, SelectAllIntent{}),
        bind(Qt::Key_A, kMeta, SelectAllIntent{}),
        bind(Qt::Key_Up, kNone, GridNavigateUpIntent{}),
        bind(Qt::Key_Down, kNone, GridNavigateDownIntent{}),
        bind(Qt::Key_Left, kNone, GridNavigateLeftIntent{}),
        bind(Qt::Key_Right, kNone, GridNavigateRightIntent{}),
    });
    return map;
}

const ShortcutMap &AppShortcuts::detailDefaults()
{
    // Left and Right appear twice and differ only in Shift; the exact modifier match keeps
    // stepping and seeking apart, whatever the row order.
    static const ShortcutMap map({
        bind(Qt::Key_Left, kNone, PreviousAssetIntent{}),
        bind(Qt::Key_Right, kNone, NextAssetIntent{}),
        bind(Qt::Key_Left, kShift, SeekBackwardIntent{}),
        bind(Qt::Key_Right, kShift, SeekForwardIntent{}),
        bind(Qt::Key_Space, kNone, PlayPauseIntent{}),
        bind(Qt::Key_Escape, kNone, GoBackIntent{}),
        bind(Qt::Key_Backspace, kNone, GoBackIntent{}),
    });
    return map;
}

QString intentName(const Intent &intent)
{
    // Indexed by the variant's index, so the names must stand in the order of the alternatives in
    // Intent: GoBackIntent is index 3 in both.
    static const char *const names[] = {"GlobalSearchIntent", "OpenSettingsIntent", "NewItemIntent", "GoBackIntent",
                                        "PlayPauseIntent", "NextAssetIntent", "PreviousAssetIntent", "SeekForwardIntent",
                                        "SeekBackwardIntent", "OpenSelectionIntent", "SelectAllIntent", "DeleteSelectionIntent",
                                        "DeselectAllIntent", "GridNavigateUpIntent", "GridNavigateDownIntent",
                                        "GridNavigateLeftIntent", "GridNavigateRightIntent", "PasteTextIntent"};
    // Catches an intent added to only one of the two lists, but not two names swapped.
    static_assert(std::size(names) == std::variant_size_v<Intent>);
    QString name = QLatin1String(names[intent.index()]);
    if (const auto *settings = std::get_if<OpenSettingsIntent>(&intent))
        name += settings->target == OpenSettingsTarget::commandPalette ? QStringLiteral("(commandPalette)") : QStringLiteral("(settings)");
    return name;
}
