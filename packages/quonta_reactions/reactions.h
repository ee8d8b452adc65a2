// The reactions package's helpers for QML views.
#pragma once

#include "reaction_picker_labels.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Reactions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString favoriteHeart READ favoriteHeart CONSTANT)
    Q_PROPERTY(QVariantList categoryKeys READ categoryKeys CONSTANT)
public:
    using QObject::QObject;

    static QString favoriteHeart();
    static QVariantList categoryKeys();

    // Grid columns for a width: one per 52 px, never fewer than 5 nor more than 10.
    Q_INVOKABLE static int columnsFor(qreal width);
    // A string or null (none).
    Q_INVOKABLE static QVariant select(const QVariant &value);
    Q_INVOKABLE static bool isFavorite(const QVariant &value);
    Q_INVOKABLE static ReactionPickerLabels labels(const QVariantMap &map);
};
