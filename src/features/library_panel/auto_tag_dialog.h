// The auto-tags of one folder: its inherited ones (read only) and its own list, edited and
// saved at once; "Apply to existing" gives them to the assets already in the folder. Saves run
// one after the other and the last list wins; a list that could not be read cannot be edited,
// so an add never saves a list that wipes the stored one.
#pragma once

#include "core/models/list_model.h"
#include "engine_types_tags.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
class DialogHost;

// Tags as the dialog lists them: roles tagId, tagName, tagColor ("" for none) and assetCount.
class AutoTagRows : public ListModel<Tag> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the auto-tag dialog")
public:
    explicit AutoTagRows(QObject *parent);
    void show(const QList<Tag> &tags) { updateInPlace(tags); }
};

class AutoTagDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AutoTagDialog::show")
    Q_PROPERTY(QString folderName READ folderName CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The load failed: the reason, shown instead of the lists; nothing can be edited.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The same models throughout; their rows change in place.
    Q_PROPERTY(AutoTagRows *localTags READ localTags CONSTANT)
    Q_PROPERTY(AutoTagRows *inheritedTags READ inheritedTags CONSTANT)
    // The search's tags the folder has not got yet.
    Q_PROPERTY(AutoTagRows *results READ results CONSTANT)
    // "loading", "error" or "data": the search results.
    Q_PROPERTY(QString resultsStatus READ resultsStatus NOTIFY resultsStatusChanged)

public:
    AutoTagDialogState(AppScope &scope, QString folderId, QString folderName, QObject *parent = nullptr);

    QString folderName() const { return m_folderName; }
    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    AutoTagRows *localTags() const { return m_localRows; }
    AutoTagRows *inheritedTags() const { return m_inheritedRows; }
    AutoTagRows *results() const { return m_resultRows; }
    QString resultsStatus() const { return m_resultsStatus; }
    const QList<Tag> &local() const { return m_local; }
    bool saving() const { return m_saving; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void addTag(const QString &tagId);
    Q_INVOKABLE void removeTag(const QString &tagId);
    Q_INVOKABLE void applyToExisting();

    // The view whose texts and toasts the dialog uses.
    Q_INVOKABLE void attachView(QObject *view) { m_view = view; }
    QCoro::Task<void> load();

signals:
    void loadingChanged();
    void loadErrorChanged();
    void resultsStatusChanged();

private:
    // The lists and texts shown, from the lists held.
    void show();
    void setLoadError(const QString &error);
    void followResults();
    void save();
    QCoro::Task<void> runSaves();
    QCoro::Task<void> apply();
    void toast(const QString &message) const;

    AppScope &m_scope;
    QString m_folderId;
    QString m_folderName;
    QPointer<QObject> m_view;
    bool m_loading = true;
    QString m_loadError;
    QList<Tag> m_local;
    QList<Tag> m_inherited;
    QString m_search;
    QList<Tag> m_results;
    QString m_resultsStatus = QStringLiteral("loading");
    AutoTagRows *m_localRows;
    AutoTagRows *m_inheritedRows;
    AutoTagRows *m_resultRows;
    std::shared_ptr<void> m_resultsHold;
    QList<QMetaObject::Connection> m_resultsConnections;
    bool m_saving = false;
    bool m_saveAgain = false;
};

namespace AutoTagDialog {
// Shows the dialog for the folder and completes when it closes.
QCoro::Task<void> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName);
} // namespace AutoTagDialog
