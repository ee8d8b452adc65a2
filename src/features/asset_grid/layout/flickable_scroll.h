// A Flickable's vertical scroll read and set through its properties (its class is not public
// API), with offsets counted from the top of the content.
#pragma once

#include <QQuickItem>
#include <algorithm>

struct FlickableScroll {
    double offset = 0;
    double maxExtent = 0;
    double extentAfter = 0; // content below the viewport's lower edge
};

inline FlickableScroll flickableScroll(const QQuickItem &flickable)
{
    const double offset = flickable.property("contentY").toDouble() - flickable.property("originY").toDouble();
    const double content = flickable.property("contentHeight").toDouble();
    const double viewport = flickable.height();
    return {offset, std::max(0.0, content - viewport), content - offset - viewport};
}

inline void setFlickableOffset(QQuickItem &flickable, double offset)
{
    flickable.setProperty("contentY", offset + flickable.property("originY").toDouble());
}
