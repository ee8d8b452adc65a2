/*
 * Backs a set of filter dialogs: it turns what the user enters into a filter chip and turns the
 * current chip back into starting values. The scope and the kind come first, since the kind
 * decides which chip is read, replaced or removed. The start methods read that chip through
 * activeChip or customData; the apply methods build a fresh chip and pass it through replace, or
 * through replaceCustom for custom fields. Empty input, or a choice that sets no condition, goes
 * to clearKind instead. The file size dialog also remembers what it showed, so its start method
 * has to run before its apply method.
 */
#include "value_dialogs.h"

#include "api/filters/counts.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "localization/localization.h"
#include "logic/date_presets.h"
#include "logic/value_dialog_rules.h"
#include "core/providers/app_scope.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcValueDialogs, "quonta.filterbar.dialogs")

ValueDialogState::ValueDialogState(QObject *parent) : QObject(parent) {}

void ValueDialogState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

// The kind selects the chip that the start methods read and is the type that replace and clearKind
// work on, so it has to be set before any of them is called.
void ValueDialogState::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    m_notifier.publish(*this);
}

// The name goes into the label of a custom field's chip when that chip is made; chips already made
// keep the label they have.
void ValueDialogState::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    m_notifier.publish(*this);
}

const AppLocalizations &ValueDialogState::texts() const
{
    return Localization::textsFor(this);
}

// Gives the first chip whose type equals the kind, or null when there is no scope or no such chip.
// The result points at an element of a list, so callers copy what they need at once and don't keep
// it across a change of the chips.
const ActiveCenterFilter *ValueDialogState::activeChip() const
{
    if (!m_scope)
        return nullptr;
    for (const ActiveCenterFilter &chip : NavigationScope::of(*m_scope).centerFiltersProvider()->state())
        if (chip.type == m_kind)
            return &chip;
    return nullptr;
}

// Takes the chip by value, so callers fill in just the label and the conditions; id, type and
// value are set here and overwrite whatever they held. Without a scope nothing happens.
void ValueDialogState::replace(ActiveCenterFilter chip, const QString &value)
{
    if (!m_scope)
        return;
    // Each apply makes a new id, so a chip applied again with the same conditions still differs
    // from the one before it.
    chip.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    chip.type = m_kind;
    chip.value = value;
    NavigationScope::of(*m_scope).centerFiltersProvider()->addFilter(chip);
}

void ValueDialogState::clearKind()
{
    if (!m_scope)
        return;
    CenterFiltersNotifier *chips = NavigationScope::of(*m_scope).centerFiltersProvider();
    QList<ActiveCenterFilter> rest;
    for (const ActiveCenterFilter &c : chips->state())
        if (c.type != m_kind)
            rest.append(c);
    // The loop can only drop chips, so equal sizes mean that none was of this kind, and the state
    // is then left alone.
    if (rest.size() != chips->state().size())
        chips->setState(rest);
}

// ---- dates

QStringList ValueDialogState::presets() const
{
    return DatePresets::keys();
}

