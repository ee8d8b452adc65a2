// A dialog one feature shows for others that cannot link it: the feature that owns the dialog
// registers its opener once, the others open it through this and offer nothing while none is
// registered (a program or test without that feature).
#pragma once

#include <QObject>
#include <functional>

class AppScope;

template<class Request>
class RegisteredOpener {
public:
    // `dialogs` is the window's DialogHost.
    using Opener = std::function<void(QObject *dialogs, AppScope &scope, Request request)>;

    static void setOpener(Opener opener) { slot() = std::move(opener); }
    static bool available() { return bool(slot()); }
    // false when no opener is registered or there is no window to show it in.
    static bool open(QObject *dialogs, AppScope &scope, Request request)
    {
        if (!slot() || !dialogs)
            return false;
        slot()(dialogs, scope, std::move(request));
        return true;
    }

private:
    static Opener &slot()
    {
        static Opener opener;
        return opener;
    }
};
