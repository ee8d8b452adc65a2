/*
 * Holds the working copy of one tag group while its dialog is open, and writes it back on Save.
 * The launcher at the end looks a group up by id, gathers the services and starts the dialog; the
 * constructor copies the group into plain members that setters and pickers change, and publish
 * tells QML. Nothing reaches the provider until saveNow, which creates the group if it has no id
 * yet and then updates it. The provider calls and the clock are replaceable functions, filled in
 * by the constructor where the caller left them empty.
 */
#include "tag_group_editor.h"

#include "cover_choice.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/runtime/runtime_scope.h"
#include "core/tags/tags_scope.h"
#include "core/utils/qml_facade.h"
#include "icon_picker_dialog.h"
#include "localization/localization.h"
#include "logic/tag_group_editor_logic.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QDateTime>
#include <QQmlEngine>

TagGroupEditor::TagGroupEditor(Dependencies dependencies, std::optional<TagGroup> group, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    if (group) {
        m_groupId = group->id;
        m_name = group->name;
        m_webKey = group->webKey.value_or(QString());
        m_orderText = QString::number(group->displayOrder);
        m_color = taggroupedit::parseGroupColor(group->color);
        // An empty stored icon id counts as no icon; collect does the reverse and sends no icon as
        // an empty string.
        m_iconId = group->icon && !group->icon->isEmpty() ? group->icon : std::nullopt;
        m_coverAssetId = group->coverAssetId;
        m_showInLibrary = group->showInLibrary;
        m_showInDetails = group->showInDetails;
        m_alwaysShowInDetails = group->alwaysShowInDetails;
        m_mandatoryImage = group->mandatoryImage;
        m_mandatoryDescription = group->mandatoryDescription;
        m_mandatoryLinks = group->mandatoryLinks;
        QString error;
        m_fields = taggroupedit::decodeSchema(group->customFieldsSchema, &error);
        if (!error.isEmpty())
            qDebug().noquote() << "Failed to parse customFieldsSchema:" << error;
    }
    m_title = group ? fillMessage(texts().tagGroupEditorEditTitle(), {{QStringLiteral("name"), group->name}})
                    : texts().tagGroupEditorCreateTitle();
    // A reference, so the defaults land in m_deps. They capture the guarded scope pointer instead
    // of `this`, since a save can outlive the editor; with the scope gone they report failure.
    Calls &calls = m_deps.calls;
    QPointer<AppScope> scope = m_deps.scope;
    if (!calls.createGroup)
        calls.createGroup = [scope](QString name, std::optional<QString> color, std::optional<QString> cover) -> QCoro::Task<std::optional<TagGroup>> {
            if (!scope)
                co_return std::nullopt;
            co_return co_await TagsScope::of(*scope).tagGroupProvider()->createGroup(name, color, cover);
        };
    if (!calls.updateGroup)
        calls.updateGroup = [scope](QString groupId, TagGroupEdit edit) -> QCoro::Task<bool> {
            if (!scope)
                co_return false;
            co_return co_await TagsScope::of(*scope).tagGroupProvider()->updateGroup(groupId, edit);
        };
    if (!calls.lastError)
        calls.lastError = [scope]() {
            return scope ? TagsScope::of(*scope).tagGroupProvider()->peek().errorMessage() : QString();
        };
    if (!calls.now)
        calls.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Comes last, once every member and the title have their starting values.
    m_notifier.prime(*this);
}

const AppLocalizations &TagGroupEditor::texts() const
{
    return m_deps.localization ? m_deps.localization->current() : Localization::textsFor(nullptr);
}

void TagGroupEditor::toast(const QString &message) const
{
    if (m_deps.toasts)
        m_deps.toasts->showMessage(message);
}

QColor TagGroupEditor::iconInk() const
{
    // Without a chosen colour the icon takes a theme colour, or gray when there is no theme.
    if (!m_color)
        return m_deps.theme ? m_deps.theme->current().colorScheme().onSurfaceVariant : QColor(Qt::gray);
    // The estimated brightness of the colour: light ones get black ink.
    const double brightness = (m_color->red() * 299 + m_color->green() * 587 + m_color->blue() * 114) / 1000.0;
    // The weights add up to 1000, so brightness runs from 0 to 255. Yellow (255, 235, 59) gives
    // 220.9 and black ink; blue (33, 150, 243) gives 125.6 and white ink.
    return brightness > 128 ? QColor::fromRgbF(0, 0, 0, 0.87f) : QColor(Qt::white);
}

void TagGroupEditor::clearCover()
{
    // The empty id passes through collect unchanged, so the next save carries it.
    m_coverAssetId = QString();
    publish();
}

