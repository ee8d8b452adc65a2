/*
 * Collects one operation on one text field of the selected assets and sends it as a single
 * request, with no preview step. The setters store a value and publish, `canApply` decides whether
 * the current operation has the text it needs, and `apply` passes a copy of `payload()` to
 * `runBatchApply` together with the shared apply fields. `showBatchTextEditDialog` checks the
 * field, builds the client and opens the dialog on this state.
 */
#include "batch_text_edit_dialog.h"

#include "batch_dialog_opening.h"
#include "batch_edit_api.h"
#include "core/utils/app_exception.h"
#include "features/batch_editing/logic/batch_rules.h"
#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QPointer>

namespace {
// A separator's position is its index in the dialog, used in both directions by
// `setSeparatorIndex` and `separatorIndex`, so reordering this list changes what each choice
// means.
const QStringList kSeparators{QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\n\n"), QString()};
}

bool BatchTextEditDialogState::editableField(const QString &field)
{
    return field == QLatin1String("title") || field == QLatin1String("description") || field == QLatin1String("notes");
}

BatchTextEditDialogState::BatchTextEditDialogState(QStringList assetIds, QString field, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_ids(std::move(assetIds)), m_field(std::move(field)), m_deps(std::move(dependencies))
{
    m_notifier.prime(*this);
}

// Clearing needs no text at all. Replacing a found text needs only `m_find`, untrimmed, so a space
// can be searched for and the replacement may be empty. Any other operation needs a value that is
// more than blanks.
bool BatchTextEditDialogState::canApply() const
{
    if (m_apply.applying)
        return false;
    if (m_operation == QLatin1String("clear"))
        return true;
    if (m_operation == QLatin1String("replace_text"))
        return !m_find.isEmpty();
    return !m_value.trimmed().isEmpty();
}

int BatchTextEditDialogState::separatorIndex() const { return int(kSeparators.indexOf(m_separator)); }

QJsonObject BatchTextEditDialogState::payload() const
{
    // Text typed for another operation stays in the state but is sent as null where it doesn't
    // apply: the value when clearing, and the find text for everything except "replace_text".
    const bool clear = m_operation == QLatin1String("clear");
    return QJsonObject{{QStringLiteral("asset_ids"), QJsonArray::fromStringList(m_ids)},
                       {QStringLiteral("field"), m_field},
                       {QStringLiteral("operation"), m_operation},
                       {QStringLiteral("value"), clear ? QJsonValue(QJsonValue::Null) : QJsonValue(m_value)},
                       {QStringLiteral("separator"), m_separator},
                       {QStringLiteral("find"), m_operation == QLatin1String("replace_text") ? QJsonValue(m_find) : QJsonValue(QJsonValue::Null)}};
}

void BatchTextEditDialogState::setOperation(const QString &operation)
{
    // The operation stays fixed while an apply runs.
    if (m_apply.applying)
        return;
    m_operation = operation;
    m_apply.error.clear();
    m_notifier.publish(*this);
}

void BatchTextEditDialogState::setSeparatorIndex(int index)
{
    // An index outside the list gives a single space: 3 selects the empty separator, while 4 and
    // -1 both select the space.
    m_separator = index >= 0 && index < kSeparators.size() ? kSeparators.at(index) : kSeparators.first();
    m_notifier.publish(*this);
}

void BatchTextEditDialogState::setValue(const QString &value)
{
    m_value = value;
    m_apply.error.clear();
    m_notifier.publish(*this);
}

void BatchTextEditDialogState::setFind(const QString &find)
{
    m_find = find;
    m_apply.error.clear();
    m_notifier.publish(*this);
}

void BatchTextEditDialogState::apply()
{
    if (!canApply())
        return;
    // The request is fixed here, so typing while it runs doesn't change what was sent.
    const QJsonObject settings = payload();
    runBatchApply(this, &BatchTextEditDialogState::m_apply, [apply = m_deps.apply, settings] { return apply(settings); }, m_deps.texts);
}

void BatchTextEditDialogState::dismiss()
{
    // Only marks the state as closed; nothing is cancelled or deleted here.
    m_apply.dismissed = true;
}

QCoro::Task<void> showBatchTextEditDialog(BatchDialogContext context, QStringList assetIds, QString field)
{
    // Only these three: a caller never names another column.
    if (!BatchTextEditDialogState::editableField(field))
        co_return;
    auto opening = openBatchDialog(context);
    const std::optional<BatchDialogEndpoint> endpoint = co_await opening;
    if (!endpoint)
        co_return;
    // The apply call shares ownership of the client, which therefore stays alive while that call
    // can still be made.
    auto api = std::make_shared<BatchEditApi>(endpoint->baseUrl, endpoint->libraryPath);
    BatchTextEditDialogState::Dependencies deps;
    deps.texts = context.texts;
    deps.apply = [api](QJsonObject payload) { return api->applyText(std::move(payload)); };
    auto *state = new BatchTextEditDialogState(assetIds, field, std::move(deps));
    // The count can be 0 after a successful apply, and that case gets its own message.
    auto showing = showBatchDialog(context, state, QStringLiteral("BatchTextEditDialog"), api, [context](int changed) {
        return changed != 0 ? fillMessage(context.texts().batchEditUpdatedAssets(), {{QStringLiteral("count"), QString::number(changed)}})
                            : context.texts().batchEditNoValuesChanged();
    });
    co_await showing;
}
