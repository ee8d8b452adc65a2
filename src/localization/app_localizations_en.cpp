#include "localization/app_localizations.h"

namespace {
std::optional<QString> form(std::nullptr_t) { return std::nullopt; }
std::optional<QString> form(const char *text) { return QString::fromUtf8(text); }
} // namespace

#define QUONTA_MESSAGE(name, text) \
    QString AppLocalizationsEn::name() const { return QString::fromUtf8(text); }
#define QUONTA_PLURAL(name, zero, one, other) \
    PluralForms AppLocalizationsEn::name##Forms() const { return {form(zero), form(one), QString::fromUtf8(other)}; }
#define QUONTA_SELECT(message, key, text)
#include "localization/messages_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT

const AppLocalizations::SelectTable &AppLocalizationsEn::selectTable() const
{
    static const SelectTable table = [] {
        SelectTable t;
#define QUONTA_MESSAGE(name, text)
#define QUONTA_PLURAL(name, zero, one, other)
#define QUONTA_SELECT(message, key, text) t[QStringLiteral(#message)].insert(QStringLiteral(key), QString::fromUtf8(text));
#include "localization/messages_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
        return t;
    }();
    return table;
}

const QList<std::pair<QString, QString>> &AppLocalizationsEn::selectOrder() const
{
    static const QList<std::pair<QString, QString>> order = {
#define QUONTA_MESSAGE(name, text)
#define QUONTA_PLURAL(name, zero, one, other)
#define QUONTA_SELECT(message, key, text) {QStringLiteral(#message), QStringLiteral(key)},
#include "localization/messages_en.inc"
#undef QUONTA_MESSAGE
#undef QUONTA_PLURAL
#undef QUONTA_SELECT
    };
    return order;
}
