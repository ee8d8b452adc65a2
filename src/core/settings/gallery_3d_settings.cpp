#include "core/settings/gallery_3d_settings.h"
#include "core/utils/signal_wait.h"

#include "core/settings/settings_log.h"
#include "core/utils/app_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::pair<Gallery3DType, const char *> kTypeNames[] = {{Gallery3DType::spiral, "spiral"}};
constexpr std::pair<Gallery3DBackgroundType, const char *> kBackgroundTypeNames[] = {
    {Gallery3DBackgroundType::color, "color"}, {Gallery3DBackgroundType::image, "image"}, {Gallery3DBackgroundType::video, "video"}};

// Absent or null keeps the default; a number is taken as a real; anything else is refused.
double realOf(const QJsonObject &json, const char *key, double fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        throw std::invalid_argument(key);
    return v.toDouble();
}

QString textOf(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw std::invalid_argument(key);
    return v.toString();
}

template<class E, size_t N>
E enumOf(const QJsonObject &json, const char *key, const std::pair<E, const char *> (&names)[N], E fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        throw std::invalid_argument(key);
    return StoredValue::toEnum(std::optional<QString>(v.toString()), names, fallback);
}

// Nested objects: absent or null gives the defaults.
std::optional<QJsonObject> objectOf(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw std::invalid_argument(key);
    return v.toObject();
}

// JSON text of one value, written by hand so the keys keep their declared order.
QString number(double v)
{
    return std::isfinite(v) ? StoredValue::fromReal(v) : QStringLiteral("null");
}

QString string(const QString &v)
{
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString member(const char *key, const QString &jsonValue)
{
    return QStringLiteral("\"%1\":%2").arg(QLatin1String(key), jsonValue);
}

QString spiralText(const Spiral3DSettings &s)
{
    return QLatin1Char('{') + member("tightness", number(s.tightness)) + QLatin1Char(',') +
           member("rotationDrift", number(s.rotationDrift)) + QLatin1Char('}');
}

QString backgroundText(const Gallery3DBackgroundSettings &b)
{
    return QLatin1Char('{') +
           QStringList{member("type", string(StoredValue::enumName(b.type, kBackgroundTypeNames))),
                       member("colorHex", string(b.colorHex)), member("source", string(b.source)),
                       member("overlayOpacity", number(b.overlayOpacity))}
               .join(QLatin1Char(',')) +
           QLatin1Char('}');
}

} // namespace

// ---- the value

Spiral3DSettings Spiral3DSettings::fromJson(const QJsonObject &json)
{
    const Spiral3DSettings d;
    Spiral3DSettings s;
    s.tightness = realOf(json, "tightness", d.tightness);
    s.rotationDrift = realOf(json, "rotationDrift", d.rotationDrift);
    return s;
}

QJsonObject Spiral3DSettings::toJson() const
{
    return QJsonDocument::fromJson(spiralText(*this).toUtf8()).object();
}

Gallery3DBackgroundSettings Gallery3DBackgroundSettings::fromJson(const QJsonObject &json)
{
    const Gallery3DBackgroundSettings d;
    Gallery3DBackgroundSettings b;
    b.type = enumOf(json, "type", kBackgroundTypeNames, d.type);
    b.colorHex = textOf(json, "colorHex");
    b.source = textOf(json, "source");
    b.overlayOpacity = realOf(json, "overlayOpacity", d.overlayOpacity);
    return b;
}

QJsonObject Gallery3DBackgroundSettings::toJson() const
{
    return QJsonDocument::fromJson(backgroundText(*this).toUtf8()).object();
}

Gallery3DSettings Gallery3DSettings::fromStorage(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonObject json = doc.object();
    const Gallery3DSettings d;
    try {
        Gallery3DSettings s;
        s.type = enumOf(json, "type", kTypeNames, d.type);
        s.focalPointX = realOf(json, "focalPointX", d.focalPointX);
        s.focalPointY = realOf(json, "focalPointY", d.focalPointY);
        s.spread = realOf(json, "spread", d.spread);
        s.depthSpacing = realOf(json, "depthSpacing", d.depthSpacing);
        s.perspectiveStrength = realOf(json, "perspectiveStrength", d.perspectiveStrength);
        s.scaleFalloff = realOf(json, "scaleFalloff", d.scaleFalloff);
        s.parallaxStrength = realOf(json, "parallaxStrength", d.parallaxStrength);
        s.tiltStrength = realOf(json, "tiltStrength", d.tiltStrength);
        s.blurStrength = realOf(json, "blurStrength", d.blurStrength);
        s.focusRange = realOf(json, "focusRange", d.focusRange);
        s.fadeDistance = realOf(json, "fadeDistance", d.fadeDistance);
        s.density = realOf(json, "density", d.density);
        if (auto spiral = objectOf(json, "spiral"))
            s.spiral = Spiral3DSettings::fromJson(*spiral);
        if (auto background = objectOf(json, "background"))
            s.background = Gallery3DBackgroundSettings::fromJson(*background);
        return s;
    } catch (const std::invalid_argument &) {
        return {};
    }
}