void TagGroupEditor::pickCover()
{
    pickCoverInto(this, m_deps, m_saving, m_coverAssetId);
}

void TagGroupEditor::openIconPicker()
{
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with this temporary lambda at the first suspension.
    [](QPointer<TagGroupEditor> self) -> QCoro::Task<void> {
        if (!self || !self->m_deps.dialogs)
            co_return;
        IconPickerController::Options options;
        options.currentColor = self->m_color;
        options.currentIconId = self->m_iconId;
        auto show = IconPickerDialog::show(iconPickerDependencies(self->m_deps.scope, self->m_deps.dialogs, self->m_deps.localization,
                                                                  self->m_deps.theme),
                                           options);
        const std::optional<IconPickerResult> result = co_await show;
        // The editor may have been deleted while the picker was open. A picker closed without a
        // result leaves icon and colour as they were.
        if (!self || !result)
            co_return;
        self->m_iconId = result->iconId;
        self->m_color = result->color;
        self->publish();
    }(this);
}

void TagGroupEditor::setShowOnCard(int index, bool on)
{
    if (index < 0 || index >= m_fields.size())
        return;
    // QJsonArray hands out elements by value, so the changed copy has to be put back with replace.
    QJsonObject field = m_fields.at(index).toObject();
    field.insert(QStringLiteral("show_on_card"), on);
    m_fields.replace(index, field);
    publish();
}

void TagGroupEditor::removeField(int index)
{
    if (index < 0 || index >= m_fields.size())
        return;
    // Later fields move down by one: after removing index 1 of three, the former index 2 is index
    // 1. Indexes held from before are stale.
    m_fields.removeAt(index);
    publish();
}

// Gives the dialog a detached copy to edit; m_fields stays unchanged until saveField gets the
// draft back. An index outside the list, such as -1, yields a new field instead.
QVariantMap TagGroupEditor::fieldDraft(int index) const
{
    if (index >= 0 && index < m_fields.size())
        return m_fields.at(index).toObject().toVariantMap();
    return taggroupedit::newField(m_deps.calls.now()).toVariantMap();
}

bool TagGroupEditor::saveField(int index, const QVariantMap &draft, const QString &name, const QString &type)
{
    if (!taggroupedit::saveField(m_fields, index, QJsonObject::fromVariantMap(draft), name, type))
        return false;
    publish();
    return true;
}

QString TagGroupEditor::typeLabel(const QString &type) const
{
    return texts().select(QStringLiteral("customFieldTypeLabel"), type);
}

QStringList TagGroupEditor::fieldTypes() const
{
    return taggroupedit::fieldTypes();
}

// Same order as fieldTypes, so one index fits both lists.
QStringList TagGroupEditor::fieldTypeLabels() const
{
    QStringList labels;
    for (const QString &type : taggroupedit::fieldTypes())
        labels << typeLabel(type);
    return labels;
}

bool TagGroupEditor::tabsShowNames(double width) const
{
    return taggroupedit::tabsShowNames(width);
}

TagGroupEdit TagGroupEditor::collect() const
{
    TagGroupEdit edit;
    edit.name = m_name.trimmed();
    edit.color = taggroupedit::groupColorText(m_color);
    edit.showInLibrary = m_showInLibrary;
    edit.showInDetails = m_showInDetails;
    edit.alwaysShowInDetails = m_alwaysShowInDetails;
    const QString webKey = m_webKey.trimmed();
    // A web key of blanks trims to nothing and is sent as no value; " team " is sent as "team".
    edit.webKey = webKey.isEmpty() ? std::nullopt : std::optional<QString>(webKey);
    edit.mandatoryImage = m_mandatoryImage;
    edit.mandatoryDescription = m_mandatoryDescription;
    edit.mandatoryLinks = m_mandatoryLinks;
    edit.displayOrder = taggroupedit::parseDisplayOrder(m_orderText);
    edit.icon = m_iconId.value_or(QString());
    edit.customFieldsSchema = taggroupedit::encodeSchema(m_fields);
    edit.coverAssetId = m_coverAssetId;
    return edit;
}

void TagGroupEditor::save()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    saveNow();
}