// The map has an empty preset and a false custom flag when there is no usable range, a preset key
// when the range matches one, or custom set to true. The start and end keys exist only in that
// last case.
QVariantMap ValueDialogState::dateStart() const
{
    QVariantMap out{{QStringLiteral("preset"), QString()}, {QStringLiteral("custom"), false}};
    const ActiveCenterFilter *chip = activeChip();
    std::optional<QDateTime> from, to;
    if (chip && isCustomField()) {
        const QVariantMap data = customData();
        // Reads one end of a custom field's range. The cut to 23 characters turns
        // 2024-03-05T23:59:59.999999 into 2024-03-05T23:59:59.999, which Qt reads as local time. A
        // missing key, a value that isn't a string, or unreadable text gives no date.
        const auto read = [&](const QString &key) -> std::optional<QDateTime> {
            const QVariant v = data.value(key);
            if (v.typeId() != QMetaType::QString)
                return std::nullopt;
            // Microseconds are past what QDateTime holds; the day is what is compared.
            QDateTime t = QDateTime::fromString(v.toString().left(23), Qt::ISODateWithMs);
            return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
        };
        from = read(QStringLiteral("startDate"));
        to = read(QStringLiteral("endDate"));
    } else if (chip) {
        from = chip->dateFrom;
        to = chip->dateTo;
    }
    // Both ends are needed; a range open on one side starts the dialog as if no date were chosen.
    if (!from || !to)
        return out;
    // The preset is worked out again from the two ends and the present time; the chip's label
    // isn't consulted.
    if (const auto preset = DatePresets::presetOf(*from, *to, QDateTime::currentDateTime())) {
        out.insert(QStringLiteral("preset"), *preset);
        return out;
    }
    out.insert(QStringLiteral("custom"), true);
    out.insert(QStringLiteral("start"), from->toLocalTime().date());
    out.insert(QStringLiteral("end"), to->toLocalTime().date());
    return out;
}

void ValueDialogState::loadDateCounts()
{
    const auto [start, end] = DatePresets::todayTexts(QDateTime::currentDateTime());
    QPointer<ValueDialogState> self(this);
    // Numbers the requests so that only the latest one may store its counts. With calls 1 and 2
    // under way, the reply to 1 finds the counter at 2 and is dropped, even if it arrives last.
    const quint64 request = ++m_countsRequest;
    // The coroutine takes its data as parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone once this
    // statement ends. Nothing awaits the task, so failures are caught inside it, and a failed call
    // leaves the earlier counts in place.
    [](QPointer<ValueDialogState> self, api::GetDateFilterCountsArgs args, quint64 request) -> QCoro::Task<void> {
        try {
            auto call = api::getDateFilterCounts(args);
            const DateCounts counts = co_await call;
            // The object may have been destroyed during the wait, so the pointer is tested before
            // its counter is read.
            if (!self || request != self->m_countsRequest)
                co_return;
            self->m_dateCounts = {counts.countToday, counts.countYesterday, counts.countLast7Days,
                                  counts.countLast30Days, counts.countLast90Days, counts.countLast365Days};
            emit self->dateCountsChanged();
        } catch (const std::exception &e) {
            // The presets stay usable without their counts.
            qCWarning(lcValueDialogs).noquote() << "Date counts failed: " + QString::fromUtf8(e.what());
        }
    }(self, {.dayEnd = end, .dayStart = start, .field = m_kind}, request);
}

// An unknown preset changes nothing. A custom field stores its range as text in its criteria,
// other kinds as the chip's two dates.
void ValueDialogState::applyPreset(const QString &preset)
{
    const auto range = DatePresets::rangeOf(preset, QDateTime::currentDateTime());
    if (!range)
        return;
    // The label is fixed as text in the language of the moment and stored with the chip.
    const QString label = texts().select(QStringLiteral("datePreset"), preset);
    if (isCustomField()) {
        // A custom field's range ends at the last microsecond of its last day.
        const QDateTime lastDay = range->end;
        // The end is moved on by 86,399,999 ms, so midnight of 2024-03-05 becomes 23:59:59.999 of
        // an ordinary day; the 999 passed along supplies the microseconds.
        replaceCustom(QStringLiteral("date"),
                      {{QStringLiteral("startDate"), DatePresets::isoLocal(range->start)},
                       {QStringLiteral("endDate"), DatePresets::isoLocal(lastDay.addMSecs(qint64(86400) * 1000 - 1), 999)}},
                      label);
        return;
    }
    ActiveCenterFilter chip;
    chip.label = label;
    chip.dateFrom = range->start;
    chip.dateTo = range->end;
    replace(chip);
}

