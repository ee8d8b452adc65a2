// The keyboard layer of a window. An item gets a shortcut map through the attached KeyLayer
// (KeyLayer.shortcuts) and actions by holding them (GoBackAction { } declared inside it, or a
// ShortcutAction made with the item as its parent). One event filter on the item's window takes
// every key press (and the shortcut override before it): from the focused item up, the nearest
// map that binds the key with exactly its modifiers gives the intent; from the focused item up,
// the nearest action for that intent carries it out, and the key is consumed. A key whose
// intent has no action, or whose action declines it, goes on as if there were no layer. A focused text field keeps its own
// editing keys. Items outside the branch that carries a map (dialogs in the root overlay) never
// reach it; while a modal layer shows (widgets/modal_layer.h), the focus is moved into the
// top-most one before a key is looked at, so no view behind a dialog gets a key.
#pragma once

#include "core/shortcuts/actions.h"
#include "core/shortcuts/app_shortcuts.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickWindow;

class KeyLayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to an item: KeyLayer.shortcuts")
    QML_ATTACHED(KeyLayer)
    Q_PROPERTY(ShortcutMapRef shortcuts READ shortcuts WRITE setShortcuts NOTIFY shortcutsChanged)

public:
    explicit KeyLayer(QObject *attachee);
    static KeyLayer *qmlAttachedProperties(QObject *object) { return new KeyLayer(object); }
    // The layer of `item`; made when `create` is true and the item has none yet.
    static KeyLayer *of(QQuickItem *item, bool create = false);

    ShortcutMapRef shortcuts() const { return m_map; }
    void setShortcuts(ShortcutMapRef map);
    void setShortcutMap(const ShortcutMap &map) { setShortcuts(ShortcutMapRef(&map)); }
    const ShortcutMap *map() const { return m_map.map(); }

    // The action `item` holds for intents of `type`, if any.
    static ShortcutAction *actionOn(const QQuickItem *item, IntentType type);

signals:
    void shortcutsChanged();

private:
    void followWindow();

    ShortcutMapRef m_map;
};

// The one filter per window, made by the first layer that lands in it.
class KeyLayerFilter : public QObject {
    Q_OBJECT

public:
    static KeyLayerFilter *ensure(QQuickWindow *window);

    // What a key press does in `window` now: the intent, the action, or neither.
    struct Resolution {
        std::optional<Intent> intent;
        ShortcutAction *action = nullptr;
        QQuickItem *focus = nullptr;
    };
    static Resolution resolve(QQuickWindow *window, const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyLayerFilter(QQuickWindow *window);
    static void run(const Resolution &resolution);

    QQuickWindow *m_window;
};
