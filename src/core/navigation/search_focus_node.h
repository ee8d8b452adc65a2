// The one focus target of the library search: the global search field attaches its text field
// here, and the search shortcut and the palette's search command ask for the focus through it,
// without knowing where the field is or whether one is on screen. Window state.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SearchFocusNode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(QString debugLabel READ debugLabel CONSTANT)
    // The attached field; null while no search field is on screen.
    Q_PROPERTY(QObject *target READ target NOTIFY targetChanged)

public:
    explicit SearchFocusNode(QObject *parent = nullptr) : QObject(parent) {}

    QString debugLabel() const { return QStringLiteral("GlobalSearchBar"); }
    QObject *target() const { return m_target; }

    // The field that shows now takes the node; a field going away lets go only of its own hold.
    Q_INVOKABLE void attach(QObject *field);
    Q_INVOKABLE void detach(QObject *field);
    // Asks the attached field to take the keyboard focus; false when none is attached.
    Q_INVOKABLE bool requestFocus();

signals:
    void targetChanged();
    // The attached field takes the focus when it hears this.
    void focusRequested();

private:
    QPointer<QObject> m_target;
};
