#include "theme/theme_scope.h"

#include "core/providers/app_scope.h"
#include "theme/theme.h"
#include "theme/theme_notifier.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"

ThemeNotifier *installThemeProvider(AppScope &scope, Theme &theme)
{
    auto *notifier = new ThemeNotifier(librarySettingsThemeStore(), &scope);
    AsyncProvider<QString> *path = RuntimeScope::of(scope).libraryPathProvider();
    const auto follow = [notifier, path] {
        const AsyncValue<QString> &state = path->state();
        // While the path is read again the library it names stays; a failure means none.
        if (state.hasValue())
            notifier->setLibraryPath(state.value());
        else if (state.hasError())
            notifier->setLibraryPath(QString());
    };
    QObject::connect(path, &AsyncProviderBase::stateChanged, notifier, follow);
    follow();
    // A settings reset clears the stored theme too.
    QObject::connect(&SettingsScope::of(scope), &SettingsScope::settingsReset, notifier, &ThemeNotifier::rebuild);
    theme.setNotifier(notifier);
    return notifier;
}
