/*
 * Holds back navigation while the regions tool has an unsaved draft, and resumes it once the user
 * has answered. The history calls guard before a move and back for the Back action; both look up
 * the editor of the running session and, if it has a draft, hand a continuation to ask. That runs
 * resolveRegionDraft, which puts the question and discards or saves, then calls the continuation
 * with the outcome. m_resolving is shared by both paths, so one question is open at a time.
 */
#include "region_navigation_guard.h"

#include "features/media_tools/logic/media_tool_session.h"
#include "region_editor_controller.h"
#include "widgets/qml_dialog.h"

RegionDraftQuestion regionDraftDialog(QPointer<DialogHost> dialogs)
{
    return [dialogs](bool canSave) -> QCoro::Task<std::optional<QString>> {
        // No dialog host counts as no answer, which resolveRegionDraft treats as keep editing.
        if (!dialogs)
            co_return std::nullopt;
        auto showing = dialogs->show(QStringLiteral("Quonta.SemanticMedia"), QStringLiteral("UnsavedRegionDialog"),
                                     {{QStringLiteral("canSave"), canSave}});
        const QVariant answer = co_await showing;
        // A dialog closed without a choice yields no string, and so no answer.
        if (answer.typeId() != QMetaType::QString)
            co_return std::nullopt;
        co_return answer.toString();
    };
}

QCoro::Task<bool> resolveRegionDraft(QPointer<RegionEditorController> editor, std::optional<QSizeF> sourceSize,
                                     RegionDraftQuestion ask)
{
    if (!editor || editor->saving())
        co_return false;
    if (!editor->hasDraft())
        co_return true;
    // Saving needs the image's pixel size; while that is unknown the question is still asked, with
    // saving disabled.
    const bool canSave = sourceSize && editor->canSave(*sourceSize);
    auto asking = ask(canSave);
    const std::optional<QString> answer = co_await asking;
    // The editor may have been destroyed while the question was open, hence the second check after
    // the wait.
    if (!editor)
        co_return false;
    if (answer == QLatin1String("discard")) {
        editor->cancel();
        co_return true;
    }
    // Without a size, a "save" answer falls through to false and the draft stays.
    if (answer == QLatin1String("save") && sourceSize) {
        auto saving = editor->save(*sourceSize);
        co_return co_await saving;
    }
    co_return false;
}

RegionNavigationGuard::RegionNavigationGuard(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (m_deps.history) {
        m_deps.history->addNavigationGuard(this, &RegionNavigationGuard::guard);
        m_deps.history->addBackHandler(this, &RegionNavigationGuard::back);
    }
}

RegionNavigationGuard::~RegionNavigationGuard()
{
    // The history may have died before the guard; the QPointer is then null and there is nothing
    // to unregister.
    if (m_deps.history) {
        m_deps.history->removeNavigationGuard(this, &RegionNavigationGuard::guard);
        m_deps.history->removeBackHandler(this, &RegionNavigationGuard::back);
    }
}

// Null unless the regions tool is the running one, which lets both handlers ignore other tools.
RegionEditorController *RegionNavigationGuard::sessionEditor() const
{
    if (!m_deps.session || m_deps.session->toolId() != QLatin1String(MediaToolIds::regions))
        return nullptr;
    return m_deps.editor(m_deps.session->assetId());
}

void RegionNavigationGuard::ask(RegionEditorController *editor, std::function<void(bool)> then)
{
    m_resolving = true;
    const QString assetId = editor->assetId();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // whereas captures would live in the lambda object, which is gone once ask returns and the
    // coroutine is still waiting.
    auto run = [](QPointer<RegionNavigationGuard> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
                  RegionDraftQuestion question, std::function<void(bool)> then) -> QCoro::Task<void> {
        auto resolving = resolveRegionDraft(editor, size, std::move(question));
        const bool goOn = co_await resolving;
        if (!self)
            co_return;
        // Cleared before the continuation runs, so that a navigation it triggers can ask again if
        // a draft is present.
        self->m_resolving = false;
        then(goOn);
    };
    run(this, editor, m_deps.sourceSize ? m_deps.sourceSize(assetId) : std::nullopt, m_deps.ask, std::move(then));
}

// True lets the move go on, false stops it. A stopped move is repeated through retry only after
// the draft was discarded or saved; one stopped by a running save is not repeated from here.
bool RegionNavigationGuard::guard(const FilterHistory::RetryCallback &retry)
{
    RegionEditorController *editor = sessionEditor();
    if (!editor)
        return true;
    if (editor->saving())
        return false;
    if (!editor->hasDraft())
        return true;
    // A further move while the question is open is stopped too, but its retry is dropped: the
    // answer resumes the first move.
    if (!m_resolving)
        ask(editor, [retry](bool goOn) {
            if (goOn)
                retry();
        });
    return false;
}

bool RegionNavigationGuard::back()
{
    RegionEditorController *editor = sessionEditor();
    if (!editor)
        return false;
    // Back is consumed without effect while a save or a question is pending.
    if (editor->saving() || m_resolving)
        return true;
    if (!editor->hasDraft()) {
        m_deps.session->close();
        return true;
    }
    // Remembered now because the session may move to another image before the answer arrives.
    const QString assetId = m_deps.session->assetId();
    QPointer<MediaToolSessionController> session = m_deps.session;
    ask(editor, [session, assetId](bool goOn) {
        // Only the session Back was pressed in: another tool or image opened meanwhile stays.
        if (goOn && session && session->assetId() == assetId && session->toolId() == QLatin1String(MediaToolIds::regions))
            session->close();
    });
    return true;
}
