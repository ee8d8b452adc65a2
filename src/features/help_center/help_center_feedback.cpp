/*
 * Turns the typed form and the build's constants into a JSON body for the service and a plain-text
 * draft for the user. The body is assembled from an ordered list of key and value pairs, each
 * passed through one string-escaping helper. The draft trims the same fields itself and labels
 * them with localized texts.
 */
#include "help_center_feedback.h"

#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>

// Each macro must expand to a string literal, because QStringLiteral takes it at compile time; an
// undefined one stops the build.
HelpCenterBuildValues HelpCenterBuildValues::ofThisBuild()
{
    return {
        .website = QStringLiteral(QUONTA_WEBSITE_URL),
        .feedbackEndpoint = QStringLiteral(QUONTA_FEEDBACK_ENDPOINT),
        .supportEmail = QStringLiteral(QUONTA_SUPPORT_EMAIL),
        .storeAddress = QStringLiteral(QUONTA_STORE_URL),
        .appVersion = QStringLiteral(QUONTA_APP_VERSION),
        .platform = QStringLiteral(QUONTA_PLATFORM),
    };
}

bool canSendFeedback(const QString &title, const QString &details)
{
    return !title.trimmed().isEmpty() && !details.trimmed().isEmpty();
}

QList<std::pair<QString, QString>> feedbackPayload(const FeedbackForm &form, const HelpCenterBuildValues &build)
{
    // Every section other than bug is reported as a suggestion.
    return {
        {QStringLiteral("type"), form.section == HelpCenterSection::bug ? QStringLiteral("bug") : QStringLiteral("suggestion")},
        {QStringLiteral("title"), form.title.trimmed()},
        {QStringLiteral("details"), form.details.trimmed()},
        {QStringLiteral("contactEmail"), form.email.trimmed()},
        {QStringLiteral("appVersion"), build.appVersion},
        {QStringLiteral("platform"), build.platform},
    };
}

namespace {
// One JSON string, escaped as Qt's writer escapes it.
QByteArray jsonString(const QString &text)
{
    // The text is wrapped in an array so that Qt does the escaping, then the brackets are cut off:
    // a"b becomes ["a\"b"], 8 bytes, and mid(1, 6) leaves "a\"b" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact); // ["..."]
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray feedbackPayloadJson(const FeedbackForm &form, const HelpCenterBuildValues &build)
{
    // QJsonObject sorts its keys; the service reads them in the order they are listed.
    QByteArray json = "{";
    bool first = true;
    for (const auto &[key, value] : feedbackPayload(form, build)) {
        if (!first)
            json += ',';
        first = false;
        json += jsonString(key) + ':' + jsonString(value);
    }
    return json + '}';
}

QString feedbackDraft(const FeedbackForm &form, const HelpCenterBuildValues &build, const AppLocalizations &texts)
{
    const QString separator = QStringLiteral(": ");
    // Trimmed before the emptiness test, so an address of spaces alone reads as not provided.
    const QString email = form.email.trimmed();
    const QStringList lines{
        texts.helpDraftType() + separator + (form.section == HelpCenterSection::bug ? texts.helpDraftBug() : texts.helpDraftSuggestion()),
        texts.helpDraftTitle() + separator + form.title.trimmed(),
        texts.helpDraftContactEmail() + separator + (email.isEmpty() ? texts.helpDraftNotProvided() : email),
        texts.helpDraftAppVersion() + separator + build.appVersion,
        QString(),
        texts.helpDraftDetails(),
        form.details.trimmed(),
    };
    return lines.join(u'\n');
}