void ValueDialogState::applyDateRange(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid())
        return;
    // For a custom field this chip serves only to hold the dates and the label; replaceCustom
    // builds the one that is added.
    ActiveCenterFilter chip;
    chip.dateFrom = QDateTime(start, QTime(0, 0));
    // The end is kept as midnight of the last day, so it names a day. The custom field branch
    // writes 23:59:59 instead, which puts that day's hours inside the range.
    chip.dateTo = QDateTime(end, QTime(0, 0));
    chip.label = DatePresets::customLabel(*chip.dateFrom, *chip.dateTo);
    if (isCustomField()) {
        replaceCustom(QStringLiteral("date"),
                      {{QStringLiteral("startDate"), DatePresets::isoLocal(*chip.dateFrom)},
                       {QStringLiteral("endDate"), DatePresets::isoLocal(QDateTime(end, QTime(23, 59, 59)))}},
                      chip.label);
        return;
    }
    replace(chip);
}

// ---- numbers

QStringList ValueDialogState::dimensionsStart() const
{
    // The result has four texts in a fixed order even without a chip: minimum and maximum width,
    // then minimum and maximum height. An empty text is an open bound.
    const ActiveCenterFilter *chip = activeChip();
    const auto text = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
    if (!chip)
        return {QString(), QString(), QString(), QString()};
    return {text(chip->minWidth), text(chip->maxWidth), text(chip->minHeight), text(chip->maxHeight)};
}

void ValueDialogState::applyDimensions(const QString &minWidth, const QString &maxWidth, const QString &minHeight,
                                       const QString &maxHeight)
{
    ActiveCenterFilter chip;
    // There is no failure result here: a text that yields no number leaves its bound open, and if
    // all four do, the filter is removed.
    chip.minWidth = ValueDialogRules::readWhole(minWidth);
    chip.maxWidth = ValueDialogRules::readWhole(maxWidth);
    chip.minHeight = ValueDialogRules::readWhole(minHeight);
    chip.maxHeight = ValueDialogRules::readWhole(maxHeight);
    if (!chip.minWidth && !chip.maxWidth && !chip.minHeight && !chip.maxHeight) {
        clearKind();
        return;
    }
    chip.label = texts().dimensionsFilterChip();
    replace(chip);
}

// Besides returning unit, minimum and maximum, this stores them with the exact bytes behind them,
// which applyFileSize compares against. That is why a const method writes to members.
QStringList ValueDialogState::fileSizeStart() const
{
    auto *self = const_cast<ValueDialogState *>(this);
    const ActiveCenterFilter *chip = activeChip();
    self->m_openedMin = chip ? chip->minFileSize : std::nullopt;
    self->m_openedMax = chip ? chip->maxFileSize : std::nullopt;
    // The unit is chosen from both bounds and must be known before the texts, since both are
    // written in it.
    self->m_openedUnit = ValueDialogRules::unitFor(m_openedMin, m_openedMax);
    self->m_openedMinText = m_openedMin ? ValueDialogRules::sizeText(*m_openedMin, m_openedUnit) : QString();
    self->m_openedMaxText = m_openedMax ? ValueDialogRules::sizeText(*m_openedMax, m_openedUnit) : QString();
    return {m_openedUnit, m_openedMinText, m_openedMaxText};
}

