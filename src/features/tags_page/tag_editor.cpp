/*
 * Holds a draft of one tag for the editor dialog and writes it to the library on save. show
 * creates the editor, starts load and opens the dialog; loadFrom fills the draft and notes the
 * parents and aliases the tag began with. Edits change only the draft, and saveNow sends the basic
 * info plus the differences from those noted lists, one awaited call after another. The coroutines
 * can outlive the editor, so they hold it through a QPointer and test that after waiting.
 */
#include "tag_editor.h"

#include "core/tags/tag_picker.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/color_resolver.h"
#include "core/utils/signal_wait.h"
#include "cover_choice.h"
#include "icon_picker_dialog.h"
#include "logic/tag_editor_logic.h"
#include "logic/tag_group_editor_logic.h"
#include "quonta_core/property_formatter.h"
#include "theme/theme_color_roles.h"
#include "core/providers/app_scope.h"

#include <QJsonDocument>
#include <QQmlEngine>

TagEditor::TagEditor(Dependencies dependencies, QString tagId, std::optional<TagGroup> group, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_tagId(std::move(tagId)), m_group(std::move(group))
{
    // Operations the caller has supplied are kept, and only the empty ones get a default that
    // works on the scope.
    Calls &calls = m_deps.calls;
    QPointer<AppScope> scope = m_deps.scope;
    // The operations hold the scope by reference: each call makes them for a live scope only.
    auto withOps = [scope](auto run) -> QCoro::Task<void> {
        // Thrown inside the coroutine, so the error surfaces where saveNow awaits the call and
        // ends in its error toast.
        if (!scope)
            throw std::runtime_error("The library is closed");
        TagEditorOperations ops(*scope);
        co_await run(ops);
    };
    if (!calls.updateBasicInfo)
        calls.updateBasicInfo = [withOps](QString id, TagBasicInfo info) {
            return withOps([id, info](TagEditorOperations &ops) { return ops.updateBasicInfo(id, info); });
        };
    if (!calls.addParent)
        calls.addParent = [withOps](QString id, QString parent) {
            return withOps([id, parent](TagEditorOperations &ops) { return ops.addParentOnly(id, parent); });
        };
    if (!calls.removeParent)
        calls.removeParent = [withOps](QString id, QString parent) {
            return withOps([id, parent](TagEditorOperations &ops) { return ops.removeParentOnly(id, parent); });
        };
    if (!calls.addAlias)
        calls.addAlias = [withOps](QString id, QString alias) {
            return withOps([id, alias](TagEditorOperations &ops) { return ops.addAliasOnly(id, alias); });
        };
    if (!calls.removeAlias)
        calls.removeAlias = [withOps](QString id, QString alias) {
            return withOps([id, alias](TagEditorOperations &ops) { return ops.removeAliasFromTag(id, alias); });
        };
    if (!calls.refreshTags)
        calls.refreshTags = [withOps]() { return withOps([](TagEditorOperations &ops) { return ops.refreshTags(); }); };
    // Without a group m_fields stays empty: the dialog gets no field rows, and saving leaves
    // customData unset.
    if (m_group) {
        QString error;
        m_fields = taggroupedit::decodeSchema(m_group->customFieldsSchema, &error);
    }
    m_fieldRows.updateInPlace(fieldRows());
    m_notifier.prime(*this);
}

const AppLocalizations &TagEditor::texts() const
{
    return m_deps.localization ? m_deps.localization->current() : Localization::textsFor(nullptr);
}

void TagEditor::toast(const QString &message) const
{
    if (m_deps.toasts)
        m_deps.toasts->showMessage(message);
}

// Waits for the full tag list and answers false if the scope, the list or the tag is missing. The
// tag's parents are looked up in that same list, which is why a single tag would not be enough.
QCoro::Task<bool> TagEditor::load()
{
    QPointer<TagEditor> self(this);
    if (!m_deps.scope)
        co_return false;
    AsyncProvider<QList<Tag>> *all = TagsScope::of(*m_deps.scope).allTagsProvider();
    QPointer<AsyncProviderBase> list(all);
    all->read();
    // Both pointers are tested on each round, since the provider or the editor may be destroyed
    // during the wait. `all` is used afterwards only once `list` has shown that the provider still
    // exists.
    while (list && self && list->isLoading())
        co_await quonta::nextSignal(list.data(), &AsyncProviderBase::stateChanged);
    if (!self || !list || !all->peek().hasValue())
        co_return false;
    const QList<Tag> tags = all->peek().value();
    const auto tag = std::find_if(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.id == m_tagId; });
    if (tag == tags.cend())
        co_return false;
    loadFrom(*tag, tags);
    co_return true;
}

