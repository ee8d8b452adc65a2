/*
 * Decides the inspector field's layout, text replacement and key handling. The namespace functions
 * hold the rules, InspectorFieldRules adapts them to the plain values QML passes, and
 * InspectorFieldKeyClaim applies claimsKey as an event filter on its target.
 */
#include "inspector_field.h"

#include <QKeyEvent>

namespace InspectorFieldRule {

bool usesMultilineLayout(std::optional<int> maxLines, std::optional<double> maxHeight)
{
    // An absent line limit differs from 1 and so means multi-line: multiline(0, 0) gives true,
    // multiline(1, 0) false and multiline(1, 80) true.
    return maxLines != 1 || maxHeight.has_value();
}

std::optional<QString> replacementText(const QString &previous, const QString &next, const QString &buffer)
{
    if (next == previous || next == buffer)
        return std::nullopt;
    return next;
}

bool claimsKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped so that keypad keys count too; the other modifiers must match
    // exactly, so Ctrl+Alt+C is not claimed.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return held == Qt::NoModifier;
    const bool ctrl = held == Qt::ControlModifier || held == Qt::MetaModifier;
    const bool ctrlShift = held == (Qt::ControlModifier | Qt::ShiftModifier) || held == (Qt::MetaModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_Z:
        return ctrl || (key == Qt::Key_Z && ctrlShift);
    case Qt::Key_Y:
        // Redo by Y goes with Ctrl alone, not with Meta.
        return held == Qt::ControlModifier;
    default:
        return false;
    }
}

bool consumesArrowPress(int key, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace InspectorFieldRule

bool InspectorFieldRules::multiline(int maxLines, double maxHeight) const
{
    return InspectorFieldRule::usesMultilineLayout(maxLines > 0 ? std::optional<int>(maxLines) : std::nullopt,
                                                   maxHeight > 0 ? std::optional<double>(maxHeight) : std::nullopt);
}

QString InspectorFieldRules::synced(const QString &previous, const QString &next, const QString &buffer) const
{
    return InspectorFieldRule::replacementText(previous, next, buffer).value_or(buffer);
}

bool InspectorFieldRules::consumesArrow(int key, bool autoRepeat) const
{
    return InspectorFieldRule::consumesArrowPress(key, autoRepeat);
}

void InspectorFieldKeyClaim::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    emit targetChanged();
}

bool InspectorFieldKeyClaim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!InspectorFieldRule::claimsKey(key->key(), key->modifiers()))
        return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press to the focused
    // item instead of triggering a shortcut; returning true keeps the target from handling this
    // event itself.
    key->accept();
    return true;
}
