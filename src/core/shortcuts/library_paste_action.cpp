#include "core/shortcuts/library_paste_action.h"

#include <QQuickItem>
#include <QQuickWindow>

void LibraryPasteAction::invoke(const Intent &)
{
    // A text field that has the focus keeps its ordinary paste.
    auto *holder = qobject_cast<QQuickItem *>(parent());
    QQuickItem *focus = holder && holder->window() ? holder->window()->activeFocusItem() : nullptr;
    if (focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))) {
        QMetaObject::invokeMethod(focus, "paste");
        return;
    }
    if (m_onPaste)
        m_onPaste();
    else
        emit pasteRequested();
}
