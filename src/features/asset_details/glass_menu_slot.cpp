#include "glass_menu_slot.h"

#include "logic/assignment_logic.h"

QPointF GlassMenuSlot::place(QPointF position, QSizeF window, int itemCount) const
{
    return assignment::placeGlassMenu(position, window, itemCount);
}

QPointer<QObject> &GlassMenuSlot::open()
{
    static QPointer<QObject> menu;
    return menu;
}

void GlassMenuSlot::claim(QObject *menu)
{
    QPointer<QObject> before = open();
    open() = menu;
    if (before && before != menu)
        QMetaObject::invokeMethod(before, "close");
}

void GlassMenuSlot::release(QObject *menu)
{
    if (open() == menu)
        open() = nullptr;
}
