// The objects behind a window's QML singletons of look, language and toasts: one set per window,
// made by its composition root (start-up, or a test that loads views) and handed to its QML
// engine before the first view loads. C++ code receives the piece it needs through its
// dependencies, never through a global, so two windows (or two tests) never share one.
#pragma once

#include <QObject>
#include <functional>

class DesktopSettingsPortal;
class GlassLighting;
class Localization;
class MotionPreferences;
class QJSEngine;
class QQuickItem;
class QuontaMotion;
class QuontaSnackBar;
class Theme;

class WindowUi : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The root overlay toasts go into; none (or null): toasts are reported through
        // QuontaSnackBar::shown but not drawn.
        std::function<QQuickItem *()> overlay;
        // Follow the desktop's settings portal (reduced motion). Tests leave it off so that
        // nothing of the machine's desktop reaches them.
        bool followDesktop = false;
    };

    explicit WindowUi(Dependencies dependencies, QObject *parent = nullptr);
    ~WindowUi() override;

    // Null unless the desktop is followed.
    DesktopSettingsPortal *desktopSettings() const { return m_portal; }
    MotionPreferences *motionPreferences() const { return m_motionPreferences; }
    Theme *theme() const { return m_theme; }
    Localization *localization() const { return m_localization; }
    QuontaSnackBar *snackBar() const { return m_snackBar; }

    // Hands the objects above to `engine` as its Theme, QuontaMotion, Localization and
    // QuontaSnackBar singletons. They must outlive the engine's components.
    void provideTo(QJSEngine &engine);

private:
    DesktopSettingsPortal *m_portal = nullptr;
    MotionPreferences *m_motionPreferences;
    QuontaMotion *m_motion;
    Theme *m_theme;
    Localization *m_localization;
    QuontaSnackBar *m_snackBar;
};