// False means that a text couldn't be read or converted, and the chips are then untouched. True
// covers both a new chip and a removed one.
bool ValueDialogState::applyFileSize(const QString &unit, const QString &minText, const QString &maxText)
{
    const ValueDialogRules::Bound min = ValueDialogRules::readDecimal(minText), max = ValueDialogRules::readDecimal(maxText);
    if (!min.valid || !max.valid)
        return false;
    if (!min.value && !max.value) {
        clearKind();
        return true;
    }
    // The two layers of optional say different things: an empty outer one is a failed conversion,
    // an empty inner one is a bound left open.
    const auto bytes = [&](const ValueDialogRules::Bound &b, const QString &text, const QString &openedText,
                           const std::optional<qint64> &stored) -> std::optional<std::optional<qint64>> {
        if (!b.value)
            return std::optional<qint64>();
        // What the dialog showed and the user left alone keeps the bytes it stands for.
        if (stored && unit == m_openedUnit && text == openedText)
            return std::optional<qint64>(*stored);
        // Changing just the unit leads here too: an untouched "5" is then converted as five of the
        // new unit.
        const auto v = ValueDialogRules::bytesOf(*b.value, unit);
        if (!v)
            return std::nullopt;
        return std::optional<qint64>(*v);
    };
    const auto minBytes = bytes(min, minText, m_openedMinText, m_openedMin);
    const auto maxBytes = bytes(max, maxText, m_openedMaxText, m_openedMax);
    if (!minBytes || !maxBytes)
        return false;
    ActiveCenterFilter chip;
    // This removes the outer layer only; the inner value may still be empty, which leaves that
    // side open.
    chip.minFileSize = *minBytes;
    chip.maxFileSize = *maxBytes;
    chip.label = texts().fileSizeFilterChip();
    replace(chip);
    return true;
}

QStringList ValueDialogState::durationStart() const
{
    const ActiveCenterFilter *chip = activeChip();
    if (!chip)
        return {QString(), QString()};
    return {chip->minDuration ? ValueDialogRules::secondsText(*chip->minDuration) : QString(),
            chip->maxDuration ? ValueDialogRules::secondsText(*chip->maxDuration) : QString()};
}

// Shared by the duration and custom number dialogs. Unreadable text returns false before anything
// changes; two empty texts remove the filter; otherwise the callback runs at once, with at least
// one bound set.
bool ValueDialogState::applyDecimalRange(const QString &minText, const QString &maxText,
                                         const std::function<void(std::optional<double>, std::optional<double>)> &apply)
{
    const ValueDialogRules::Bound min = ValueDialogRules::readDecimal(minText), max = ValueDialogRules::readDecimal(maxText);
    if (!min.valid || !max.valid)
        return false;
    if (!min.value && !max.value)
        clearKind();
    else
        apply(min.value, max.value);
    return true;
}

bool ValueDialogState::applyDuration(const QString &minText, const QString &maxText)
{
    return applyDecimalRange(minText, maxText, [this](std::optional<double> min, std::optional<double> max) {
        ActiveCenterFilter chip;
        chip.minDuration = min;
        chip.maxDuration = max;
        chip.label = texts().durationFilterChip();
        replace(chip);
    });
}

// ---- text

QVariantMap ValueDialogState::textStart() const
{
    const ActiveCenterFilter *chip = activeChip();
    // A chip without a text query falls back to its value, which applyText fills with the same
    // text.
    return {{QStringLiteral("text"), chip ? chip->textQuery.value_or(chip->value) : QString()},
            {QStringLiteral("exact"), chip ? chip->exactMatch.value_or(false) : false}};
}

void ValueDialogState::applyText(const QString &text, bool exact)
{
    if (text.isEmpty()) {
        clearKind();
        return;
    }
    ActiveCenterFilter chip;
    chip.textQuery = text;
    chip.exactMatch = exact;
    chip.label = texts().textFilterChip();
    // The chip's value is its text, as the grid and the converters read it.
    replace(chip, text);
}

// ---- custom fields

QVariantMap ValueDialogState::customData() const
{
    // No chip and a chip without criteria both give an empty map, so callers can look up keys
    // without checking first.
    const ActiveCenterFilter *chip = activeChip();
    return chip ? chip->customCriteria.value_or(QVariantMap()) : QVariantMap();
}

