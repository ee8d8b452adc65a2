/*
 * Keeps the shown theme in step with a notifier and animates between themes. A state change
 * reaches `follow`, which saves what is on screen as the starting point and runs an animation from
 * 0 to 1; its ticks go to `step`, and its end copies the target. A user's choice takes the other
 * direction through `setTheme` and returns as a state change.
 */
#include "theme/theme.h"

#include "theme/theme_notifier.h"
#include "theme/theme_repository.h"

#include <QJSEngine>
#include <QVariantAnimation>

Theme::Theme(ThemeNotifier *notifier, QObject *parent)
    : QObject(parent)
    , m_current(ThemeNotifier::defaultTheme())
    , m_tokens(m_current.themeExtension())
    , m_scheme(m_current.colorScheme())
    , m_ambient(m_current.ambientLightingTheme())
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { step(v.toDouble()); });
    // Land exactly on the target, whatever rounding the blend steps left.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_tokens = m_current.themeExtension();
        m_scheme = m_current.colorScheme();
        m_ambient = m_current.ambientLightingTheme();
        emit tokensChanged();
    });
    setNotifier(notifier);
}

Theme::~Theme() = default;

void Theme::setNotifier(ThemeNotifier *notifier)
{
    if (m_notifier == notifier)
        return;
    // Without this the former notifier would go on feeding `follow` alongside the new one.
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (notifier) {
        connect(notifier, &ThemeNotifier::stateChanged, this, [this, notifier] { follow(notifier->state()); });
        // The signal reports later changes only, so the present state is taken over here.
        follow(notifier->state());
    }
    emit notifierChanged();
}

QVariantList Theme::presets() const
{
    QVariantList list;
    for (const AppThemeData &theme : ThemeRepository::presets())
        list.append(QVariant::fromValue(theme));
    return list;
}

void Theme::setTheme(const QString &id)
{
    if (m_notifier)
        m_notifier->setTheme(id); // stores in the background; failures are logged there
}

void Theme::follow(const AppThemeData &theme)
{
    // Equal themes derive equal tokens: nothing to redraw.
    if (theme == m_current)
        return;
    m_current = theme;
    // Taken from the blended values, so a change that interrupts another at the halfway point
    // continues from there without a jump.
    m_fromTokens = m_tokens;
    m_fromScheme = m_scheme;
    m_fromAmbient = m_ambient;
    emit currentChanged();
    // Starting an animation that is already running does nothing, so it has to be stopped first.
    m_animation->stop();
    m_animation->start();
}

void Theme::step(double t)
{
    m_tokens = m_fromTokens.lerp(&m_current.themeExtension(), t);
    m_scheme = m_fromScheme.lerp(m_current.colorScheme(), t);
    m_ambient = m_fromAmbient.lerp(&m_current.ambientLightingTheme(), t);
    emit tokensChanged();
}
