// What shows a short message over a window: its toast. The commands and the keyboard layer,
// which sit below the kit, find it in the window's QML engine under this name
// (quonta::providedToQml<WindowMessages>); the kit hands its toast there (widgets/toast_messages.h).
#pragma once

#include <QObject>
#include <QString>

class WindowMessages : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Never fails towards the caller; a window that cannot show it shows nothing.
    virtual void showText(const QString &message) = 0;
};
