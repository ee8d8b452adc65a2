/*
 * Shows the tags assigned to one record inside an asset and writes changes to them. A change of
 * kind, id or library calls for a new follow(), which drops the former record's data and
 * subscribes to its assignments and to the tag list. Each report from either runs rebuild(), which
 * joins the two into chip rows and publishes the properties. Adding and removing run as coroutines
 * that mark the tag in m_inFlight, await the engine and then patch m_assignments, so chips and
 * picker agree before a reread arrives. A result reaches the list only if the section still exists
 * and still shows the same record.
 */
#include "scoped_tags_section.h"

#include "core/providers/app_scope.h"
#include "core/tags/tag_picker.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The last function gives the assignment id as the row's key. A tag id would not do: the same tag
// can be assigned twice, and two rows would then share one key.
ScopedTagChipRows::ScopedTagChipRows(QObject *parent)
    : ListModel<ScopedTagChip>({{"assignmentId", [](const ScopedTagChip &c) { return QVariant(c.assignmentId); }},
                                {"tagId", [](const ScopedTagChip &c) { return QVariant(c.tagId); }},
                                {"name", [](const ScopedTagChip &c) { return QVariant(c.name); }},
                                {"colorText", [](const ScopedTagChip &c) { return QVariant(c.color); }},
                                {"starred", [](const ScopedTagChip &c) { return QVariant(c.starred); }}},
                               [](const ScopedTagChip &c) { return c.assignmentId; }, parent)
{
}

namespace scopedtags {

QList<ScopedTagChip> chipsFor(const QList<ScopedTagAssignment> &assignments, const QList<Tag> &tags)
{
    // Holds pointers into `tags`, so it must not outlive this call; the chips copy what they need.
    QHash<QString, const Tag *> byId;
    for (const Tag &t : tags)
        byId.insert(t.id, &t);
    QList<ScopedTagChip> out;
    // The order comes from the assignments, not from the tags. With a1 of t2, a2 of t9 and a3 of
    // t1, and only t1 and t2 known, the chips are a1, then a3.
    for (const ScopedTagAssignment &a : assignments) {
        const Tag *tag = byId.value(a.tagId);
        if (!tag)
            continue;
        out.append({.assignmentId = a.id, .tagId = tag->id, .name = tag->name, .color = tag->color.value_or(QString()),
                    .starred = tag->isStarred});
    }
    return out;
}

std::optional<ScopedTagAssignment> assignmentToToggle(const QList<ScopedTagAssignment> &assignments, const QString &tagId)
{
    // Searched from the end, so the latest wins: for a1 of t1, a2 of t2 and a3 of t1, a choice of
    // t1 gives a3. With a3 removed, a1 still makes the tag count as assigned.
    for (auto it = assignments.crbegin(); it != assignments.crend(); ++it)
        if (it->tagId == tagId)
            return *it;
    return std::nullopt;
}

} // namespace scopedtags

namespace {
const QString kCouldNotRemove = QStringLiteral("Could not remove tag");
}

ScopedTagsSectionState::ScopedTagsSectionState(QObject *parent) : AssetViewState(parent), m_chips(new ScopedTagChipRows(this))
{
    m_notifier.prime(*this);
}

ScopedTagsSectionState::~ScopedTagsSectionState() = default;

void ScopedTagsSectionState::setScopeKind(ScopeKind kind)
{
    // Without this test, writing the same value again would drop the chips and read the list anew.
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit scopeKindChanged();
    refollow();
}

void ScopedTagsSectionState::setScopeId(const QString &id)
{
    if (m_scopeId == id)
        return;
    m_scopeId = id;
    emit scopeIdChanged();
    refollow();
}

std::optional<SemanticScopeRef> ScopedTagsSectionState::scopeRef() const
{
    // An empty id means no record, whatever the kind. Adding and removing stop on this result, and
    // follow() then opens no source.
    if (m_scopeId.isEmpty())
        return std::nullopt;
    switch (m_kind) {
    case ScopeKind::SpatialSelection: return SemanticScopeRef::spatialSelection(m_scopeId);
    case ScopeKind::TemporalSelection: return SemanticScopeRef::temporalSelection(m_scopeId);
    case ScopeKind::TemporalEvent: return SemanticScopeRef::temporalEvent(m_scopeId);
    case ScopeKind::TemporalLandmark: return SemanticScopeRef::temporalLandmark(m_scopeId);
    }
    return std::nullopt;
}

