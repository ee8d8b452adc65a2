// State that changes in one place (a state record replaced whole, or several members set by one
// action) still gives every property its own NOTIFY signal: `publish` reads each notifying
// property again and emits the signal of those whose value differs from the last publish, so a
// binding re-evaluates only when what it reads changed, and each signal fires once per publish.
#pragma once

#include <QList>
#include <QVariant>

class QObject;

class PropertyNotifier {
public:
    // Takes the owner's current values as the published ones; call once its state is set up.
    void prime(const QObject &owner);
    // Emits the NOTIFY of every property that changed since the last publish (or prime).
    void publish(QObject &owner);

private:
    QList<QVariant> readAll(const QObject &owner) const;

    QList<QVariant> m_published;
};