void ValueDialogState::replaceCustom(const QString &fieldType, const QVariantMap &data, const QString &what)
{
    ActiveCenterFilter chip;
    // The kind must start with the prefix, which isn't checked here: "custom_ab12" gives the id
    // "ab12". The chip's type still gets the whole kind from replace.
    chip.customFieldId = m_kind.mid(int(qstrlen("custom_")));
    chip.customFieldType = fieldType;
    chip.customCriteria = data;
    chip.label = what.isEmpty() ? m_fieldName : m_fieldName + QStringLiteral(": ") + what;
    replace(chip);
}

QVariantMap ValueDialogState::customTextStart() const
{
    const QVariantMap data = customData();
    return {{QStringLiteral("text"), data.value(QStringLiteral("query")).toString()},
            {QStringLiteral("exact"), data.value(QStringLiteral("matchMode")).toString() == QLatin1String("exact")}};
}

void ValueDialogState::applyCustomText(const QString &text, bool exact)
{
    if (text.isEmpty()) {
        clearKind();
        return;
    }
    replaceCustom(QStringLiteral("text"), {{QStringLiteral("query"), text},
                                           {QStringLiteral("matchMode"), exact ? QStringLiteral("exact") : QStringLiteral("contains")}});
}

QStringList ValueDialogState::customNumberStart() const
{
    const QVariantMap data = customData();
    // A missing key or a value that doesn't convert to a number shows as an empty field, not as 0.
    const auto text = [&](const QString &key) {
        bool ok = false;
        const double v = data.value(key).toDouble(&ok);
        return data.contains(key) && ok ? ValueDialogRules::secondsText(v) : QString();
    };
    return {text(QStringLiteral("min")), text(QStringLiteral("max"))};
}

bool ValueDialogState::applyCustomNumber(const QString &minText, const QString &maxText)
{
    return applyDecimalRange(minText, maxText, [this](std::optional<double> min, std::optional<double> max) {
        // An open bound leaves its key out: a minimum of 5 alone is stored as just min, and
        // customNumberStart shows the absent max as empty. No description is passed on, so the
        // label is the field name alone.
        QVariantMap data;
        if (min)
            data.insert(QStringLiteral("min"), *min);
        if (max)
            data.insert(QStringLiteral("max"), *max);
        replaceCustom(QStringLiteral("number"), data);
    });
}

QStringList ValueDialogState::customSelectStart() const
{
    const QVariant selected = customData().value(QStringLiteral("selectedValues"));
    // The type is checked first because toStringList would turn a single string into a list of
    // one.
    if (selected.typeId() != QMetaType::QVariantList && selected.typeId() != QMetaType::QStringList)
        return {};
    return selected.toStringList();
}

void ValueDialogState::applyCustomSelect(const QStringList &selected)
{
    if (selected.isEmpty()) {
        clearKind();
        return;
    }
    // One choice is named in the label itself; with three, the message gets "3" for its n.
    const QString what = selected.size() == 1
                             ? selected.first()
                             : fillMessage(texts().customFilterSelected(), {{QStringLiteral("n"), QString::number(selected.size())}});
    replaceCustom(QStringLiteral("select"), {{QStringLiteral("selectedValues"), QVariant(selected)}}, what);
}

QString ValueDialogState::customBooleanStart() const
{
    const QVariant v = customData().value(QStringLiteral("value"));
    // A stored false is a real condition and shows as "no"; only a missing or non-boolean value
    // means "any".
    if (v.typeId() != QMetaType::Bool)
        return QStringLiteral("any");
    return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
}

void ValueDialogState::applyCustomBoolean(const QString &choice)
{
    // Whatever isn't "yes" or "no", including the "any" that customBooleanStart returns, removes
    // the filter.
    if (choice != QLatin1String("yes") && choice != QLatin1String("no")) {
        clearKind();
        return;
    }
    const bool yes = choice == QLatin1String("yes");
    replaceCustom(QStringLiteral("boolean"), {{QStringLiteral("value"), yes}},
                  yes ? texts().customFilterYes() : texts().customFilterNo());
}

AppScope *ValueDialogState::scope() const { return m_scope; }
