// What the shell hands to features that are not part of it: the pack import, the review of an
// import manifest and the global shortcut actions. Features install their handlers at start-up;
// without one, the shell logs that nothing could take the request.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQuickItem;

struct ShellHooks {
    // Imports a ".quontapack" file; `overlay` is the router's root overlay.
    std::function<void(QQuickItem *overlay, const QString &packPath)> importQuontaPackFromPath;
    // Opens the review of a qimport manifest left by onboarding.
    std::function<void(QQuickItem *overlay, const QString &manifestPath)> openManifestReview;

    static ShellHooks &instance();
};

// The global shortcuts' actions. The frame triggers them; features that own the targets (the
// search field, the command palette, the settings window, the folder tree) follow the signals.
class ShellActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Shell.actions")
public:
    enum class SettingsTarget { CommandPalette, Settings };
    Q_ENUM(SettingsTarget)

    using QObject::QObject;

    Q_INVOKABLE void globalSearch();
    Q_INVOKABLE void openSettings(ShellActions::SettingsTarget target);
    Q_INVOKABLE void newItem();
    // Back in the navigation history when it can go back; else nothing.
    Q_INVOKABLE void goBack();

signals:
    void globalSearchRequested();
    void commandPaletteRequested();
    void settingsRequested(const QString &category);
    void newItemRequested();
};
