/*
 * Connects the QML rule rows and pickers to the rules being edited. Values travel in a circle: a
 * rule's text is unpacked into chips, seeds, colours or units for an input, and the input's answer
 * is packed into text again and put into the rule list. Rule edits go to the list from ruleList(),
 * while the icon and colour choice goes to the window's own editor state. Both that state and the
 * tags and folders are looked up through the scope on each call, so little works before a scope is
 * set. The conversion methods only return text or lists and leave the rules alone.
 */
#include "smart_folder_editor.h"

#include "smart_folders_store.h"

#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "app/shell/shell.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/tags/tag_providers.h"
#include "core/utils/qml_facade.h"
#include "features/icon_picker/icon_picker_dialog.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "core/tags/tags_scope.h"
#include "localization/localization.h"
#include "logic/picker_values.h"
#include "logic/rule_fields.h"
#include "logic/rule_values.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QDateTime>
#include <QQmlEngine>

namespace {


QVariantMap seedMap(const SmartFolderPickers::PickerLists &lists)
{
    return {{QStringLiteral("any"), lists.any}, {QStringLiteral("all"), lists.all}, {QStringLiteral("excluded"), lists.exclude}};
}

// Appends in depth-first order, each parent before its children: A with child A1, then B, gives A,
// A1, B. The list is not cleared first, which is what lets the recursion share it.
void walkFolders(const QList<FolderWithCount> &nodes, QList<SmartFolderPickers::NamedItem> &out)
{
    for (const FolderWithCount &n : nodes) {
        out.append({n.id, n.name});
        walkFolders(n.children, out);
    }
}

} // namespace

SmartFolderEditor::SmartFolderEditor(QObject *parent) : QObject(parent) {}

void SmartFolderEditor::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // The scope and the completion can come in either order, and whichever is second hands over
    // the texts: this branch when the scope changes after completion, componentComplete() when it
    // was already there.
    if (m_completed && hud()) {
        // The callback may be called after this editor is gone, so it holds a QPointer, which then
        // reads as null instead of dangling. It looks the texts up at each call and so keeps no
        // reference to an older set.
        QPointer<SmartFolderEditor> self(this);
        hud()->setTexts([self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); });
    }
    m_notifier.publish(*this);
}

void SmartFolderEditor::componentComplete()
{
    m_completed = true;
    if (SmartFolderHud *h = hud()) {
        QPointer<SmartFolderEditor> self(this);
        h->setTexts([self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); });
    }
}

// Looked up anew at each call and null without a scope, so callers test the result. As m_scope is
// a QPointer, a destroyed scope counts as none.
SmartFolderHud *SmartFolderEditor::hud() const
{
    return m_scope ? SmartFoldersStore::of(*m_scope).smartFolderHudProvider() : nullptr;
}

// A list given through setRuleList() wins over the window's editor, so the same rows can edit
// another set of rules. The result is null when there is neither, and the edits below then do
// nothing.
SmartFolderRuleList *SmartFolderEditor::ruleList() const
{
    if (m_list)
        return m_list;
    return hud();
}

void SmartFolderEditor::setRuleField(int index, const QString &fieldKey)
{
    if (SmartFolderRuleList *list = ruleList())
        SmartFolderRuleEdits::setField(*list, index, fieldKey);
}

void SmartFolderEditor::setRuleOperator(int index, const QString &operatorKey)
{
    if (SmartFolderRuleList *list = ruleList())
        SmartFolderRuleEdits::setOperator(*list, index, operatorKey);
}

void SmartFolderEditor::setRuleValue(int index, const QString &value)
{
    if (SmartFolderRuleList *list = ruleList())
        SmartFolderRuleEdits::setValue(*list, index, value);
}

void SmartFolderEditor::removeRule(int index)
{
    if (SmartFolderRuleList *list = ruleList())
        list->removeRuleAt(index);
}

// The key is what setRuleField() takes back; the label is only for display and follows the current
// language.
QVariantList SmartFolderEditor::fieldMenu() const
{
    const AppLocalizations &texts = Localization::textsFor(this);
    QVariantList out;
    for (FieldType f : SmartFolderRules::fieldMenu()) {
        const QString key = SmartFolderRules::fieldKey(f);
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), texts.select(QStringLiteral("smartFolderField"), key)}});
    }
    return out;
}

