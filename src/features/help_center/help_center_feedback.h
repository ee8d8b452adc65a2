// What the help center's feedback form sends and copies: when it may be sent, the JSON the
// feedback service receives, and the plain-text draft the user can paste into an e-mail. Pure
// functions of the form's texts, the build's values and the user's language.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <utility>

class AppLocalizations;

namespace HelpCenterSectionNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(HelpCenterSection)
// The help center's sections, in the order of its navigation.
enum class HelpCenterSection { support, suggestion, bug, about };
Q_ENUM_NS(HelpCenterSection)
// HelpCenterSection.Bug in QML is HelpCenterSection::bug.
enum class Key { Support, Suggestion, Bug, About };
Q_ENUM_NS(Key)
} // namespace HelpCenterSectionNs
using HelpCenterSectionNs::HelpCenterSection;

static_assert(int(HelpCenterSectionNs::Key::About) == int(HelpCenterSection::about));

// The maker's addresses and this build's version and platform: CMake cache values of the build
// (see src/features/help_center/CMakeLists.txt).
struct HelpCenterBuildValues {
    QString website;
    QString feedbackEndpoint;
    QString supportEmail;
    QString storeAddress;
    QString appVersion;
    QString platform;

    static HelpCenterBuildValues ofThisBuild();
};

// The three texts of the form, as typed (shared by the suggestion and bug-report sections).
struct FeedbackForm {
    HelpCenterSection section = HelpCenterSection::suggestion;
    QString title;
    QString details;
    QString email;
};

// A title and details that each hold something other than white space; the e-mail is optional.
bool canSendFeedback(const QString &title, const QString &details);

// The six members the feedback service receives, in this order: "type", "title", "details",
// "contactEmail", "appVersion", "platform"; the texts without surrounding white space.
QList<std::pair<QString, QString>> feedbackPayload(const FeedbackForm &form, const HelpCenterBuildValues &build);
// The payload as the JSON text that is posted, members in the order above.
QByteArray feedbackPayloadJson(const FeedbackForm &form, const HelpCenterBuildValues &build);

// The draft copied to the clipboard: seven lines in the user's language (type, title, contact
// e-mail or "Not provided", app version, an empty line, the details heading, the details).
QString feedbackDraft(const FeedbackForm &form, const HelpCenterBuildValues &build, const AppLocalizations &texts);
