// What the hover previews' window tests share: the QML modules a card and its hover layer load,
// and finding a shown item by name.
#pragma once

#include "widgets/offscreen_stage.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedPicturesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedWebpPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetHoverPlugin)

inline QQuickItem *visibleNamed(QQuickItem *root, const QString &name)
{
    QQuickItem *item = childNamed(root, name);
    return item && item->isVisible() ? item : nullptr;
}