void TagEditor::loadFrom(const Tag &tag, const QList<Tag> &allTags)
{
    m_tag = tag;
    m_name = tag.name;
    m_description = tag.description.value_or(QString());
    // An empty id counts as no cover, which matches saveNow sending an empty string for a cleared
    // one.
    m_coverAssetId = tag.coverAssetId && !tag.coverAssetId->isEmpty() ? tag.coverAssetId : std::nullopt;
    m_color.reset();
    m_themeKey.reset();
    // A theme colour sets both members: the key, to be stored again as a theme colour, and the
    // colour it resolves to in the present theme. Any other colour sets m_color alone.
    if (tag.color && !tag.color->isEmpty()) {
        if (tag.color->startsWith(ColorResolver::kThemePrefix))
            m_themeKey = tag.color->mid(ColorResolver::kThemePrefix.size());
        m_color = ColorResolver::resolve(tag.color, themeColorRoles(m_deps.theme));
    }
    m_values = tagedit::decodeCustomData(tag.customData.value_or(QString()));
    m_allTags = allTags;
    m_parents.clear();
    for (const Tag &t : allTags)
        if (tag.parentIds.contains(t.id))
            m_parents.append(t);
    m_loadedParentIds.clear();
    // Taken from the parents that were found, not from tag.parentIds. A parent id missing from the
    // list is then in neither side of the comparison in saveNow, so saving does not remove it.
    for (const Tag &p : std::as_const(m_parents))
        m_loadedParentIds.append(p.id);
    m_aliases = tag.aliases;
    m_loadedAliases = tag.aliases;
    m_loading = false;
    publish();
}

QString TagEditor::colorLabel() const
{
    // The key is asked first because a theme colour has m_color set as well and would otherwise be
    // labelled as custom.
    if (m_themeKey)
        return fillMessage(texts().tagEditorThemeColor(), {{QStringLiteral("key"), m_themeKey->toUpper()}});
    return m_color ? texts().tagEditorCustomColor() : texts().tagEditorNoColor();
}

TagParentRows::TagParentRows(QObject *parent)
    : ListModel<TagParentRow>({{"tagId", [](const TagParentRow &r) { return QVariant(r.tagId); }},
                               {"name", [](const TagParentRow &r) { return QVariant(r.name); }}},
                              [](const TagParentRow &r) { return r.tagId; }, parent)
{
}

TagFieldRows::TagFieldRows(QObject *parent)
    : ListModel<TagFieldRow>({{"fieldId", [](const TagFieldRow &r) { return QVariant(r.fieldId); }},
                              {"label", [](const TagFieldRow &r) { return QVariant(r.label); }},
                              {"type", [](const TagFieldRow &r) { return QVariant(r.type); }},
                              {"switchedOn", [](const TagFieldRow &r) { return QVariant(r.switchedOn); }},
                              {"raw", [](const TagFieldRow &r) { return QVariant(r.raw); }},
                              {"shownText", [](const TagFieldRow &r) { return QVariant(r.shownText); }}},
                             [](const TagFieldRow &r) { return r.fieldId; }, parent)
{
}

// The row models are refreshed before the notifier runs, so whoever reacts to a property change
// finds rows that match the draft.
void TagEditor::publish()
{
    QList<TagParentRow> parents;
    for (const Tag &t : m_parents)
        parents.append({t.id, t.name});
    m_parentRows.updateInPlace(parents);
    m_fieldRows.updateInPlace(fieldRows());
    m_notifier.publish(*this);
}

QJsonObject TagEditor::fieldOf(const QString &fieldId) const
{
    // Ids are compared as text after going through QVariant, just as fieldRows makes them, so a
    // schema id written as the number 7 is found as "7".
    for (const QJsonValue &f : m_fields)
        if (f.toObject().value(QStringLiteral("id")).toVariant().toString() == fieldId)
            return f.toObject();
    return {};
}

QList<TagFieldRow> TagEditor::fieldRows() const
{
    QList<TagFieldRow> out;
    for (const QJsonValue &f : m_fields) {
        const QJsonObject field = f.toObject();
        const QString id = field.value(QStringLiteral("id")).toVariant().toString();
        const QString type = field.value(QStringLiteral("type")).toString(QStringLiteral("text")).toLower();
        const QJsonValue value = m_values.value(id);
        // A string or number becomes text, so 42 gives "42". A boolean leaves raw empty and shows
        // up in switchedOn instead, and a field without a value gives empty text and a switch that
        // is off.
        const QString raw = value.isString() ? value.toString() : value.isDouble() ? value.toVariant().toString() : QString();
        QString shown = raw;
        // Only the shown text is formatted. raw keeps the stored form, so an editor for the field
        // starts from the real value.
        if (type == QLatin1String("date") || type == QLatin1String("age"))
            shown = PropertyFormatter::format(type, raw).trimmed();
        out.append({.fieldId = id,
                    .label = field.value(QStringLiteral("name")).toString(texts().tagEditorUnnamed()),
                    .type = type,
                    .switchedOn = value.isBool() && value.toBool(),
                    .raw = raw,
                    .shownText = shown});
    }
    return out;
}

