// The texts a host hands to the reaction picker, in its own language.
#pragma once

#include "reaction_catalog.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ReactionPickerLabels {
    Q_GADGET
    QML_VALUE_TYPE(reactionPickerLabels)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString searchHint MEMBER searchHint)
    Q_PROPERTY(QString clear MEMBER clear)
    Q_PROPERTY(QString noResults MEMBER noResults)
    Q_PROPERTY(QString recent MEMBER recent)
    Q_PROPERTY(QString skinTone MEMBER skinTone)
public:
    QString title;
    QString searchHint;
    QString clear;
    QString noResults;
    QString recent;
    QString skinTone;
    QHash<ReactionCategoryKey, QString> categoryNames;

    // The category's text, or the key's own name when the host gave none.
    QString category(ReactionCategoryKey key) const;
    Q_INVOKABLE QString category(int key) const { return category(ReactionCategoryKey(key)); }

    // From a plain map with the field names as keys; "categoryNames" maps key names to texts.
    static ReactionPickerLabels fromMap(const QVariantMap &map);

    friend bool operator==(const ReactionPickerLabels &, const ReactionPickerLabels &) = default;
};
