// Opening the help center: a modal dialog in the window's root overlay, on the section asked
// for, closed by its close control or a click on the barrier around it. The activity bar's Help
// item opens the support section; the settings window's support page opens the suggestion and
// bug-report sections.
#pragma once

#include "help_center_feedback.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

class HelpCenterDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Shows the help center in the window of `context`; completes when it closes (at once when
    // that window shows no dialogs).
    static QCoro::Task<void> open(const QObject *context, HelpCenterSection initialSection = HelpCenterSection::support);

    // From QML: HelpCenterDialog.show(item, HelpCenterSection.Bug), without waiting.
    Q_INVOKABLE void show(QQuickItem *context, HelpCenterSectionNs::Key initialSection = HelpCenterSectionNs::Key::Support) const;
};
