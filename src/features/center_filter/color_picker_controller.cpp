/*
 * Holds a colour picker's state: the colour being edited, the chosen colours with their
 * tolerances, and the mode. restart sets it up from the initial properties; after that each edit
 * changes the state, publishes it through m_notifier and reports it, at once for clicks and after
 * a short wait for drags. In single-colour mode colorPicked takes the place of the list reports.
 * m_chosen and m_tolerances run in parallel, one tolerance per colour at the same index, so they
 * must be changed together.
 */
#include "features/center_filter/color_picker_controller.h"

#include "api/colors.h"
#include "features/center_filter/logic/filter_chips.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcColorPicker, "quonta.filters.colors")

namespace {
const QList<QColor> kGreys{QColor(0, 0, 0), QColor(0x54, 0x54, 0x54), QColor(0x9E, 0x9E, 0x9E), QColor(0xE0, 0xE0, 0xE0),
                           QColor(255, 255, 255)};
} // namespace

ColorPickerController::ColorPickerController(QObject *parent) : QObject(parent)
{
    m_ready = kGreys;
    // Each start begins the wait again, so a drag with many moves reports once, after it rests.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { reportNow(true); });
}

void ColorPickerController::componentComplete()
{
    // The initial values QML set have told their own changes.
    m_notifier.prime(*this);
    restart();
}

// Puts everything back to the initial properties without reporting. The timer stops first, or a
// waiting report would go out with the new state.
void ColorPickerController::restart()
{
    m_debounce.stop();
    m_chosen.clear();
    m_tolerances.clear();
    m_touched = false;
    m_mode = QStringLiteral("any");
    m_tolerance = qBound(0, m_initialTolerance, 100);
    m_ready = m_presetColors.isEmpty() ? kGreys : m_presetColors;
    // The single-colour form starts from its one colour and chooses none.
    QStringList starting = m_singleColorMode ? QStringList() : m_initialColors;
    // Initial selections, which carry their own tolerances, replace the plain initial colours.
    if (!m_singleColorMode && !m_initialSelections.isEmpty()) {
        starting.clear();
        for (const QVariant &s : std::as_const(m_initialSelections))
            starting.append(s.toMap().value(QStringLiteral("hex")).toString());
    }
    for (const QString &hex : std::as_const(starting)) {
        const QColor c = FilterChips::colorFromHex(hex);
        if (c.isValid())
            choose(QColor::fromRgb(c.rgb()), m_tolerance);
    }
    const QVariantList selections = m_singleColorMode ? QVariantList() : m_initialSelections;
    // The selections' colours were chosen above with the common tolerance; choosing them again
    // finds them there and sets their own. Selections with 20 and 40 end so, and the slider then
    // takes 40, the last one's, as that colour is also the one edited first.
    for (const QVariant &s : selections) {
        const QVariantMap entry = s.toMap();
        const QColor c = FilterChips::colorFromHex(entry.value(QStringLiteral("hex")).toString());
        if (c.isValid())
            choose(QColor::fromRgb(c.rgb()), qBound(0, entry.value(QStringLiteral("tolerance")).toInt(), 100));
    }
    if (!m_tolerances.isEmpty())
        m_tolerance = m_tolerances.last();
    if (!m_initialMode.isEmpty())
        m_mode = m_initialMode;
    QColor start = m_chosen.isEmpty() ? FilterChips::colorFromHex(m_initialColor) : m_chosen.last();
    // An unreadable or fully transparent start falls back to a red.
    if (!start.isValid() || start.alpha() == 0)
        start = QColor(0xF4, 0x43, 0x36);
    start.setAlpha(255);
    // Untouched, so the start colour does not slip into a report before the user has edited it.
    setCurrent(start, false);
    m_notifier.publish(*this);
    if (!m_assetId.isEmpty() && m_presetColors.isEmpty())
        fetchDocumentColors();
}

QColor ColorPickerController::current() const
{
    if (m_exact.isValid())
        return m_exact;
    return QColor::fromHsvF(float(m_hue / 360.0), float(m_saturation), float(m_value));
}

QString ColorPickerController::hexText() const
{
    return FilterChips::hexOf(current()).mid(1);
}

void ColorPickerController::setCurrent(const QColor &color, bool touched)
{
    float h = 0, s = 0, v = 0;
    color.getHsvF(&h, &s, &v);
    // A grey has no hue and getHsvF gives -1; keeping the former hue stops the hue slider from
    // jumping.
    m_hue = h < 0 ? m_hue : double(h) * 360.0;
    m_saturation = s;
    m_value = v;
    // Kept as given: hue, saturation and value in floats need not come back to the same digits.
    m_exact = QColor::fromRgb(color.rgb());
    if (touched)
        m_touched = true;
    m_notifier.publish(*this);
}

void ColorPickerController::moveInBox(double saturation, double value)
{
    m_saturation = qBound(0.0, saturation, 1.0);
    m_value = qBound(0.0, value, 1.0);
    // Clearing the exact colour makes current compute from hue, saturation and value again;
    // otherwise the move would have no effect.
    m_exact = QColor();
    m_touched = true;
    m_notifier.publish(*this);
    scheduleReport();
}

void ColorPickerController::moveHue(double hue)
{
    m_hue = qBound(0.0, hue, 360.0);
    m_exact = QColor();
    m_touched = true;
    m_notifier.publish(*this);
    scheduleReport();
}