QStringList SmartFolderEditor::chipEntries(const QString &value) const
{
    return SmartFolderPickers::chipEntries(value);
}

// Rules store names while the picker works with ids, so the value's entries are matched against
// the loaded tags first. The operator then decides which of the three lists receives the ids; an
// unknown operator key counts as listAny. Until the tags are loaded, the matching runs against an
// empty list.
QVariantMap SmartFolderEditor::tagSeed(const QString &value, const QString &operatorKey) const
{
    QList<SmartFolderPickers::NamedItem> tags;
    if (m_scope)
        if (const auto *all = TagsScope::of(*m_scope).allTagsProvider()->state().valueOrNull())
            for (const Tag &t : *all)
                tags.append({t.id, t.name});
    const QStringList ids = SmartFolderPickers::tagIdsFor(SmartFolderPickers::pickerEntries(value), tags);
    return seedMap(SmartFolderPickers::seedLists(SmartFolderRules::operatorFromKey(operatorKey).value_or(Operator::listAny), ids));
}

QVariantMap SmartFolderEditor::folderSeed(const QString &value, const QString &operatorKey) const
{
    QList<SmartFolderPickers::NamedItem> folders;
    QStringList roots;
    if (m_scope)
        if (const auto *tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state().valueOrNull()) {
            // The matching needs every folder at any depth, so the tree is flattened; the ids of
            // the top folders are passed separately because the flat list no longer shows the
            // level.
            walkFolders(*tree, folders);
            for (const FolderWithCount &r : *tree)
                roots.append(r.id);
        }
    const QStringList ids = SmartFolderPickers::folderIdsFor(SmartFolderPickers::pickerEntries(value), folders, roots);
    return seedMap(SmartFolderPickers::seedLists(SmartFolderRules::operatorFromKey(operatorKey).value_or(Operator::listAny), ids));
}

namespace {

// A picker's answer as a rule: the names of the picked items and the operator their lists ask
// for; a mix of included and excluded items is refused with a message.
bool applyPick(SmartFolderRuleList *h, const QObject *view, int index, const SmartFolderPickers::PickerLists &picked,
               const QList<SmartFolderPickers::NamedItem> &items)
{
    // The index must already be in range; both callers check it against the same list. The rule is
    // a copy, so it stays usable while the list is changed.
    const SmartFolderRule rule = h->editedRules().at(index);
    const auto op = SmartFolderPickers::operatorForPick(rule.operator_, picked);
    if (!op) {
        h->refuse(Localization::textsFor(view).smartFolderMixRefused());
        return false;
    }
    // The ids of all three lists are joined, since the operator alone records which list they came
    // from. Operator and value are then replaced in one step, so the list never holds the new one
    // with the old other.
    const QString value = SmartFolderPickers::namesValue(SmartFolderPickers::namesFor(picked.any + picked.all + picked.exclude, items));
    h->replaceRule(index, rule.withOperator(*op).withValue(value));
    return true;
}

} // namespace

// False means that nothing was written, either because there is no such rule or because the pick
// was a refused mix.
bool SmartFolderEditor::applyTagPick(int index, const QStringList &any, const QStringList &all, const QStringList &excluded)
{
    SmartFolderRuleList *h = ruleList();
    if (!h || index < 0 || index >= h->editedRules().size())
        return false;
    QList<SmartFolderPickers::NamedItem> tags;
    if (const auto *list = TagsScope::of(*m_scope).allTagsProvider()->state().valueOrNull())
        for (const Tag &t : *list)
            tags.append({t.id, t.name});
    return applyPick(h, this, index, {any, all, excluded}, tags);
}

bool SmartFolderEditor::applyFolderPick(int index, const QStringList &any, const QStringList &all, const QStringList &excluded)
{
    SmartFolderRuleList *h = ruleList();
    if (!h || index < 0 || index >= h->editedRules().size())
        return false;
    QList<SmartFolderPickers::NamedItem> folders;
    if (const auto *tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state().valueOrNull())
        walkFolders(*tree, folders);
    return applyPick(h, this, index, {any, all, excluded}, folders);
}