QString Gallery3DSettings::toStorage() const
{
    const QStringList members = {
        member("type", string(StoredValue::enumName(type, kTypeNames))),
        member("focalPointX", number(focalPointX)),
        member("focalPointY", number(focalPointY)),
        member("spread", number(spread)),
        member("depthSpacing", number(depthSpacing)),
        member("perspectiveStrength", number(perspectiveStrength)),
        member("scaleFalloff", number(scaleFalloff)),
        member("parallaxStrength", number(parallaxStrength)),
        member("tiltStrength", number(tiltStrength)),
        member("blurStrength", number(blurStrength)),
        member("focusRange", number(focusRange)),
        member("fadeDistance", number(fadeDistance)),
        member("density", number(density)),
        member("spiral", spiralText(spiral)),
        member("background", backgroundText(background)),
    };
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QColor gallery3DColorFromHex(const QString &text)
{
    QString digits = text.trimmed();
    if (const qsizetype hash = digits.indexOf(QLatin1Char('#')); hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    // Only plain hexadecimal digits count; toUInt alone would also take a sign or "0x".
    const bool plain = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.toLatin1()); });
    if (!ok || !plain)
        return QColor(Qt::transparent);
    if (digits.size() == 6)
        return QColor::fromRgba(0xFF000000u | value);
    if (digits.size() == 8)
        return QColor::fromRgba(value);
    return QColor(Qt::transparent);
}

QString gallery3DHexFromColor(const QColor &color)
{
    return QLatin1Char('#') + QStringLiteral("%1").arg(quint32(color.rgba()), 8, 16, QLatin1Char('0')).toUpper();
}

// ---- the controller

Gallery3DSettingsController::Gallery3DSettingsController(std::shared_ptr<SettingsStore> store, QObject *parent)
    : AsyncProvider<Gallery3DSettings>(
          QStringLiteral("gallery3DSettingsControllerProvider"),
          [store]() -> QCoro::Task<Gallery3DSettings> {
              auto keep = store;
              co_return Gallery3DSettings::fromStorage(co_await keep->getSetting(QLatin1String(kStorageKey)));
          },
          parent)
    , m_store(std::move(store))
{
}

void Gallery3DSettingsController::updateSettings(const std::function<Gallery3DSettings(const Gallery3DSettings &)> &update)
{
    const auto &current = peek();
    if (!current.hasValue())
        throw StateError(QStringLiteral("The 3D gallery settings are not loaded"));
    save(update(current.value()));
}

void Gallery3DSettingsController::save(const Gallery3DSettings &settings)
{
    setState(AsyncValue<Gallery3DSettings>::data(settings));
    const QString text = settings.toStorage();
    m_latestPending = text;
    m_steps.append(text);
    if (!m_running) {
        m_running = true;
        runChain(m_chain);
    }
}

void Gallery3DSettingsController::rebuild()
{
    ++m_chain;
    m_steps.clear();
    m_latestPending.reset();
    if (m_running) {
        m_running = false;
        emit chainIdle();
    }
    invalidate();
}

QCoro::Task<void> Gallery3DSettingsController::idle()
{
    QPointer<Gallery3DSettingsController> self(this);
    while (self && self->m_running)
        co_await quonta::nextSignal(self.data(), &Gallery3DSettingsController::chainIdle);
}

QCoro::Task<void> Gallery3DSettingsController::runChain(quint64 chain)
{
    QPointer<Gallery3DSettingsController> self(this);
    while (self && self->m_chain == chain && !self->m_steps.isEmpty()) {
        const QString text = self->m_steps.takeFirst();
        co_await self->writeStep(text, chain);
    }
    if (self && self->m_chain == chain) {
        self->m_running = false;
        emit self->chainIdle();
    }
}

QCoro::Task<void> Gallery3DSettingsController::writeStep(QString text, quint64 chain)
{
    QPointer<Gallery3DSettingsController> self(this);
    auto store = m_store;
    const QString key = QLatin1String(kStorageKey);
    // Each step answers for its own failure, so one failed write never stops later saves.
    try {
        if (m_latestPending != text)
            co_return; // a newer save writes
        co_await store->setSetting(key, text);
        if (!self || self->m_chain != chain)
            co_return;
        if (self->m_latestPending && *self->m_latestPending != text) {
            const QString latest = *self->m_latestPending;
            co_await store->setSetting(key, latest);
        }
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("Failed to save the 3D gallery settings: ") + errorText(e);
        qCWarning(lcSettingsNotifiers).noquote() << message;
        if (self && self->m_chain == chain)
            emit self->writeFailed(message);
    }
}
