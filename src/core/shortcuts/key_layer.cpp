#include "core/shortcuts/key_layer.h"

#include "core/commands/quonta_command.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "widgets/modal_layer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

// ---- KeyLayer

KeyLayer::KeyLayer(QObject *attachee) : QObject(attachee)
{
    if (auto *item = qobject_cast<QQuickItem *>(attachee)) {
        connect(item, &QQuickItem::windowChanged, this, &KeyLayer::followWindow);
        followWindow();
    }
}

KeyLayer *KeyLayer::of(QQuickItem *item, bool create)
{
    return qobject_cast<KeyLayer *>(qmlAttachedPropertiesObject<KeyLayer>(item, create));
}

void KeyLayer::followWindow()
{
    auto *item = qobject_cast<QQuickItem *>(parent());
    if (item && item->window())
        KeyLayerFilter::ensure(item->window());
}

void KeyLayer::setShortcuts(ShortcutMapRef map)
{
    if (m_map == map)
        return;
    m_map = map;
    emit shortcutsChanged();
}

ShortcutAction *KeyLayer::actionOn(const QQuickItem *item, IntentType type)
{
    for (ShortcutAction *action : item->findChildren<ShortcutAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (action->intentType() == type)
            return action;
    return nullptr;
}

// ---- the window's filter

namespace {

bool isTextInput(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// A focused text field keeps the keys it edits with: whatever it claims when asked before a
// shortcut (characters, Space, Backspace, Delete, Home, End, Left, Right, copy, cut, paste,
// undo, select all and the like), the vertical moves it uses without claiming them, and Return
// and Enter, which submit it (a card's rename field commits with Enter).
bool textFieldKeepsKey(QQuickItem *field, const QKeyEvent &key)
{
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    probe.ignore();
    QCoreApplication::sendEvent(field, &probe);
    if (probe.isAccepted())
        return true;
    const Qt::KeyboardModifiers others = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return others == Qt::NoModifier;
    default:
        return false;
    }
}

} // namespace

KeyLayerFilter::KeyLayerFilter(QQuickWindow *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

KeyLayerFilter *KeyLayerFilter::ensure(QQuickWindow *window)
{
    if (auto *existing = window->findChild<KeyLayerFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyLayerFilter(window);
}

KeyLayerFilter::Resolution KeyLayerFilter::resolve(QQuickWindow *window, const QKeyEvent &key)
{
    Resolution out;
    out.focus = window->activeFocusItem();
    if (!out.focus || (isTextInput(out.focus) && textFieldKeepsKey(out.focus, key)))
        return out;
    for (QQuickItem *item = out.focus; item && !out.intent; item = item->parentItem()) {
        const KeyLayer *layer = KeyLayer::of(item);
        if (layer && layer->map())
            out.intent = layer->map()->intentFor(key.key(), key.modifiers());
    }
    if (!out.intent)
        return out;
    for (QQuickItem *item = out.focus; item && !out.action; item = item->parentItem())
        out.action = KeyLayer::actionOn(item, intentTypeOf(*out.intent));
    if (out.action && !out.action->accepts(*out.intent))
        out.action = nullptr;
    return out;
}

bool KeyLayerFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // While a dialog or a popup is open the keyboard is its own: a view behind it that kept or
    // took the focus (a click before the dialog opened, a view asking for the focus) gets no key,
    // and Escape closes the dialog on top. A dialog of Qt's own opened over it (the file dialog)
    // keeps the focus it took, so that its keys (Ctrl+L and the typed path) reach it.
    if (QQuickItem *owner = ModalLayer::keyOwner(m_window)) {
        QQuickItem *focus = m_window->activeFocusItem();
        if (!focus || (focus != owner && !owner->isAncestorOf(focus) && !ModalLayer::liesAbove(focus, owner)))
            owner->forceActiveFocus(Qt::OtherFocusReason);
    }
    const Resolution resolution = resolve(m_window, *key);
    if (!resolution.action)
        return false; // not ours: the focused item and Qt's own shortcuts see the key as usual
    key->accept();
    // Claimed before any shortcut of Qt's can take it; the press that follows runs the action.
    if (event->type() == QEvent::KeyPress)
        run(resolution);
    return true;
}

void KeyLayerFilter::run(const Resolution &resolution)
{
    QString failure;
    try {
        resolution.action->invoke(*resolution.intent);
        return;
    } catch (const std::exception &e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // A failing action never ends the process: it is logged and shown, and the window goes on.
    reportCommandFailure(resolution.focus, intentName(*resolution.intent), failure,
                         Localization::textsFor(resolution.focus).shortcutFailed());
}
