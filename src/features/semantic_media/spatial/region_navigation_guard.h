// Keeps an unsaved region from being lost: `resolveRegionDraft` asks what to do with an image's
// draft (keep editing, discard, save) before anything leaves or resets its editor, and
// `RegionNavigationGuard` puts the same question before every move of the window's history
// while the regions tool runs, and makes Back close the tool first.
#pragma once

#include "core/navigation/filter_history.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

class DialogHost;
class MediaToolSessionController;
class RegionEditorController;

// Shows the question; answers "keep", "discard", "save" or none (dismissed). `canSave` enables
// "Save changes".
using RegionDraftQuestion = std::function<QCoro::Task<std::optional<QString>>(bool canSave)>;

// The question in the window's dialogs ("Unsaved region").
RegionDraftQuestion regionDraftDialog(QPointer<DialogHost> dialogs);

// True when the caller may go on: no draft, the draft discarded, or saved. False while saving,
// when the user keeps editing, or when the save failed (the draft stays with its error).
QCoro::Task<bool> resolveRegionDraft(QPointer<RegionEditorController> editor, std::optional<QSizeF> sourceSize,
                                     RegionDraftQuestion ask);

class RegionNavigationGuard : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        QPointer<FilterHistory> history;
        QPointer<MediaToolSessionController> session;
        std::function<RegionEditorController *(const QString &assetId)> editor;
        // The image's pixel size, when known.
        std::function<std::optional<QSizeF>(const QString &assetId)> sourceSize;
        RegionDraftQuestion ask;
    };

    // Registered with the history for the guard's lifetime.
    explicit RegionNavigationGuard(Dependencies deps, QObject *parent = nullptr);
    ~RegionNavigationGuard() override;

    bool resolving() const { return m_resolving; }

private:
    bool guard(const FilterHistory::RetryCallback &retry);
    bool back();
    RegionEditorController *sessionEditor() const;
    // Asks once; `then` runs with the answer while the guard lives.
    void ask(RegionEditorController *editor, std::function<void(bool)> then);

    Dependencies m_deps;
    bool m_resolving = false;
};