QCoro::Task<bool> TagGroupEditor::saveNow()
{
    // No suspension lies between this check and setting m_saving, so two saves of one editor
    // cannot overlap.
    if (m_saving)
        co_return false;
    if (m_name.trimmed().isEmpty()) {
        toast(texts().tagGroupEditorNameEmpty());
        co_return false;
    }
    QPointer<TagGroupEditor> self(this);
    m_saving = true;
    publish();
    // Taken before the first wait, so edits made while the calls run are not part of this save.
    const TagGroupEdit edit = collect();
    // A copy, because the functions are still needed after a wait, when the editor may be gone.
    const Calls calls = m_deps.calls;
    auto fail = [self, calls] {
        if (!self)
            return false;
        // Cleared before the message so that Save can be tried again; the edits stay in place.
        self->m_saving = false;
        self->publish();
        self->toast(fillMessage(self->texts().tagGroupEditorSaveError(), {{QStringLiteral("error"), calls.lastError()}}));
        return false;
    };
    // A created group is this dialog's group from then on: a retried Save updates it.
    // The calls go on when the dialog is closed meanwhile; only its own updates are skipped.
    std::optional<QString> groupId = m_groupId;
    // Creation takes just name, colour and cover, so the update below also runs for a new group to
    // write the rest. If creation succeeds and the update fails, the id is already kept and the
    // next Save skips creation.
    if (!groupId) {
        auto create = calls.createGroup(*edit.name, edit.color, edit.coverAssetId);
        const std::optional<TagGroup> created = co_await create;
        if (!created)
            co_return fail();
        groupId = created->id;
        if (self) {
            self->m_groupId = groupId;
            self->publish();
        }
    }
    auto update = calls.updateGroup(*groupId, edit);
    const bool updated = co_await update;
    if (!updated)
        co_return fail();
    if (self) {
        self->m_saving = false;
        self->publish();
        emit self->saved();
    }
    co_return true;
}

QCoro::Task<void> TagGroupEditor::show(Dependencies dependencies, std::optional<TagGroup> group)
{
    // Copied out first, since the dependencies are moved into the editor below.
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return;
    auto *editor = new TagGroupEditor(std::move(dependencies), std::move(group));
    // The editor has no parent, so ownership is pinned to C++ to keep the QML garbage collector
    // from deleting it. It is released here after the dialog closes.
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership);
    auto shown = dialogs->show(QStringLiteral("Quonta.TagsPage"), QStringLiteral("TagGroupEditorDialog"),
                               {{QStringLiteral("editor"), QVariant::fromValue(editor)}});
    co_await shown;
    editor->deleteLater();
}

DialogHost *TagGroupEditorLauncher::dialogs() const
{
    return qobject_cast<DialogHost *>(m_dialogs.data());
}

void TagGroupEditorLauncher::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void TagGroupEditorLauncher::open(const QString &groupId)
{
    if (!m_scope || !dialogs())
        return;
    std::optional<TagGroup> group;
    if (!groupId.isEmpty()) {
        for (const TagGroup &g : TagsScope::of(*m_scope).tagGroupProvider()->peek().valueOr({}))
            if (g.id == groupId)
                group = g;
        // An unknown id opens nothing; going on would show the create dialog, which is meant for
        // an empty id.
        if (!group)
            return;
    }
    // Without an engine the three services are null, which the editor copes with: messages are
    // skipped, and texts and icon colour use their fallbacks.
    QQmlEngine *engine = qmlEngine(this);
    TagGroupEditor::Dependencies deps{.scope = m_scope,
                                      .dialogs = dialogs(),
                                      .toasts = engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr,
                                      .localization = engine ? quonta::providedToQml<Localization>(engine) : nullptr,
                                      .theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr};
    TagGroupEditor::show(std::move(deps), std::move(group));
}

void TagGroupEditor::setName(const QString &value)
{
    // Stored as typed; trimming waits until collect, so the text does not change under the cursor.
    assignField(*this, m_name, value);
}

void TagGroupEditor::setWebKey(const QString &value)
{
    assignField(*this, m_webKey, value);
}

void TagGroupEditor::setOrderText(const QString &value)
{
    // Kept as text while typing and turned into a number by collect.
    assignField(*this, m_orderText, value);
}

void TagGroupEditor::setShowInLibrary(bool value)
{
    assignField(*this, m_showInLibrary, value);
}

void TagGroupEditor::setShowInDetails(bool value)
{
    assignField(*this, m_showInDetails, value);
}

void TagGroupEditor::setAlwaysShowInDetails(bool value)
{
    assignField(*this, m_alwaysShowInDetails, value);
}

void TagGroupEditor::setMandatoryImage(bool value)
{
    assignField(*this, m_mandatoryImage, value);
}

void TagGroupEditor::setMandatoryDescription(bool value)
{
    assignField(*this, m_mandatoryDescription, value);
}

void TagGroupEditor::setMandatoryLinks(bool value)
{
    assignField(*this, m_mandatoryLinks, value);
}
AppScope *TagGroupEditor::scope() const { return m_deps.scope; }
