#include "localization/localization.h"

#include <QJSEngine>
#include <QPointer>

namespace {
MessageArgs toArgs(const QVariantMap &map)
{
    MessageArgs args;
    for (auto it = map.begin(); it != map.end(); ++it)
        args.insert(it.key(), it.value().toString());
    return args;
}

const AppLocalizations &fallback()
{
    static const AppLocalizationsEn english;
    return english;
}
} // namespace

QString LocalizedTexts::localeName() const
{
    return m_texts ? m_texts->localeName() : fallback().localeName();
}

QString LocalizedTexts::text(const QString &name) const
{
    return (m_texts ? *m_texts : fallback()).text(name);
}

QString LocalizedTexts::plural(const QString &name, double count, const QVariantMap &args) const
{
    return (m_texts ? *m_texts : fallback()).plural(name, count, toArgs(args));
}

QString LocalizedTexts::select(const QString &message, const QVariant &key, const QVariantMap &args) const
{
    return (m_texts ? *m_texts : fallback()).select(message, key.toString(), toArgs(args));
}

Localization::Localization(QObject *parent)
    : QObject(parent)
{
    apply(std::nullopt);
}

Localization *Localization::instance()
{
    static QPointer<Localization> shared;
    if (!shared)
        shared = new Localization(nullptr);
    return shared;
}

Localization *Localization::create(QQmlEngine *, QJSEngine *)
{
    Localization *localization = instance();
    QJSEngine::setObjectOwnership(localization, QJSEngine::CppOwnership);
    return localization;
}

void Localization::apply(const std::optional<QString> &setting, const QLocale &system)
{
    const QString name = chooseLocaleName(setting, system);
    if (m_current && m_current->localeName() == name)
        return;
    m_current = lookupAppLocalizations(QLocale(name));
    emit changed();
}
