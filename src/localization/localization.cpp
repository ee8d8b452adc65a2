#include "localization/localization.h"

#include <QJSEngine>
#include <QQmlEngine>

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

const AppLocalizations &Localization::textsFor(const QObject *object)
{
    const Localization *localization = object ? quonta::providedToQml<Localization>(qmlEngine(object)) : nullptr;
    return localization ? localization->current() : fallback();
}

void Localization::apply(const std::optional<QString> &setting, const QLocale &system)
{
    const QString name = chooseLocaleName(setting, system);
    if (m_current && m_current->localeName() == name)
        return;
    m_current = lookupAppLocalizations(QLocale(name));
    emit changed();
}