void ColorPickerController::submitHex(const QString &text)
{
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // Exactly six digits are taken, with or without "#"; other input is ignored and changes
    // nothing.
    if (!six.match(digits).hasMatch())
        return;
    setCurrent(FilterChips::colorFromHex(digits), true);
    m_debounce.stop();
    reportNow(true);
}

void ColorPickerController::addCurrent()
{
    add(current());
}

// In single-colour mode this tells colorPicked but not applied, whereas add tells both.
void ColorPickerController::pickReady(const QColor &color)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    setCurrent(opaque, false);
    if (m_singleColorMode) {
        m_debounce.stop();
        emit colorPicked(opaque);
        return;
    }
    add(opaque);
}

// Callers pass the colour through fromRgb, because QColor's comparison also looks at the colour
// model and alpha. A colour already chosen keeps its place and gets the new tolerance.
void ColorPickerController::choose(const QColor &rgb, int tolerance)
{
    if (const qsizetype at = m_chosen.indexOf(rgb); at >= 0) {
        m_tolerances[at] = tolerance;
        return;
    }
    m_chosen.append(rgb);
    m_tolerances.append(tolerance);
}

void ColorPickerController::add(const QColor &color)
{
    m_debounce.stop();
    if (m_singleColorMode) {
        emit colorPicked(QColor::fromRgb(color.rgb()));
        emit applied();
        return;
    }
    choose(QColor::fromRgb(color.rgb()), m_tolerance);
    m_notifier.publish(*this);
    reportNow(false);
}

void ColorPickerController::removeChosen(const QColor &color)
{
    m_debounce.stop();
    if (const qsizetype at = m_chosen.indexOf(QColor::fromRgb(color.rgb())); at >= 0) {
        m_chosen.removeAt(at);
        m_tolerances.removeAt(at);
    }
    m_notifier.publish(*this);
    // Without the pending colour, or removing the colour being edited would put it straight back
    // into the report.
    reportNow(false);
}

void ColorPickerController::setTolerance(int tolerance)
{
    // Snaps to steps of five: 52 becomes 50 and 53 becomes 55.
    const int snapped = qBound(0, int(qRound(tolerance / 5.0) * 5), 100);
    if (snapped != m_tolerance) {
        m_tolerance = snapped;
        m_notifier.publish(*this);
    }
    // The slider speaks for the colour being edited when that colour is one of the chosen.
    if (const qsizetype at = m_chosen.indexOf(QColor::fromRgb(current().rgb())); at >= 0 && m_tolerances.at(at) != snapped) {
        m_tolerances[at] = snapped;
        m_notifier.publish(*this);
    }
    scheduleReport();
}

void ColorPickerController::setMode(const QString &mode)
{
    m_debounce.stop();
    if (mode != m_mode) {
        m_mode = mode;
        m_notifier.publish(*this);
    }
    reportNow(true);
}

void ColorPickerController::scheduleReport()
{
    m_debounce.start();
}

// Sends the same state in two forms: the colours with one tolerance, and selections with one each.
// With red chosen at 20 and a touched blue pending at 50, it reports red and blue, then red 20 and
// blue 50.
void ColorPickerController::reportNow(bool withPending)
{
    const QColor pending = QColor::fromRgb(current().rgb());
    if (m_singleColorMode) {
        if (withPending)
            emit colorPicked(pending);
        return;
    }
    QList<QColor> colors = m_chosen;
    if (withPending && m_touched && !colors.contains(pending))
        colors.append(pending);
    emit reported(colors, m_mode, m_tolerance);

    QVariantList selections;
    auto selection = [this](const QColor &c, int tolerance) {
        return QVariantMap{{QStringLiteral("hex"), hexOf(c)}, {QStringLiteral("tolerance"), tolerance}};
    };
    for (qsizetype i = 0; i < m_chosen.size(); ++i)
        selections.append(selection(m_chosen.at(i), m_tolerances.at(i)));
    if (withPending && m_touched) {
        // selections was filled in m_chosen's order, so the index fits both.
        if (const qsizetype at = m_chosen.indexOf(pending); at >= 0)
            selections[at] = selection(pending, m_tolerance);
        else
            selections.append(selection(pending, m_tolerance));
    }
    emit selectionsReported(selections, m_mode);
}

QString ColorPickerController::hexOf(const QColor &color) const
{
    return FilterChips::hexOf(QColor::fromRgb(color.rgb())).mid(1);
}

bool ColorPickerController::isLight(const QColor &color) const
{
    // Weighted brightness, green counting most: pure green gives 0.7152 and is light, pure red
    // 0.2126 and is not.
    return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF() > 0.5;
}

QCoro::Task<void> ColorPickerController::fetchDocumentColors()
{
    QPointer<ColorPickerController> self(this);
    try {
        auto call = api::getAssetColors(m_assetId);
        const QList<AssetPaletteColor> palette = co_await call;
        // The controller may be destroyed during the wait, so self is checked before any member is
        // used. An empty palette leaves the greys in place.
        if (!self || palette.isEmpty())
            co_return;
        QList<QColor> ready;
        for (const AssetPaletteColor &entry : palette) {
            // Stops at twenty valid colours; unreadable entries do not count.
            if (ready.size() == 20)
                break;
            const QColor c = FilterChips::colorFromHex(entry.hex);
            if (c.isValid())
                ready.append(c);
        }
        m_ready = ready;
        m_notifier.publish(*this);
    } catch (const std::exception &e) {
        qCWarning(lcColorPicker).noquote() << "Failed to fetch asset colors for picker:" << e.what();
    }
}