QString SmartFolderEditor::withoutEntry(const QString &value, const QString &entry) const
{
    QStringList entries = SmartFolderPickers::chipEntries(value);
    // Removes the first match only, so a name that stands twice keeps its other chip.
    entries.removeOne(entry);
    return SmartFolderPickers::namesValue(entries);
}

QStringList SmartFolderEditor::reactionEntries(const QString &value) const
{
    return SmartFolderPickers::reactionEntries(value);
}

QString SmartFolderEditor::reactionCondition(const QString &operatorKey) const
{
    return SmartFolderPickers::reactionCondition(SmartFolderRules::operatorFromKey(operatorKey).value_or(Operator::eq));
}

void SmartFolderEditor::applyReactionPick(int index, const QStringList &reactions, const QString &condition)
{
    SmartFolderRuleList *h = ruleList();
    if (!h || index < 0 || index >= h->editedRules().size())
        return;
    const SmartFolderRule rule = h->editedRules().at(index);
    // The two special choices are not reaction names, so they are kept out of the value and only
    // steer the operator below, where they override the condition. With both present, "any" wins.
    QStringList kept;
    for (const QString &r : reactions)
        if (r != QLatin1String("any") && r != QLatin1String("none"))
            kept.append(r);
    Operator op = SmartFolderPickers::operatorForReactionCondition(condition, rule.operator_);
    // The picker's Any and None stand for "has a reaction" and "has none".
    if (reactions.contains(QStringLiteral("any")))
        op = Operator::isNotEmpty;
    else if (reactions.contains(QStringLiteral("none")))
        op = Operator::isEmpty;
    h->replaceRule(index, rule.withOperator(op).withValue(SmartFolderPickers::namesValue(kept)));
}

QVariantList SmartFolderEditor::colorEntries(const QString &value) const
{
    QVariantList out;
    for (const SmartFolderColorRuleEntry &e : parseSmartFolderColorRuleValue(value))
        out.append(QVariantMap{{QStringLiteral("hex"), e.hex}, {QStringLiteral("tolerance"), e.tolerance}});
    return out;
}

void SmartFolderEditor::applyColorSelections(int index, const QVariantList &selections)
{
    SmartFolderRuleList *h = ruleList();
    if (!h || index < 0 || index >= h->editedRules().size())
        return;
    QList<SmartFolderColorRuleEntry> entries;
    for (const QVariant &s : selections) {
        const QVariantMap selection = s.toMap();
        // Taking the last six characters drops a leading "#" or alpha part: "#FF336699" gives
        // "336699". Anything that is then no colour is left out, and of two equal colours the
        // first stays with its tolerance.
        if (const auto hex = normalizeSmartFolderColorHex(selection.value(QStringLiteral("hex")).toString().right(6)))
            if (!std::any_of(entries.cbegin(), entries.cend(), [&](const auto &e) { return e.hex == *hex; }))
                entries.append({*hex, std::clamp(selection.value(QStringLiteral("tolerance")).toInt(), 0, 100)});
    }
    h->replaceRule(index, h->editedRules().at(index).withValue(encodeSmartFolderColorRuleValue(entries)));
}

QString SmartFolderEditor::withoutColor(const QString &value, const QString &hex) const
{
    QList<SmartFolderColorRuleEntry> entries = parseSmartFolderColorRuleValue(value);
    // The parsed entries are normalised but the argument is compared as it is, so it must be six
    // upper-case digits without "#", as colorEntries() returns them.
    entries.removeIf([&](const SmartFolderColorRuleEntry &e) { return e.hex == hex; });
    return encodeSmartFolderColorRuleValue(entries);
}

QVariantMap SmartFolderEditor::searchValue(const QString &value) const
{
    const SmartFolderSearchRuleValue v = SmartFolderSearchRuleValue::fromJson(value);
    return {{QStringLiteral("query"), v.query}, {QStringLiteral("scopes"), v.scopes}};
}

// The way back from searchValue(). The scopes are written as given; unknown names and repeats drop
// out when the text is read again.
QString SmartFolderEditor::searchText(const QString &query, const QStringList &scopes) const
{
    return SmartFolderSearchRuleValue{query, scopes}.encode();
}

QStringList SmartFolderEditor::allSearchScopes() const
{
    return allSmartFolderSearchScopes();
}