void TagEditor::removeParent(const QString &tagId)
{
    m_parents.removeIf([&](const Tag &t) { return t.id == tagId; });
    publish();
}

bool TagEditor::canPickParents() const { return TagPicker::available(); }

void TagEditor::pickParents(QObject *view, QPointF anchor, QSizeF window)
{
    if (!m_deps.scope || !m_deps.dialogs)
        return;
    // The picker calls these functions while it is open, possibly after the editor is gone, so
    // they hold a QPointer. They read m_parents at the time of the call, which lets the marks
    // follow tags being switched on and off.
    QPointer<TagEditor> self(this);
    TagPickRequest request;
    request.anchor = anchor;
    request.window = window;
    request.alignRight = true;
    request.view = view;
    request.isTagSelected = [self](const Tag &tag) {
        return self && std::any_of(self->m_parents.cbegin(), self->m_parents.cend(), [&](const Tag &t) { return t.id == tag.id; });
    };
    request.isTagDisabled = [self](const Tag &tag) { return self && tag.id == self->m_tagId; };
    request.onTagSelected = [self](const Tag &tag) {
        if (self)
            self->toggleParent(tag.id);
    };
    TagPicker::open(m_deps.dialogs, *m_deps.scope, std::move(request));
}

// A parent already in the draft is removed, otherwise the tag is looked up in the list from load
// and added. An id that is not in that list changes nothing.
void TagEditor::toggleParent(const QString &tagId)
{
    if (tagId == m_tagId)
        return; // a tag cannot be its own parent
    if (std::any_of(m_parents.cbegin(), m_parents.cend(), [&](const Tag &t) { return t.id == tagId; })) {
        removeParent(tagId);
        return;
    }
    for (const Tag &t : std::as_const(m_allTags))
        if (t.id == tagId) {
            m_parents.append(t);
            publish();
            return;
        }
}

void TagEditor::addAlias(const QString &typed)
{
    m_aliases = tagedit::withAlias(m_aliases, typed);
    publish();
}

void TagEditor::removeAlias(const QString &alias)
{
    // Removes exact matches only, upper and lower case being different.
    m_aliases.removeAll(alias);
    publish();
}

void TagEditor::clearCover()
{
    m_coverAssetId.reset();
    publish();
}

void TagEditor::pickCover()
{
    pickCoverInto(this, m_deps, m_saving, m_coverAssetId);
}

void TagEditor::openColorPicker()
{
    // The lambda captures nothing and takes the editor as a parameter: parameters are kept in the
    // coroutine's frame, while the lambda object itself is gone once this statement ends.
    [](QPointer<TagEditor> self) -> QCoro::Task<void> {
        if (!self || !self->m_deps.dialogs)
            co_return;
        IconPickerController::Options options;
        options.currentColor = self->m_color;
        options.currentThemeColorKey = self->m_themeKey;
        options.colorOnly = true;
        auto show = IconPickerDialog::show(iconPickerDependencies(self->m_deps.scope, self->m_deps.dialogs, self->m_deps.localization,
                                                                  self->m_deps.theme),
                                           options);
        const std::optional<IconPickerResult> result = co_await show;
        if (self && result)
            self->setColor(result->color, result->themeColorKey);
    }(this);
}

// Colour and key are replaced together. Choosing a custom colour passes no key, which clears an
// earlier theme key that colorLabel would otherwise still show.
void TagEditor::setColor(std::optional<QColor> color, std::optional<QString> themeKey)
{
    m_color = std::move(color);
    m_themeKey = std::move(themeKey);
    publish();
}

void TagEditor::setFieldText(const QString &fieldId, const QString &text)
{
    // The field's type decides how the text is turned into a JSON value. An unknown id, or a field
    // without a type, is treated as text.
    const QString type = fieldOf(fieldId).value(QStringLiteral("type")).toString(QStringLiteral("text"));
    m_values.insert(fieldId, tagedit::typedValue(type, text));
    publish();
}

void TagEditor::setFieldBool(const QString &fieldId, bool on)
{
    // Stored as a JSON boolean, the only form that fieldRows reads as switched on.
    m_values.insert(fieldId, on);
    publish();
}

