/*
 * Holds the window's current language and switches it as a whole: apply() chooses a name, replaces
 * the shared texts, moves Qt's own texts along and then emits changed(). A LocalizedTexts value
 * shares ownership of its texts, so one taken before a switch stays usable, and a default-made one
 * reads the static English texts.
 */
#include "localization/localization.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcLocalization, "quonta.localization")

namespace {
// Qt's own texts (the buttons and labels of the dialogs it draws) follow the window's language,
// from the translations Qt installs beside itself.
void useQtTextsFor(const QString &localeName)
{
    // The application is the translator's parent and may delete it first; the QPointer then reads
    // null instead of dangling.
    static QPointer<QTranslator> installed;
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QLocale locale(localeName);
    // Qt's built-in texts are English, so removing the old translator above is all a switch to
    // English needs.
    if (locale.language() == QLocale::English)
        return;
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qCWarning(lcLocalization).noquote() << "Qt's own texts stay in English: no" << localeName << "translation in" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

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
    // A null object, or one whose engine was given no Localization, gets the English fallback.
    const Localization *localization = object ? quonta::providedToQml<Localization>(qmlEngine(object)) : nullptr;
    return localization ? localization->current() : fallback();
}

void Localization::apply(const std::optional<QString> &setting, const QLocale &system)
{
    const QString name = chooseLocaleName(setting, system);
    // m_current is still null when the constructor calls this, so the first call always goes on to
    // load the texts.
    if (m_current && m_current->localeName() == name)
        return;
    m_current = lookupAppLocalizations(QLocale(name));
    // Both kinds of text are switched before the signal, so whatever re-reads on changed() finds
    // the new language.
    useQtTextsFor(m_current->localeName());
    emit changed();
}
