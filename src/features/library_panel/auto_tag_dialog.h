// The auto-tags of one folder: its inherited ones (read only) and its own list, edited and
// saved at once; "Apply to existing" gives them to the assets already in the folder. Saves run
// one after the other and the last list wins; a list that could not be read cannot be edited,
// so an add never saves a list that wipes the stored one.
#pragma once

#include "engine_types_tags.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppScope;
class DialogHost;

class AutoTagDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AutoTagDialog::show")
    Q_PROPERTY(QString folderName READ folderName CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The load failed: the reason, shown instead of the lists; nothing can be edited.
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // {id, name, color, count} per tag.
    Q_PROPERTY(QVariantList localTags READ localTags NOTIFY changed)
    Q_PROPERTY(QVariantList inheritedTags READ inheritedTags NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    // "loading", "error" or "data": the search results.
    Q_PROPERTY(QString resultsStatus READ resultsStatus NOTIFY changed)

public:
    AutoTagDialogState(AppScope &scope, QString folderId, QString folderName, QObject *parent = nullptr);

    QString folderName() const { return m_folderName; }
    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    QVariantList localTags() const;
    QVariantList inheritedTags() const;
    QVariantList results() const;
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
    void changed();

private:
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
    std::shared_ptr<void> m_resultsHold;
    QList<QMetaObject::Connection> m_resultsConnections;
    bool m_saving = false;
    bool m_saveAgain = false;
};

namespace AutoTagDialog {
// Shows the dialog for the folder and completes when it closes.
QCoro::Task<void> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName);
} // namespace AutoTagDialog
