/*
 * Finds a text by name, count or key, and picks the language class that supplies it. The name
 * tables are made by including the English names file under different macro definitions, so they
 * follow the declared messages without a handwritten list. They hold pointers to virtual getters,
 * so one table serves both languages and the call lands in the object's own class. A plural runs
 * from its forms, through the count, to the filling of places; a select reads the language's key
 * table. The functions at the end reduce a locale to a language code before a class is chosen.
 */
#include "localization/app_localizations.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcL10n, "quonta.localization")

namespace {
const QString kOther = QStringLiteral("other");

// The English file declares every message; its order is the order of the names.
const QStringList &declaredMessageNames()
{
    // Two of the three macros expand to nothing, so this pass keeps the simple messages alone; the
    // #undef lines let the next pass define them anew.
    static const QStringList names = {
#define QUONTA_MESSAGE(name, text) QStringLiteral(#name),
#define QUONTA_PLURAL(name, zero, one, other)
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
    };
    return names;
}

const QStringList &declaredPluralNames()
{
    static const QStringList names = {
#define QUONTA_MESSAGE(name, text)
#define QUONTA_PLURAL(name, zero, one, other) QStringLiteral(#name),
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
    };
    return names;
}

using Getter = QString (AppLocalizations::*)() const;
using FormsGetter = PluralForms (AppLocalizations::*)() const;

const QHash<QString, Getter> &messageGetters()
{
    static const QHash<QString, Getter> getters = {
#define QUONTA_MESSAGE(name, text) {QStringLiteral(#name), &AppLocalizations::name},
#define QUONTA_PLURAL(name, zero, one, other)
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
    };
    return getters;
}

const QHash<QString, FormsGetter> &pluralGetters()
{
    // The Forms getter is stored because the method with the plain name takes a count and already
    // returns a finished text.
    static const QHash<QString, FormsGetter> getters = {
#define QUONTA_MESSAGE(name, text)
#define QUONTA_PLURAL(name, zero, one, other) {QStringLiteral(#name), &AppLocalizations::name##Forms},
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
    };
    return getters;
}
} // namespace

// The result refers into `forms`, which must outlive it. The comparison is exact: 1.0 takes "one",
// while 1.5 and -1 take "other", as does 0 when there is no "zero" form.
const QString &choosePluralForm(double count, const PluralForms &forms)
{
    if (count == 0 && forms.zero)
        return *forms.zero;
    if (count == 1 && forms.one)
        return *forms.one;
    return forms.other;
}

QString formatCount(double count)
{
    // The size limit keeps the cast within what qint64 can hold. 3.0 passes and gives "3"; 2.5
    // fails the whole-number test and is written below as "2.5".
    if (std::isfinite(count) && count == std::trunc(count) && std::abs(count) < 9.0e15)
        return QString::number(qint64(count));
    return QString::number(count);
}

QString fillMessage(const QString &pattern, const MessageArgs &args)
{
    if (args.isEmpty())
        return pattern;
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    // `i` marks how far the pattern has been copied. With only title = Cat, "Open {title} in
    // {app}" becomes "Open Cat in {app}": the name not found is put back with its braces, and the
    // scan goes on in the pattern, not in the inserted text.
    while (i < pattern.size()) {
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf(QLatin1Char('}'), open + 1);
        // An unclosed brace ends the scan; the copy after the loop then keeps it and the rest as
        // written.
        if (close < 0)
            break;
        out += QStringView(pattern).sliced(i, open - i);
        const QString name = pattern.sliced(open + 1, close - open - 1);
        const auto it = args.constFind(name);
        if (it != args.constEnd())
            out += *it;
        else
            out += QStringView(pattern).sliced(open, close - open + 1);
        i = close + 1;
    }
    // When the pattern ends with a filled place, `i` equals its size and this adds nothing.
    out += QStringView(pattern).sliced(i);
    return out;
}

// ---- AppLocalizations

QString AppLocalizations::plural(const PluralForms &forms, double count, const MessageArgs &args) const
{
    MessageArgs all = args;
    // Inserted after the copy, so the formatted count replaces any "n" the caller passed.
    all.insert(QStringLiteral("n"), formatCount(count));
    return fillMessage(choosePluralForm(count, forms), all);
}

QString AppLocalizations::selectFrom(const QString &message, const QString &key) const
{
    const auto table = selectTable().constFind(message);
    // An unknown message gives an empty string here, unlike text() and plural(), which return the
    // name they were asked for.
    if (table == selectTable().constEnd()) {
        qCWarning(lcL10n) << "No select message named" << message;
        return QString();
    }
    const auto text = table->constFind(key);
    // A table without an "other" entry gives an empty string for an unlisted key, with no warning.
    return text != table->constEnd() ? *text : table->value(kOther);
}

