/*
 * Shows the picker, then records and toggles what was picked. pickCardReaction is a coroutine that
 * waits twice, for the dialog and for the toggle, so it keeps the scope and the context in
 * QPointers and checks each before using it again. The pick is recorded before the toggle, so a
 * refused toggle still leaves it among the recent reactions.
 */
#include "card_reaction_picker.h"

#include "asset_hover_provider.h"
#include "asset_social_metadata.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "reaction_semantics.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcGridCards)

const QString RecentReactions::kPreferenceKey = QStringLiteral("quonta_desktop_recent_reactions");

namespace {

QStringList startingReactions()
{
    return {QStringLiteral("😂"), QStringLiteral("🔥"), QStringLiteral("👍"), QStringLiteral("🎉"), QStringLiteral("🎨")};
}

} // namespace

RecentReactions::RecentReactions(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
}

QStringList RecentReactions::values() const
{
    // The session list is filled only when a record could not be stored, so it is newer than the
    // stored list and wins.
    if (!m_session.isEmpty())
        return m_session;
    const std::optional<QStringList> stored = m_preferences ? m_preferences->getStringList(kPreferenceKey) : std::nullopt;
    return stored && !stored->isEmpty() ? RecentReactionHistory::fromValues(*stored).values() : startingReactions();
}

void RecentReactions::record(const QString &value)
{
    // Builds on values(), so the first pick is recorded on top of the starting five.
    const QStringList next = RecentReactionHistory::fromValues(values()).record(value).values();
    if (m_preferences) {
        try {
            m_preferences->setStringList(kPreferenceKey, next);
            // Once the store holds the list, a leftover session list would hide it from values().
            m_session.clear();
            return;
        } catch (const std::exception &e) {
            qCWarning(lcGridCards) << "The recent reactions could not be stored:" << e.what();
        }
    }
    m_session = next;
}

QCoro::Task<void> pickCardReaction(AppScope &scopeRef, DialogHost &dialogsRef, QString assetId, const QObject *context)
{
    QPointer<AppScope> scope(&scopeRef);
    QPointer<const QObject> where(context);
    AssetIdState *open = AssetHoverScope::of(scopeRef).activeReactionPickerAssetIdProvider();
    open->setAssetId(assetId);
    RecentReactions recent(AppSettingsScope::of(scopeRef).globalSettingsRepositoryProvider().preferences());

    auto showing = dialogsRef.show(QStringLiteral("Quonta.AssetGrid"), QStringLiteral("CardReactionPicker"),
                                   {{QStringLiteral("recent"), recent.values()}});
    const QVariant answer = co_await showing;
    if (!scope)
        co_return;
    // Comes before the answer is checked, so a dismissal releases the asset as well as a pick.
    AssetHoverScope::of(*scope).activeReactionPickerAssetIdProvider()->release(assetId);
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return;
    const QString emoji = answer.toString();
    recent.record(emoji);
    auto controller = AssetSocialScope::of(*scope).assetSocialMetadataProvider(assetId);
    try {
        auto toggling = controller->toggleReaction(emoji);
        co_await toggling;
    } catch (const std::exception &e) {
        qCWarning(lcGridCards) << "The reaction" << emoji << "of" << assetId << "was refused:" << e.what();
        // The context may be gone after the wait; the failure is then only logged.
        if (!where)
            co_return;
        if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(where)))
            snackBar->showMessage(Localization::textsFor(where).gridCardReactionFailed());
    }
}