QStringList SmartFolderEditor::decompose(const QString &value, bool size) const
{
    const SmartFolderRules::UnitValue v = size ? SmartFolderRules::decomposeBytes(value) : SmartFolderRules::decomposeSeconds(value);
    return {v.text, v.unit};
}

QString SmartFolderEditor::writeInUnit(const QString &text, const QString &unit) const
{
    return SmartFolderRules::writeInUnit(text, unit);
}

QDate SmartFolderEditor::dayOf(const QString &value) const
{
    bool ok = false;
    const qint64 ms = value.trimmed().toLongLong(&ok);
    if (!ok)
        return QDate::currentDate();
    // The stored number is a moment, and its day depends on the local time zone: 0 is 1 January
    // 1970 at UTC but 31 December 1969 at UTC-5.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return t.isValid() ? t.toLocalTime().date() : QDate::currentDate();
}

QString SmartFolderEditor::dayValue(const QDate &day) const
{
    // Counted from local midnight, to match dayOf(): 2 January 1970 at UTC+1 gives "82800000", one
    // hour less than a full day.
    return QString::number(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
}

QStringList SmartFolderEditor::extensionSuggestions(const QString &typed) const
{
    static const QStringList all = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("webp"),
        QStringLiteral("tiff"), QStringLiteral("svg"), QStringLiteral("mp4"),  QStringLiteral("mov"),  QStringLiteral("avi"),
        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("txt"), QStringLiteral("rtf"),  QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("zip")};
    // Every text contains the empty one, so without this test an empty input would offer the whole
    // list.
    if (typed.isEmpty())
        return {};
    QStringList out;
    // Matches anywhere in the extension and ignores the case of the typed text, in list order:
    // "JP" gives jpg and jpeg. A typed dot matches nothing.
    for (const QString &e : all)
        if (e.contains(typed.toLower()))
            out.append(e);
    return out;
}

void SmartFolderEditor::chooseIcon()
{
    SmartFolderHud *h = hud();
    if (!h || !m_scope)
        return;
    QQmlEngine *engine = qmlEngine(this);
    Shell *shell = Shell::of(this);
    IconPickerController::Dependencies deps;
    if (const auto *path = RuntimeScope::of(*m_scope).libraryPathProvider()->peek().valueOrNull())
        deps.libraryPath = *path;
    deps.dialogs = shell ? shell->dialogs() : nullptr;
    deps.localization = quonta::providedToQml<Localization>(engine);
    // The colours are read when the dialog asks for them, so the closure holds a QPointer in case
    // the theme goes away first.
    QPointer<Theme> theme(quonta::providedToQml<Theme>(engine));
    deps.themeColors = [theme] { return themeColorRoles(theme.data()); };
    IconPickerController::Options options;
    // An empty colour or icon leaves its option unset, so the picker is not given an unreadable
    // colour or an empty id as the current choice.
    if (!h->colorText().isEmpty())
        options.currentColor = QColor(h->colorText());
    if (!h->icon().isEmpty())
        options.currentIconId = h->icon();
    // The dialog stays open across event loop turns, in which the editor state can be destroyed;
    // the QPointer is tested after the wait for that reason.
    QPointer<SmartFolderHud> target(h);
    // Everything is passed as a parameter and nothing is captured: parameters are moved into the
    // coroutine's frame, while the temporary lambda and its captures would be gone once the first
    // co_await suspends.
    [](QPointer<SmartFolderHud> target, IconPickerController::Dependencies deps, IconPickerController::Options options) -> QCoro::Task<void> {
        auto picking = IconPickerDialog::show(std::move(deps), std::move(options));
        const std::optional<IconPickerResult> result = co_await picking;
        if (!target || !result)
            co_return;
        // Icon and colour are independent, so a part missing from the result leaves the current
        // one as it is. The colour goes on as unsigned ARGB widened to 64 bits, which keeps it
        // positive: opaque red is 4294901760.
        if (result->iconId)
            target->updateIcon(*result->iconId);
        if (result->color)
            target->updateColor(qint64(result->color->rgba()));
    }(target, std::move(deps), std::move(options));
}

AppScope *SmartFolderEditor::scope() const { return m_scope; }
