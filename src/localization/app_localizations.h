// Every text the user sees, in English and in French. The texts live in messages_en.inc and
// messages_fr.inc, one line per message in each; the English file also declares the message,
// so a message missing from the French file fails to compile. The declarations read the names
// alone (message_names_xx.inc, made by the build from those files), so editing a text rebuilds
// only that language's texts.
#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// The forms of a plural message in one language; `other` is always there.
struct PluralForms {
    std::optional<QString> zero;
    std::optional<QString> one;
    QString other;
};

// Arguments filled into "{name}" places of a text.
using MessageArgs = QHash<QString, QString>;

// Count 0 takes "zero" and count 1 takes "one" when the message has them; every other count
// takes "other". So "one" is never used for 0, in French as in English.
const QString &choosePluralForm(double count, const PluralForms &forms);
// The count as it is written into a text: a whole number without decimals.
QString formatCount(double count);
// Replaces every "{name}" of `pattern` whose name is in `args`; inserted texts are not scanned
// again, so an argument that itself holds braces is kept as it is.
QString fillMessage(const QString &pattern, const MessageArgs &args);

class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    virtual QString localeName() const = 0;

    // ---- simple and plural messages, one method each
#define QUONTA_MESSAGE(name, text) virtual QString name() const = 0;
#define QUONTA_PLURAL(name, zero, one, other)                                                   \
    virtual PluralForms name##Forms() const = 0;                                                \
    QString name(double count, const MessageArgs &args = {}) const { return plural(name##Forms(), count, args); }
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT

    // ---- select messages: the text of the key, or the "other" text for a key not listed
    QString workbenchLabel(const QString &key) const;
    QString linkFlowPrompt(const QString &title, const QString &key) const;
    QString linkDropAction(double count, const QString &key) const;
    QString linkWorkspaceHelp(const QString &key) const;
    QString linkFlowSection(const QString &key) const;
    QString linkWorkspaceLabel(const QString &key) const;
    QString searchFieldLabel(const QString &key) const;
    QString browserImportLabel(const QString &key) const;
    QString linkFlowLabel(const QString &key) const;
    QString exportConversionLabel(const QString &key) const;
    QString urlViewerLabel(const QString &key) const;

    // ---- by name, for views that name their texts
    // A simple message; an unknown name gives the name itself and a warning.
    QString text(const QString &name) const;
    bool hasText(const QString &name) const;
    // A plural message by name, with "{n}" set to the count.
    QString plural(const QString &name, double count, const MessageArgs &args = {}) const;
    // A select message by name (as the methods above), with `args` filled in.
    QString select(const QString &message, const QString &key, const MessageArgs &args = {}) const;

    // What the files hold, for the check that both languages say the same things.
    QStringList messageNames() const;
    QStringList pluralNames() const;
    QList<std::pair<QString, QString>> selectEntries() const; // (message, key) in file order

protected:
    // (message, key) → text of this language.
    using SelectTable = QHash<QString, QHash<QString, QString>>;
    virtual const SelectTable &selectTable() const = 0;
    virtual const QList<std::pair<QString, QString>> &selectOrder() const = 0;

    QString plural(const PluralForms &forms, double count, const MessageArgs &args) const;
    QString selectFrom(const QString &message, const QString &key) const;
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
#define QUONTA_MESSAGE(name, text) QString name() const override;
#define QUONTA_PLURAL(name, zero, one, other) PluralForms name##Forms() const override;
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT

protected:
    const SelectTable &selectTable() const override;
    const QList<std::pair<QString, QString>> &selectOrder() const override;
};

class AppLocalizationsFr : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("fr"); }
#define QUONTA_MESSAGE(name, text) QString name() const override;
#define QUONTA_PLURAL(name, zero, one, other) PluralForms name##Forms() const override;
#define QUONTA_SELECT(message, key, text)
#include "localization/message_names_fr.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT

protected:
    const SelectTable &selectTable() const override;
    const QList<std::pair<QString, QString>> &selectOrder() const override;
};

// The language code of `locale` in its canonical form ("iw" is "he", "in" is "id"); the
// country and script are dropped.
QString canonicalLanguageCode(const QLocale &locale);
QString canonicalLanguageCode(const QString &localeName);
// Whether there is an implementation for the locale's language: "en" or "fr".
bool isSupportedLocale(const QLocale &locale);
// The implementation for the locale's language; any other language throws
// UnsupportedLocaleError naming the locale.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// The language a window shows: the "app.locale" setting when it names English or French,
// else the system language when it is one of them, else English.
QString chooseLocaleName(const std::optional<QString> &setting, const QLocale &system);
