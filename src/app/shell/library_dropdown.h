// The library picker of the title bars: the open library's name and icon, and on a press the
// library menu with every known library, whether it is open somewhere, and the library flows.
#pragma once

#include "core/utils/property_notifier.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
class DialogHost;
class LibraryActions;
class LibraryController;
class Localization;
class QuontaSnackBar;
class Settings;

// What a picked menu id asks for, first match wins.
struct LibraryMenuSelection {
    enum class Kind { exportPack, switchTo, forget, nothing, createNew, createFromApp, openExisting };
    Kind kind = Kind::nothing;
    QString argument; // the path or the app id
    friend bool operator==(const LibraryMenuSelection &, const LibraryMenuSelection &) = default;
};
LibraryMenuSelection parseLibraryMenuSelection(const QString &id, const std::optional<QString> &currentPath);

class LibraryDropdown : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(QString iconId READ iconId NOTIFY iconIdChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY iconColorChanged)
    Q_PROPERTY(bool hasIconColor READ hasIconColor NOTIFY hasIconColorChanged)

public:
    struct Menu {
        QPointF position;
        std::optional<QString> currentPath;
        QStringList knownPaths;
        QSet<QString> openPaths;
    };
    // Shows the menu and answers the picked id.
    using ShowMenu = std::function<QCoro::Task<std::optional<QString>>(Menu)>;

    struct Dependencies {
        AppScope *scope = nullptr;
        LibraryController *controller = nullptr;
        LibraryActions *actions = nullptr;
        DialogHost *dialogs = nullptr;
        // The window's language and toasts (the pack export's); without them, English and no toast.
        Localization *localization = nullptr;
        QuontaSnackBar *snackBar = nullptr;
        ShowMenu showMenu; // empty: the library menu through `dialogs`
    };

    // Made by QML: takes its window's shell's objects once QML begins making it.
    explicit LibraryDropdown(QObject *parent = nullptr);
    LibraryDropdown(Dependencies dependencies, QObject *parent = nullptr);

    QString label() const;
    QString iconId() const;
    QColor iconColor() const;
    bool hasIconColor() const { return iconColor().isValid(); }

    // Started by a press; re-reads the known libraries and their open state first.
    Q_INVOKABLE void press(QObject *view, qreal x, qreal y) { open(view, QPointF(x, y)); }
    QCoro::Task<void> open(QPointer<QObject> view, QPointF position);
    // Routes a picked id to its flow, started and not awaited.
    void handleSelection(const QString &id, QObject *view);

    void classBegin() override;
    void componentComplete() override {}

signals:
    void labelChanged();
    void iconIdChanged();
    void iconColorChanged();
    void hasIconColorChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void bind();
    Dependencies m_deps;
    bool m_bound = false;
    QPointer<AppScope> m_scope;
    QPointer<LibraryController> m_controller;
    QPointer<Settings> m_settings;
    std::optional<QString> m_lastPath;
    PropertyNotifier m_notifier;
};
