// The window's toast as the core's commands and keys see it: WindowMessages, which the core
// declares and the kit fills here, so the core needs nothing of the kit.
#pragma once

#include "core/utils/qml_facade.h"
#include "core/utils/window_messages.h"
#include "widgets/quonta_snack_bar.h"

class ToastMessages final : public WindowMessages {
public:
    explicit ToastMessages(QuontaSnackBar &toast) : WindowMessages(&toast), m_toast(toast) {}

    void showText(const QString &message) override { m_toast.showMessage(message); }

    // Hands `toast` to `engine` as the window's QuontaSnackBar and as its WindowMessages.
    static void provide(QJSEngine &engine, QuontaSnackBar *toast)
    {
        quonta::provideToQml(engine, toast);
        auto *messages = toast->findChild<ToastMessages *>(QString(), Qt::FindDirectChildrenOnly);
        if (!messages)
            messages = new ToastMessages(*toast);
        quonta::provideToQml<WindowMessages>(engine, messages);
    }

private:
    QuontaSnackBar &m_toast;
};
