/*
 * Builds the theme, motion, localization and snack bar objects as children of one WindowUi and
 * registers them with a QML engine. Initialisers run in the header's declaration order, so
 * m_motionPreferences has to stay ahead of m_motion and m_theme ahead of m_snackBar, which take
 * them as arguments.
 */
#include "widgets/window_ui.h"

#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "theme/desktop_settings_portal.h"
#include "theme/quonta_motion.h"
#include "theme/theme.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/toast_messages.h"

WindowUi::WindowUi(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_motionPreferences(new MotionPreferences(this))
    , m_motion(new QuontaMotion(m_motionPreferences, this))
    , m_theme(new Theme(nullptr, this))
    , m_localization(new Localization(this))
    , m_snackBar(new QuontaSnackBar({.theme = m_theme, .overlay = std::move(dependencies.overlay)}, this))
{
    if (dependencies.followDesktop) {
        m_portal = new DesktopSettingsPortal(this);
        m_motionPreferences->watchDesktop(*m_portal);
    }
}

WindowUi::~WindowUi() = default;

void WindowUi::provideTo(QJSEngine &engine)
{
    quonta::provideToQml(engine, m_theme);
    quonta::provideToQml(engine, m_motion);
    quonta::provideToQml(engine, m_localization);
    ToastMessages::provide(engine, m_snackBar);
}
