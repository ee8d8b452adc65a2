/*
 * Looks up the window's texts, snack bar and language through the opening view, giving null for
 * the latter two when the view or its QML engine is gone.
 */
#include "view_feedback.h"

#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"

#include <QQmlEngine>

const AppLocalizations &ViewFeedback::texts() const { return Localization::textsFor(view.data()); }

QuontaSnackBar *ViewFeedback::snackBar() const
{
    const QQmlEngine *engine = view ? qmlEngine(view.data()) : nullptr;
    return engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr;
}

Localization *ViewFeedback::localization() const
{
    const QQmlEngine *engine = view ? qmlEngine(view.data()) : nullptr;
    return engine ? quonta::providedToQml<Localization>(engine) : nullptr;
}

void ViewFeedback::toast(const QString &message) const
{
    // A message arriving after the view is destroyed is dropped silently.
    if (auto *bar = shown() ? snackBar() : nullptr)
        bar->showMessage(message);
}
