/*
 * Holds the feedback form of an opened help center and either copies its draft or posts it as
 * JSON. Changes that can affect readiness go through one helper that compares canSend() before and
 * after. A submit captures what the reply will need, marks the state as sending and leaves the
 * outcome to the reply's handler, which clears the form or falls back to the clipboard.
 * Dependencies come from the constructor, and the QML engine fills in only those still unset.
 */
#include "help_center_state.h"

#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHelpCenter, "quonta.help_center")

HelpCenterState::HelpCenterState(QObject *parent) : QObject(parent) {}

HelpCenterState::HelpCenterState(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies)) {}

void HelpCenterState::classBegin()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // The engine's manager lives as long as the window, so a send survives the dialog.
    if (!m_deps.network)
        m_deps.network = engine->networkAccessManager();
    if (!m_deps.snackBar)
        m_deps.snackBar = quonta::providedToQml<QuontaSnackBar>(engine);
    if (!m_deps.texts) {
        QPointer<Localization> localization = quonta::providedToQml<Localization>(engine);
        // The localization is held by a guarded pointer and asked on each call; once it is
        // destroyed the result is null, which texts() replaces.
        m_deps.texts = [localization]() -> std::shared_ptr<const AppLocalizations> {
            return localization ? localization->shared() : nullptr;
        };
    }
}

std::shared_ptr<const AppLocalizations> HelpCenterState::texts() const
{
    std::shared_ptr<const AppLocalizations> texts = m_deps.texts ? m_deps.texts() : nullptr;
    // Callers dereference the result unchecked, so a missing language falls back to English
    // instead of null.
    return texts ? texts : std::make_shared<AppLocalizationsEn>();
}

void HelpCenterState::copy(const QString &text) const
{
    if (m_deps.copy)
        m_deps.copy(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

// canSend() is computed rather than stored, so it is compared around the change. With details
// filled in, the first letter of a title flips it and emits; the second letter does not.
void HelpCenterState::changeForm(const std::function<void()> &change)
{
    const bool could = canSend();
    change();
    if (canSend() != could)
        emit canSendChanged();
}

void HelpCenterState::setSection(HelpCenterSection section)
{
    if (m_form.section == section)
        return;
    // Neither the section nor the e-mail enters canSend(), so both are assigned without
    // changeForm().
    m_form.section = section;
    emit sectionChanged();
}

void HelpCenterState::setTitle(const QString &title)
{
    if (m_form.title == title)
        return;
    changeForm([&] { m_form.title = title; });
    emit titleChanged();
}

void HelpCenterState::setDetails(const QString &details)
{
    if (m_form.details == details)
        return;
    changeForm([&] { m_form.details = details; });
    emit detailsChanged();
}

void HelpCenterState::setEmail(const QString &email)
{
    if (m_form.email == email)
        return;
    m_form.email = email;
    emit emailChanged();
}

void HelpCenterState::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    changeForm([&] { m_sending = sending; });
    emit sendingChanged();
}

QString HelpCenterState::mailBody() const
{
    return feedbackDraft(m_form, m_deps.build, *texts());
}

void HelpCenterState::copyFeedback()
{
    copy(mailBody());
    if (m_deps.snackBar)
        m_deps.snackBar->showMessage(texts()->helpDraftCopied());
}

void HelpCenterState::submitFeedback()
{
    if (!canSend() || !m_deps.network)
        return;
    // Everything the reply needs is taken now: the dialog may be gone when it comes.
    const std::shared_ptr<const AppLocalizations> language = texts();
    const QString draft = feedbackDraft(m_form, m_deps.build, *language);
    const std::function<void(const QString &)> copyText = m_deps.copy ? m_deps.copy : [](const QString &text) {
        QGuiApplication::clipboard()->setText(text);
    };
    QPointer<QuontaSnackBar> snackBar = m_deps.snackBar;
    QPointer<HelpCenterState> self(this);
    // Set before the post goes out: canSend() is now false, so a second call returns at the guard
    // above.
    setSending(true);

    QNetworkRequest request{QUrl(m_deps.build.feedbackEndpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Only a 2xx answer counts as sent, a redirect included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // When this expires Qt aborts the reply, which still emits finished, so a post that nobody
    // answers reaches the handler too.
    request.setTransferTimeout(int(m_deps.sendTimeout.count()));
    QNetworkReply *reply = m_deps.network->post(request, feedbackPayloadJson(m_form, m_deps.build));
    // The reply is the context object, not this state; with this as context the connection would
    // vanish with the dialog and a late failure would go unreported.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, self, snackBar, language, draft, copyText] {
        reply->deleteLater();
        // Without an HTTP answer the attribute is empty and toInt() gives 0, which lands in the
        // failure branch just as 302 or 500 does.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
            // Closed meanwhile: nothing to clear and nobody to thank.
            if (!self)
                return;
            // Cleared while m_sending is still true, so canSend() stays false throughout and the
            // buttons do not flicker. The setters are used so that bound fields are notified.
            self->setTitle(QString());
            self->setDetails(QString());
            self->setEmail(QString());
            if (snackBar)
                snackBar->showMessage(language->helpSent());
            self->setSending(false);
            return;
        }
        qCInfo(lcHelpCenter) << "Feedback not sent, status" << status << reply->errorString();
        copyText(draft);
        // Also after the dialog closed: the clipboard was just replaced, the user must know.
        if (snackBar)
            snackBar->showMessage(language->helpSendFailed());
        // The fields are kept, so with title and details still filled in canSend() turns true
        // again and the user can retry.
        if (self)
            self->setSending(false);
    });
}

bool HelpCenterLinks::launch(const QString &address)
{
    if (QDesktopServices::openUrl(QUrl(address)))
        return true;
    qCWarning(lcHelpCenter).noquote() << "Could not launch " + address;
    return false;
}
