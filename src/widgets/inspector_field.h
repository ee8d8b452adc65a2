// The rules of the kit's inspector field (InspectorField.qml): which layout it takes, when a new
// value from its owner replaces what the buffer holds, and which keys it claims before the
// views around it see them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace InspectorFieldRule {

// Multi-line unless at most one line is asked for without a height cap.
bool usesMultilineLayout(std::optional<int> maxLines, std::optional<double> maxHeight);
// What the buffer shows after the owner handed `next` in place of `previous`: none keeps the
// buffer (the value did not change, or it already equals the buffer), else `next`.
std::optional<QString> replacementText(const QString &previous, const QString &next, const QString &buffer);
// Backspace, Delete and the Ctrl or Meta editing keys (select all, copy, cut, paste, undo, redo):
// the field's own, ahead of every binding of the enclosing views.
bool claimsKey(int key, Qt::KeyboardModifiers modifiers);
// A press of an arrow key, consumed at the field's edge; repeats pass on.
bool consumesArrowPress(int key, bool autoRepeat);

} // namespace InspectorFieldRule

class InspectorFieldRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `maxLines` and `maxHeight` of 0 or less are absent.
    Q_INVOKABLE bool multiline(int maxLines, double maxHeight) const;
    // The text the buffer should show: `buffer` itself when it stays.
    Q_INVOKABLE QString synced(const QString &previous, const QString &next, const QString &buffer) const;
    Q_INVOKABLE bool consumesArrow(int key, bool autoRepeat) const;
};

// Claims the field's editing keys for its text input when the window asks before a shortcut,
// read-only or not (a read-only text input of Qt's own claims none, so select all and copy
// would reach the grid).
class InspectorFieldKeyClaim : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;
    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void targetChanged();

private:
    QPointer<QQuickItem> m_target;
};
