// The one toast of a window: a short message card near the bottom of the window, with at most
// one action button. Showing a toast removes the one showing; queued messages (the semantic
// inspectors' results) wait their turn instead, each shown for its time, in the order asked. It lives in the router's root
// overlay, so it outlives the dialog or panel that showed it. The window's composition root makes
// it, hands it to QML with quonta::provideToQml and to C++ code through its dependencies.
#pragma once

#include "core/utils/qml_facade.h"
#include "theme/app_theme_data.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;
class QTimer;
class Theme;

struct SnackBarOptions {
    std::optional<QString> actionLabel;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    std::function<void()> onAction;
    std::function<void()> onUndo;
    QString undoLabel = QStringLiteral("Undo");
};

class QuontaSnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    struct Dependencies {
        // Whose colours a toast takes; none: the default theme's.
        Theme *theme = nullptr;
        // The window's root overlay, where the card goes; none (or null): nothing is shown.
        std::function<QQuickItem *()> overlay;
        // How long each queued message shows.
        std::chrono::milliseconds queuedDuration = std::chrono::seconds(4);
    };

    explicit QuontaSnackBar(Dependencies dependencies, QObject *parent = nullptr);
    static QuontaSnackBar *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<QuontaSnackBar>(engine); }

    // Never fails towards the caller; without a root overlay nothing is shown. The first form
    // takes the window's current theme.
    void showMessage(const QString &message, SnackBarOptions options = {});
    void showMessage(const QString &message, const AppThemeData &theme, SnackBarOptions options);
    void hide();

    // From QML: `options` may hold actionLabel, duration (ms), onAction, onUndo, undoLabel
    // and theme.
    Q_INVOKABLE void show(const QString &message, const QJSValue &options = QJSValue());
    // Removes the toast showing; a waiting queued message shows next.
    Q_INVOKABLE void dismiss();
    // Shows at once when no queued message is showing, else after those asked before it.
    Q_INVOKABLE void enqueue(const QString &message);

    bool showing() const { return m_card != nullptr; }
    QQuickItem *card() const { return m_card; }
    // The card's button: the toast goes first, then the callback runs once.
    Q_INVOKABLE void triggerAction();

    // The action of the last toast asked for, shown or not (tests press it without a window).
    std::function<void()> lastAction() const { return m_lastAction; }

signals:
    void showingChanged();
    // Every toast asked for, also when no window can show it.
    void shown(const QString &message);

private:
    AppThemeData currentTheme() const;
    void showCard(const QString &message, const AppThemeData &theme, SnackBarOptions options);
    void removeCard();
    void showNextQueued();

    Dependencies m_deps;
    QPointer<Theme> m_theme;
    QPointer<QQuickItem> m_card;
    QTimer *m_timer;
    std::function<void()> m_action;
    std::function<void()> m_lastAction;
    QStringList m_queue;
    bool m_queueShowing = false;
};