// Another record, library or scope: what was shown goes, and the new record's list is read.
void ScopedTagsSectionState::follow()
{
    // The pending marks go too: one left behind would make choose() ignore that tag on the new
    // record.
    m_source.reset();
    m_assignments.clear();
    m_tags.clear();
    m_inFlight.clear();
    m_status = Status::Loading;
    const auto ref = scopeRef();
    if (m_scope) {
        m_links << connect(m_scope, &AppScope::librarySwitched, this, &ScopedTagsSectionState::refollow);
        if (ref) {
            m_source = SemanticMediaScope::of(*m_scope).scopedTagAssignmentsProvider().get(*ref);
            m_links << connect(m_source.get(), &AsyncProviderBase::stateChanged, this, &ScopedTagsSectionState::rebuild);
            if (auto *tags = TagsScope::of(*m_scope).allTagsProvider())
                m_links << connect(tags, &AsyncProviderBase::stateChanged, this, &ScopedTagsSectionState::rebuild);
        }
    }
    // Run once directly, since a provider that already holds its value need not signal again;
    // without a record, this is what empties the chips.
    rebuild();
}

void ScopedTagsSectionState::rebuild()
{
    if (m_source && m_scope) {
        const auto &state = m_source->state();
        // A value is looked for before an error, so Failed is set only when there is no list to
        // show.
        if (const auto *list = state.valueOrNull()) {
            m_assignments = *list;
            m_status = Status::Ready;
        } else if (state.hasError()) {
            m_status = Status::Failed;
        }
        // Loading keeps the last list: the chips stay until the new one arrives.
        if (auto *tags = TagsScope::of(*m_scope).allTagsProvider())
            if (const auto *list = tags->state().valueOrNull())
                m_tags = *list;
    }
    // Failed shows no chips even though m_assignments keeps its last content. The rows are set
    // before publishing, so whoever hears of the new status finds chips that match it.
    m_chips->setItems(m_status == Status::Failed ? QList<ScopedTagChip>() : scopedtags::chipsFor(m_assignments, m_tags));
    m_notifier.publish(*this);
}

void ScopedTagsSectionState::removeTag(const QString &tagId)
{
    // Searches from the front, unlike the picker, which takes back the latest assignment of the
    // tag.
    for (const ScopedTagAssignment &a : std::as_const(m_assignments))
        if (a.tagId == tagId) {
            removeAssignment(a);
            return;
        }
}

bool ScopedTagsSectionState::pickedInPicker(const QString &tagId) const
{
    // A pending write outranks the list. Its value is true while adding and false while removing,
    // which is the answer itself: a tag being removed is drawn unselected although its assignment
    // is still listed.
    if (auto it = m_inFlight.constFind(tagId); it != m_inFlight.constEnd())
        return *it;
    return scopedtags::assignmentToToggle(m_assignments, tagId).has_value();
}

void ScopedTagsSectionState::choose(const Tag &tag)
{
    if (m_inFlight.contains(tag.id))
        return;
    if (auto assigned = scopedtags::assignmentToToggle(m_assignments, tag.id))
        removeAssignment(*assigned);
    else
        addTag(tag.id);
}

void ScopedTagsSectionState::addTag(const QString &tagId)
{
    const auto ref = scopeRef();
    if (!m_scope || !ref)
        return;
    // Marked before the coroutine is called, because it runs at once up to its first suspension
    // and settled() must find the mark to clear.
    m_inFlight.insert(tagId, true);
    // Everything is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // while captures would go with the temporary lambda when this statement ends.
    [](QPointer<ScopedTagsSectionState> self, QPointer<AppScope> scope, QString assetId, SemanticScopeRef ref,
       QString tagId) -> QCoro::Task<void> {
        const auto settled = [&] {
            if (self && self->scopeRef() == ref)
                self->m_inFlight.remove(tagId);
        };
        try {
            auto adding = SemanticMediaScope::of(*scope).semanticMediaActionsProvider().addScopedTag(assetId, ref, tagId);
            const ScopedTagAssignment made = co_await adding;
            settled();
            // Until the reread arrives, a second choice of the tag in the open picker takes
            // this assignment back instead of making another.
            if (self && self->scopeRef() == ref && !self->m_assignments.contains(made)) {
                // Reached only if a reread has not brought the assignment already, or one
                // assignment would show two chips.
                self->m_assignments.append(made);
                self->rebuild();
            }
        } catch (const std::exception &e) {
            settled();
            if (!self)
                co_return;
            self->closePicker();
            self->showError(QStringLiteral("Could not add tag: ") + errorText(e));
        }
    }(this, m_scope, m_assetId, *ref, tagId);
}

