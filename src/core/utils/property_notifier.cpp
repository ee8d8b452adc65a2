/*
 * Compares an object's notifying properties with a remembered snapshot and emits the signals of
 * those that changed. readAll() builds the snapshot, prime() stores one silently, and publish()
 * takes a new one, compares by position and keeps it for the next round.
 */
#include "property_notifier.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QSet>

namespace {
// objectName and the other properties QObject itself declares are not the owner's state.
int firstOwnProperty()
{
    return QObject::staticMetaObject.propertyCount();
}

// The signal is invoked without arguments, so one that takes parameters is left out.
bool followed(const QMetaProperty &property)
{
    return property.hasNotifySignal() && !property.isConstant() && property.notifySignal().parameterCount() == 0;
}
} // namespace

QList<QVariant> PropertyNotifier::readAll(const QObject &owner) const
{
    const QMetaObject *meta = owner.metaObject();
    QList<QVariant> values;
    values.reserve(meta->propertyCount() - firstOwnProperty());
    for (int i = firstOwnProperty(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // An empty placeholder keeps positions aligned: entry i always belongs to property
        // firstOwnProperty() + i.
        values.append(followed(property) ? property.read(&owner) : QVariant());
    }
    return values;
}

void PropertyNotifier::prime(const QObject &owner)
{
    m_published = readAll(owner);
}

void PropertyNotifier::publish(QObject &owner)
{
    QList<QVariant> now = readAll(owner);
    const QMetaObject *meta = owner.metaObject();
    QSet<int> emitted;
    for (int i = 0; i < now.size(); ++i) {
        // Without a prior prime() the snapshot is empty, so every followed property counts as
        // changed.
        if (i < m_published.size() && now.at(i) == m_published.at(i))
            continue;
        const QMetaProperty property = meta->property(firstOwnProperty() + i);
        if (!followed(property) || emitted.contains(property.notifySignalIndex()))
            continue;
        emitted.insert(property.notifySignalIndex());
        property.notifySignal().invoke(&owner, Qt::DirectConnection);
    }
    m_published = std::move(now);
}
