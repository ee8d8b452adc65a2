// The panel's layout rules as its QML reads them, so the views and the rules' tests agree.
#pragma once

#include "features/asset_details/logic/details_rules.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DetailsLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool actionRowIsWide(qreal width) const { return asset_details::actionRowIsWide(width); }
    Q_INVOKABLE qreal infoLabelColumnWidth(qreal cardWidth) const { return asset_details::infoLabelColumnWidth(cardWidth); }
};