void ScopedTagsSectionState::removeAssignment(const ScopedTagAssignment &assignment)
{
    const auto ref = scopeRef();
    // removeTag() does not look at the pending marks, so this test keeps a second click on a chip
    // from sending the same removal twice.
    if (!m_scope || !ref || m_inFlight.contains(assignment.tagId))
        return;
    m_inFlight.insert(assignment.tagId, false);
    [](QPointer<ScopedTagsSectionState> self, QPointer<AppScope> scope, ScopedTagAssignment assignment,
       SemanticScopeRef ref) -> QCoro::Task<void> {
        const auto settled = [&] {
            if (self && self->scopeRef() == ref)
                self->m_inFlight.remove(assignment.tagId);
        };
        try {
            auto removing = SemanticMediaScope::of(*scope).semanticMediaActionsProvider().removeScopedTag(assignment.id, ref);
            const bool removed = co_await removing;
            settled();
            if (!self)
                co_return;
            // A refusal without an exception: the list stays as it was and, with the mark cleared,
            // the picker draws the tag as assigned again.
            if (!removed) {
                self->showError(kCouldNotRemove);
                co_return;
            }
            if (self->scopeRef() == ref) {
                // Matched by assignment id, so another assignment of the same tag keeps its chip.
                self->m_assignments.removeIf([&](const ScopedTagAssignment &a) { return a.id == assignment.id; });
                self->rebuild();
            }
        } catch (const std::exception &e) {
            settled();
            if (!self)
                co_return;
            self->closePicker();
            self->showError(kCouldNotRemove + QStringLiteral(": ") + errorText(e));
        }
    }(this, m_scope, assignment, *ref);
}

void ScopedTagsSectionState::openPicker(QQuickItem *section)
{
    // The picker's marks come from m_assignments, so it opens only once that list has been read.
    if (!m_scope || !section || !section->window() || m_status != Status::Ready)
        return;
    QPointer<ScopedTagsSectionState> self(this);
    TagPickRequest request;
    request.anchor = section->mapToScene(QPointF(section->width(), 0));
    request.window = section->window()->size();
    request.alignRight = false; // the popup opens to the left of the anchor
    request.view = this;
    // Read at every redraw: a tag chosen in this popup shows its new state at once.
    request.isTagSelected = [self](const Tag &tag) { return self && self->pickedInPicker(tag.id); };
    request.onTagSelected = [self](const Tag &tag) {
        if (self)
            self->choose(tag);
    };
    TagPicker::open(m_dialogs, *m_scope, std::move(request));
}

void ScopedTagsSectionState::closePicker()
{
    if (!m_scope)
        return;
    TagPickerCloser::open(m_dialogs, *m_scope, {});
}

void ScopedTagsSectionState::showError(const QString &message)
{
    // The signal goes out in any case; the snack bar needs a QML engine, which a section made in
    // plain C++ does not have.
    emit messageShown(message);
    const QQmlEngine *engine = qmlEngine(this);
    if (auto *bar = engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr)
        bar->enqueue(message);
}

QColor ScopedTagsSectionState::tagColor(const QString &text, const QColor &fallback) const
{
    const QQmlEngine *engine = qmlEngine(this);
    const ThemeColorRoles roles = themeColorRoles(engine ? quonta::providedToQml<Theme>(engine) : nullptr);
    // chipsFor() stores a tag without a colour as an empty text, turned back into "no value" here.
    return ColorResolver::resolve(text.isEmpty() ? std::nullopt : std::optional<QString>(text), roles, fallback);
}
