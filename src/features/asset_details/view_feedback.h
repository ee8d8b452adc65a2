// What a state made in C++ needs from the view that opened it: the window's texts and toast,
// reached through that view's QML engine, and whether the view is still there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppLocalizations;
class Localization;
class QuontaSnackBar;

struct ViewFeedback {
    QPointer<QObject> view;

    bool shown() const { return !view.isNull(); }
    const AppLocalizations &texts() const;
    QuontaSnackBar *snackBar() const;
    // The window's language, whose `changed` a state follows to redo its texts; null outside a window.
    Localization *localization() const;
    // Shown only while the view exists.
    void toast(const QString &message) const;
};
