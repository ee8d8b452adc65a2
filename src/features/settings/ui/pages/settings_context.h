// What the settings window and its pages reach outside the settings: the window's scope and
// dialogs, the library views' refresh after a merge and the asset picker. The window's
// composition root makes one and hands it to QML with quonta::provideToQml; the settings window
// finds it there and hands it to every page.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

class SettingsContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's composition root")
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(DialogHost *dialogs READ dialogs CONSTANT)

public:
    struct Dependencies {
        QPointer<AppScope> scope;
        QPointer<DialogHost> dialogs;
        // Brings every library view in line after a merge; empty: the views follow the engine's events.
        std::function<QCoro::Task<void>()> refreshLibrary;
        // The asset picker titled `title`: the chosen asset's file path, nothing when closed.
        std::function<QCoro::Task<std::optional<QString>>(QString title)> chooseAssetPath;
    };

    explicit SettingsContext(Dependencies dependencies, QObject *parent = nullptr);

    AppScope *scope() const;
    DialogHost *dialogs() const;
    const Dependencies &dependencies() const { return m_deps; }

private:
    Dependencies m_deps;
};
