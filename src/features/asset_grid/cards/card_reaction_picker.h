// The reaction picker a card opens for one asset, and the reactions used last that it offers
// first.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class AppScope;
class DialogHost;
class PreferencesStore;

// The reactions used last, newest first, kept in the app-wide preferences so every window and
// the next start offer the same. Without a store they last as long as this object.
class RecentReactions {
public:
    static const QString kPreferenceKey;

    explicit RecentReactions(std::shared_ptr<PreferencesStore> preferences);

    // The stored list when one is stored and not empty, else the starting five.
    QStringList values() const;
    // Puts `value` first. A store that cannot be written keeps the list of this session only.
    void record(const QString &value);

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    QStringList m_session;
};

// Opens the picker for `assetId` in the window's dialogs; while it shows, the asset's card keeps
// its hover. A pick is remembered among the recent reactions and toggled on the asset (a
// reaction the asset carries is removed); Clear and a dismissal change nothing. A failed toggle
// is toasted in the window of `context`.
QCoro::Task<void> pickCardReaction(AppScope &scope, DialogHost &dialogs, QString assetId, const QObject *context);
