// The dialog that merges another library into the open one or imports chosen assets from it.
#pragma once

#include "library_merge_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LibraryMergeDialog {
public:
    // Shows the dialog over the window (a tap outside closes it) with a controller of its own,
    // which goes when the dialog closes; completes then.
    static QCoro::Task<void> show();
};

// The source selector's folder choice, for the dialog's views.
class MergeSourcePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit MergeSourcePicker(QObject *parent = nullptr) : QObject(parent) {}
    // Picks an existing library folder titled `title` and makes it the controller's source.
    Q_INVOKABLE void pickInto(LibraryMergeController *controller, const QString &title);
};
