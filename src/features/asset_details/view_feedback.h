// What a state made in C++ needs from the view that opened it: the window's texts and toast,
// reached through that view's QML engine, and whether the view is still there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppLocalizations;
class QuontaSnackBar;

struct ViewFeedback {
    QPointer<QObject> view;

    bool shown() const { return !view.isNull(); }
    const AppLocalizations &texts() const;
    QuontaSnackBar *snackBar() const;
    // Shown only while the view exists.
    void toast(const QString &message) const;
};