QString AppLocalizations::workbenchLabel(const QString &key) const { return selectFrom(QStringLiteral("workbenchLabel"), key); }
QString AppLocalizations::linkFlowPrompt(const QString &title, const QString &key) const
{
    return fillMessage(selectFrom(QStringLiteral("linkFlowPrompt"), key), {{QStringLiteral("title"), title}});
}
QString AppLocalizations::linkDropAction(double count, const QString &key) const
{
    // The count picks the single or the several-assets table; the key picks the text in it.
    const PluralForms tables{std::nullopt, QStringLiteral("linkDropActionOne"), QStringLiteral("linkDropActionOther")};
    // No zero form is set, so 0 reads linkDropActionOther just as 2 does; only 1 reads
    // linkDropActionOne.
    return selectFrom(choosePluralForm(count, tables), key);
}
QString AppLocalizations::linkWorkspaceHelp(const QString &key) const { return selectFrom(QStringLiteral("linkWorkspaceHelp"), key); }
QString AppLocalizations::linkFlowSection(const QString &key) const { return selectFrom(QStringLiteral("linkFlowSection"), key); }
QString AppLocalizations::linkWorkspaceLabel(const QString &key) const { return selectFrom(QStringLiteral("linkWorkspaceLabel"), key); }
QString AppLocalizations::searchFieldLabel(const QString &key) const { return selectFrom(QStringLiteral("searchFieldLabel"), key); }
QString AppLocalizations::browserImportLabel(const QString &key) const { return selectFrom(QStringLiteral("browserImportLabel"), key); }
QString AppLocalizations::linkFlowLabel(const QString &key) const { return selectFrom(QStringLiteral("linkFlowLabel"), key); }
QString AppLocalizations::exportConversionLabel(const QString &key) const { return selectFrom(QStringLiteral("exportConversionLabel"), key); }
QString AppLocalizations::urlViewerLabel(const QString &key) const { return selectFrom(QStringLiteral("urlViewerLabel"), key); }

QString AppLocalizations::text(const QString &name) const
{
    const auto getter = messageGetters().constFind(name);
    if (getter == messageGetters().constEnd()) {
        qCWarning(lcL10n) << "No message named" << name;
        return name;
    }
    return (this->**getter)();
}

bool AppLocalizations::hasText(const QString &name) const
{
    return messageGetters().contains(name);
}

QString AppLocalizations::plural(const QString &name, double count, const MessageArgs &args) const
{
    const auto getter = pluralGetters().constFind(name);
    if (getter == pluralGetters().constEnd()) {
        qCWarning(lcL10n) << "No plural message named" << name;
        return name;
    }
    // The stored getter gives only the forms; the protected overload picks one by the count and
    // fills in "n" with the other arguments.
    return plural((this->**getter)(), count, args);
}

QString AppLocalizations::select(const QString &message, const QString &key, const MessageArgs &args) const
{
    // Its texts are kept under two table names, so the call goes through the method that picks one
    // by count. A missing or non-numeric "count" converts to 0 and so takes the several-assets
    // table.
    if (message == QLatin1String("linkDropAction"))
        return fillMessage(linkDropAction(args.value(QStringLiteral("count")).toDouble(), key), args);
    return fillMessage(selectFrom(message, key), args);
}

QStringList AppLocalizations::messageNames() const { return declaredMessageNames(); }
QStringList AppLocalizations::pluralNames() const { return declaredPluralNames(); }
// The select texts sit in a hash, which keeps no order, so the file order comes from a list of its
// own.
QList<std::pair<QString, QString>> AppLocalizations::selectEntries() const { return selectOrder(); }

// ---- lookup

QString canonicalLanguageCode(const QLocale &locale)
{
    // QLocale maps deprecated ISO 639 codes ("iw", "in", "ji", "jw", "mo") to their
    // preferred values when it parses a name.
    return QLocale::languageToCode(locale.language());
}

QString canonicalLanguageCode(const QString &localeName)
{
    // Blank and unreadable names both end as an empty code, which matches no supported language; "
    // fr_CA " gives "fr".
    const QString trimmed = localeName.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QLocale locale(trimmed);
    // QLocale falls back to "C" for names it cannot read.
    if (locale.language() == QLocale::C)
        return QString();
    return canonicalLanguageCode(locale);
}

bool isSupportedLocale(const QLocale &locale)
{
    // Only the language counts, so fr_BE is supported. The same two codes are tested in
    // lookupAppLocalizations and chooseLocaleName, and the three must agree: a code accepted there
    // but not in the lookup would make it throw.
    const QString code = canonicalLanguageCode(locale);
    return code == QLatin1String("en") || code == QLatin1String("fr");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale)
{
    const QString code = canonicalLanguageCode(locale);
    if (code == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    if (code == QLatin1String("fr"))
        return std::make_unique<AppLocalizationsFr>();
    throw UnsupportedLocaleError("No texts for the unsupported locale \"" + locale.name().toStdString() + "\"");
}

QString chooseLocaleName(const std::optional<QString> &setting, const QLocale &system)
{
    const auto supported = [](const QString &code) { return code == QLatin1String("en") || code == QLatin1String("fr"); };
    // A setting of "fr_CA" gives "fr". With "de" or an empty setting the system language is tried,
    // and a German system then ends at "en". The result is therefore a code that
    // lookupAppLocalizations accepts.
    if (setting) {
        const QString code = canonicalLanguageCode(*setting);
        if (supported(code))
            return code;
    }
    const QString systemCode = canonicalLanguageCode(system);
    return supported(systemCode) ? systemCode : QStringLiteral("en");
}
