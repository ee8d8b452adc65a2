// The state of one opened help center: the shown section, the three texts its two feedback
// forms share, and the send in flight. The send outlives the dialog: its reply is handled by the
// window's network manager, so a failure that arrives after the dialog closed still copies the
// draft and says so in the window's toast; a success after closing is dropped.
#pragma once

#include "help_center_feedback.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

class AppLocalizations;
class QNetworkAccessManager;
class QuontaSnackBar;

class HelpCenterState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(HelpCenterSectionNs::HelpCenterSection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // Title and details filled in, and nothing being sent: both buttons are enabled.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    struct Dependencies {
        // Sends the post; must outlive the dialog (the window's).
        QNetworkAccessManager *network = nullptr;
        // The window's toasts.
        QPointer<QuontaSnackBar> snackBar;
        // The window's language when asked.
        std::function<std::shared_ptr<const AppLocalizations>()> texts;
        // Writes the clipboard; unset: the system clipboard.
        std::function<void(const QString &)> copy;
        HelpCenterBuildValues build = HelpCenterBuildValues::ofThisBuild();
        // How long the post may wait without any answer.
        std::chrono::milliseconds sendTimeout{12000};
    };

    // As QML makes it: the window's objects are taken from its engine when it begins.
    explicit HelpCenterState(QObject *parent = nullptr);
    HelpCenterState(Dependencies dependencies, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    HelpCenterSection section() const { return m_form.section; }
    void setSection(HelpCenterSection section);
    QString title() const { return m_form.title; }
    void setTitle(const QString &title);
    QString details() const { return m_form.details; }
    void setDetails(const QString &details);
    QString email() const { return m_form.email; }
    void setEmail(const QString &email);
    bool sending() const { return m_sending; }
    bool canSend() const { return !m_sending && canSendFeedback(m_form.title, m_form.details); }

    const FeedbackForm &form() const { return m_form; }
    const HelpCenterBuildValues &build() const { return m_deps.build; }

    // Posts the form to the feedback service; on success the fields are cleared and thanked
    // for, on any failure the draft is copied and the toast says so.
    Q_INVOKABLE void submitFeedback();
    // Copies the draft and says so; the fields stay.
    Q_INVOKABLE void copyFeedback();
    // The draft in the window's language.
    Q_INVOKABLE QString mailBody() const;

signals:
    void sectionChanged();
    void titleChanged();
    void detailsChanged();
    void emailChanged();
    void sendingChanged();
    void canSendChanged();

private:
    void setSending(bool sending);
    void changeForm(const std::function<void()> &change);
    std::shared_ptr<const AppLocalizations> texts() const;
    void copy(const QString &text) const;

    Dependencies m_deps;
    FeedbackForm m_form;
    bool m_sending = false;
};

// Asks the desktop to open `address` in the default browser; a refusal is only logged ("Could
// not launch " and the address). The website and store buttons use it.
class HelpCenterLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString website READ website CONSTANT)
    Q_PROPERTY(QString storeAddress READ storeAddress CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    using QObject::QObject;
    static bool launch(const QString &address);
    Q_INVOKABLE void open(const QString &address) const { launch(address); }

    QString website() const { return HelpCenterBuildValues::ofThisBuild().website; }
    QString storeAddress() const { return HelpCenterBuildValues::ofThisBuild().storeAddress; }
    QString supportEmail() const { return HelpCenterBuildValues::ofThisBuild().supportEmail; }
    QString appVersion() const { return HelpCenterBuildValues::ofThisBuild().appVersion; }
};