// Answers false and leaves the draft untouched unless the text is a real date within the limits,
// both ends included. "2023-02-30" has the right form but names no day, so it is refused.
bool TagEditor::setFieldDate(const QString &fieldId, const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || date < tagedit::firstDate() || date > tagedit::lastDate())
        return false;
    m_values.insert(fieldId, tagedit::dateText(date));
    publish();
    return true;
}

void TagEditor::save()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. The dialog learns the outcome from the saved signal or a toast.
    saveNow();
}

QCoro::Task<bool> TagEditor::saveNow()
{
    // Refuses a second save while one is under way, and refuses to save before loadFrom has filled
    // the draft, which would write empty values over the tag.
    if (m_saving || !m_tag)
        co_return false;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        toast(texts().tagEditorNameRequired());
        co_return false;
    }
    QPointer<TagEditor> self(this);
    m_saving = true;
    publish();
    // Copied into the coroutine's frame together with the id, so the remaining calls can finish
    // even if the editor is destroyed during one of them.
    const Calls calls = m_deps.calls;
    const QString tagId = m_tagId;
    TagBasicInfo info;
    info.newName = name;
    info.newColor = ColorResolver::toStorageString(m_color, m_themeKey).value_or(QString());
    const QString description = m_description.trimmed();
    info.newDescription = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    info.newCoverAssetId = m_coverAssetId.value_or(QString());
    // m_values goes out whole, so entries that loadFrom decoded but no field shows are written
    // back along with the edited ones.
    if (!m_fields.isEmpty())
        info.customData = QString::fromUtf8(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    QStringList parentIds;
    for (const Tag &p : std::as_const(m_parents))
        parentIds.append(p.id);
    // Only differences are sent. With parents a and b loaded and b and c in the draft, c is added,
    // a is removed and b is not touched.
    const tagedit::Diff parents = tagedit::diff(m_loadedParentIds, parentIds);
    const tagedit::Diff aliases = tagedit::diff(m_loadedAliases, m_aliases);
    try {
        co_await calls.updateBasicInfo(tagId, info);
        for (const QString &id : parents.added)
            co_await calls.addParent(tagId, id);
        for (const QString &id : parents.removed)
            co_await calls.removeParent(tagId, id);
        for (const QString &alias : aliases.added)
            co_await calls.addAlias(tagId, alias);
        for (const QString &alias : aliases.removed)
            co_await calls.removeAlias(tagId, alias);
        // One refresh covers the whole batch of parent and alias changes, and it is skipped when
        // only the basic info was written.
        if (!parents.isEmpty() || !aliases.isEmpty())
            co_await calls.refreshTags();
    } catch (const std::exception &e) {
        // m_saving has to be cleared on failure as on success, otherwise the guard at the top
        // would refuse every later attempt.
        if (self) {
            self->m_saving = false;
            self->publish();
            self->toast(fillMessage(self->texts().tagEditorSaveError(), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
        }
        co_return false;
    }
    if (self) {
        self->m_saving = false;
        self->publish();
        emit self->saved();
    }
    co_return true;
}

QCoro::Task<void> TagEditor::show(Dependencies dependencies, QString tagId, std::optional<TagGroup> group)
{
    // Copied out first, because the dependencies are moved into the editor below.
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return;
    auto *editor = new TagEditor(std::move(dependencies), std::move(tagId), std::move(group));
    // The editor is handed to QML without a parent. Stating C++ ownership keeps the QML engine
    // from deleting it; the deleteLater at the end does that.
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership);
    QPointer<TagEditor> guard(editor);
    // Loading begins here, before the dialog is opened, and is awaited only afterwards. A load
    // that fails at once therefore still emits loadFailed after the dialog has been asked to show.
    auto loading = editor->load();
    auto shown = dialogs->show(QStringLiteral("Quonta.TagsPage"), QStringLiteral("TagEditorDialog"),
                               {{QStringLiteral("editor"), QVariant::fromValue(editor)}});
    // A tag that is not there closes the dialog at once.
    if (!co_await loading && guard)
        emit guard->loadFailed();
    // The editor has to live until the dialog has finished, since the dialog works on it directly.
    co_await shown;
    if (guard)
        guard->deleteLater();
}

// Kept as typed, spaces included. Trimming waits for saveNow, so a space typed between two words
// is not taken away while the user is still writing.
void TagEditor::setName(const QString &value)
{
    assignField(*this, m_name, value);
}

void TagEditor::setDescription(const QString &value)
{
    assignField(*this, m_description, value);
}
AppScope *TagEditor::scope() const { return m_deps.scope; }
