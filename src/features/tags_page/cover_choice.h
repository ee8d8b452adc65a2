// Choosing a cover picture for a tag or a tag group: the source (the library or a file on disk),
// then the asset picker, or the file dialog and an import of that one file. The imported picture
// joins the library and shows in the grid; a failed import is toasted.
#pragma once

#include "icon_picker_controller.h"
#include "theme/theme.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class AppScope;

struct CoverChoice {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    QPointer<QuontaSnackBar> toasts;
    QPointer<Localization> localization;
    // Told while an import runs.
    std::function<void(bool)> busy;
};

// The chosen asset's id; nothing when the user backed out or the import failed.
QCoro::Task<std::optional<QString>> chooseCover(CoverChoice choice);
// The same from a known source ("library" or "disk").
QCoro::Task<std::optional<QString>> chooseCoverFrom(CoverChoice choice, QString source);

// Runs the choice for an editor object: `busy` while a file imports, `chosen` with the asset's id;
// neither once `owner` is gone.
void pickCoverFor(QObject *owner, CoverChoice choice, std::function<void(QString)> chosen);
// The same for an editor (a tag's, a tag group's): the window comes from its dependencies, and
// `saving` and `cover` are its fields, each write told by its `publish()`.
template<class Editor, class Cover>
void pickCoverInto(Editor *editor, const typename Editor::Dependencies &deps, bool &saving, Cover &cover)
{
    pickCoverFor(editor,
                 {.scope = deps.scope, .dialogs = deps.dialogs, .toasts = deps.toasts, .localization = deps.localization,
                  .busy =
                      [editor, &saving](bool busy) {
                          saving = busy;
                          editor->publish();
                      }},
                 [editor, &cover](QString chosen) {
                     cover = std::move(chosen);
                     editor->publish();
                 });
}
// A field of an editor written from QML: only a new value is kept and told.
template<class Editor, class T>
void assignField(Editor &editor, T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    editor.publish();
}
// What the icon picker needs from the window of an editor.
IconPickerController::Dependencies iconPickerDependencies(const QPointer<AppScope> &scope, const QPointer<DialogHost> &dialogs,
                                                          const QPointer<Localization> &localization, const QPointer<Theme> &theme);
