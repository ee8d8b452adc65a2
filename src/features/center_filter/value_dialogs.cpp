#include "value_dialogs.h"

#include "api/filters/counts.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "localization/localization.h"
#include "logic/date_presets.h"
#include "logic/value_dialog_rules.h"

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

void ValueDialogState::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

const AppLocalizations &ValueDialogState::texts() const
{
    return Localization::textsFor(this);
}

const ActiveCenterFilter *ValueDialogState::activeChip() const
{
    if (!m_scope)
        return nullptr;
    for (const ActiveCenterFilter &chip : NavigationScope::of(*m_scope).centerFiltersProvider()->state())
        if (chip.type == m_kind)
            return &chip;
    return nullptr;
}

void ValueDialogState::replace(ActiveCenterFilter chip, const QString &value)
{
    if (!m_scope)
        return;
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
    if (rest.size() != chips->state().size())
        chips->setState(rest);
}

// ---- dates

QStringList ValueDialogState::presets() const
{
    return DatePresets::keys();
}

QVariantMap ValueDialogState::dateStart() const
{
    QVariantMap out{{QStringLiteral("preset"), QString()}, {QStringLiteral("custom"), false}};
    const ActiveCenterFilter *chip = activeChip();
    if (!chip || !chip->dateFrom || !chip->dateTo)
        return out;
    if (const auto preset = DatePresets::presetOf(*chip->dateFrom, *chip->dateTo, QDateTime::currentDateTime())) {
        out.insert(QStringLiteral("preset"), *preset);
        return out;
    }
    out.insert(QStringLiteral("custom"), true);
    out.insert(QStringLiteral("start"), chip->dateFrom->toLocalTime().date());
    out.insert(QStringLiteral("end"), chip->dateTo->toLocalTime().date());
    return out;
}

void ValueDialogState::loadDateCounts()
{
    const auto [start, end] = DatePresets::todayTexts(QDateTime::currentDateTime());
    QPointer<ValueDialogState> self(this);
    const quint64 request = ++m_countsRequest;
    [](QPointer<ValueDialogState> self, api::GetDateFilterCountsArgs args, quint64 request) -> QCoro::Task<void> {
        try {
            auto call = api::getDateFilterCounts(args);
            const DateCounts counts = co_await call;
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

void ValueDialogState::applyPreset(const QString &preset)
{
    const auto range = DatePresets::rangeOf(preset, QDateTime::currentDateTime());
    if (!range)
        return;
    ActiveCenterFilter chip;
    chip.label = texts().select(QStringLiteral("datePreset"), preset);
    chip.dateFrom = range->start;
    chip.dateTo = range->end;
    replace(chip);
}

void ValueDialogState::applyDateRange(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid())
        return;
    ActiveCenterFilter chip;
    chip.dateFrom = QDateTime(start, QTime(0, 0));
    chip.dateTo = QDateTime(end, QTime(0, 0));
    chip.label = DatePresets::customLabel(*chip.dateFrom, *chip.dateTo);
    replace(chip);
}

// ---- numbers

QStringList ValueDialogState::dimensionsStart() const
{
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

QStringList ValueDialogState::fileSizeStart() const
{
    auto *self = const_cast<ValueDialogState *>(this);
    const ActiveCenterFilter *chip = activeChip();
    self->m_openedMin = chip ? chip->minFileSize : std::nullopt;
    self->m_openedMax = chip ? chip->maxFileSize : std::nullopt;
    self->m_openedUnit = ValueDialogRules::unitFor(m_openedMin, m_openedMax);
    self->m_openedMinText = m_openedMin ? ValueDialogRules::sizeText(*m_openedMin, m_openedUnit) : QString();
    self->m_openedMaxText = m_openedMax ? ValueDialogRules::sizeText(*m_openedMax, m_openedUnit) : QString();
    return {m_openedUnit, m_openedMinText, m_openedMaxText};
}

bool ValueDialogState::applyFileSize(const QString &unit, const QString &minText, const QString &maxText)
{
    const ValueDialogRules::Bound min = ValueDialogRules::readDecimal(minText), max = ValueDialogRules::readDecimal(maxText);
    if (!min.valid || !max.valid)
        return false;
    if (!min.value && !max.value) {
        clearKind();
        return true;
    }
    const auto bytes = [&](const ValueDialogRules::Bound &b, const QString &text, const QString &openedText,
                           const std::optional<qint64> &stored) -> std::optional<std::optional<qint64>> {
        if (!b.value)
            return std::optional<qint64>();
        // What the dialog showed and the user left alone keeps the bytes it stands for.
        if (stored && unit == m_openedUnit && text == openedText)
            return std::optional<qint64>(*stored);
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

bool ValueDialogState::applyDuration(const QString &minText, const QString &maxText)
{
    const ValueDialogRules::Bound min = ValueDialogRules::readDecimal(minText), max = ValueDialogRules::readDecimal(maxText);
    if (!min.valid || !max.valid)
        return false;
    if (!min.value && !max.value) {
        clearKind();
        return true;
    }
    ActiveCenterFilter chip;
    chip.minDuration = min.value;
    chip.maxDuration = max.value;
    chip.label = texts().durationFilterChip();
    replace(chip);
    return true;
}

// ---- text

QVariantMap ValueDialogState::textStart() const
{
    const ActiveCenterFilter *chip = activeChip();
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
