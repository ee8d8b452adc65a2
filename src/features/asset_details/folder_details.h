// The details of one folder in the details panel: header with the pin, the status pills, the
// description, the properties and the lock. Every write is one folder-properties update, then
// the tree with counts is read again; the view redraws from the tree. A protected folder that
// is not unlocked shows the locked view, whose switch asks for the password.
#pragma once

#include "core/utils/property_notifier.h"
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")
class DialogHost;

class FolderDetailsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QString folderId READ folderId WRITE setFolderId NOTIFY folderIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
    Q_PROPERTY(bool lockedView READ lockedView NOTIFY lockedViewChanged)
    Q_PROPERTY(bool isProtected READ isProtected NOTIFY isProtectedChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    // ARGB, or undefined for the theme's primary colour.
    Q_PROPERTY(QVariant color READ color NOTIFY colorChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString securityLevel READ securityLevel NOTIFY securityLevelChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY createdTextChanged)
    Q_PROPERTY(QString modifiedText READ modifiedText NOTIFY modifiedTextChanged)
    Q_PROPERTY(QString viewModeText READ viewModeText NOTIFY viewModeTextChanged)
    // The folder's latest asset, its cover picture; empty when it has none.
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY coverAssetIdChanged)

public:
    explicit FolderDetailsState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    QString folderId() const { return m_folderId; }
    void setFolderId(const QString &id);

    bool found() const { return m_found; }
    bool lockedView() const;
    bool isProtected() const { return m_isLocked; }
    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    QVariant color() const { return m_color; }
    QString status() const { return m_status; }
    bool isPinned() const { return m_isPinned; }
    QString description() const { return m_description; }
    QString securityLevel() const { return m_securityLevel; }
    QString countText() const;
    QString coverAssetId() const { return m_coverAssetId; }
    QString createdText() const;
    QString modifiedText() const;
    QString viewModeText() const;

    // 0: "Unknown"; else the locale's date and 24-hour time.
    static QString formatDate(qint64 millis, const QString &locale, const QString &unknown);

    // Writes the text (trimmed) for `folderId` only when it differs from the stored one, so a
    // stale text never overwrites another window's edit; a failure is shown and the field keeps
    // what was typed.
    Q_INVOKABLE void commitDescription(const QString &folderId, const QString &text);
    Q_INVOKABLE void setStatus(const QString &status);
    Q_INVOKABLE void togglePin();
    // The toast says the folder is locked only once it is; a failure says why.
    Q_INVOKABLE void lock();
    Q_INVOKABLE void unlock();

    // Writes still running (tests).
    int busy() const { return m_busy; }

signals:
    void dialogsChanged();
    void foundChanged();
    void lockedViewChanged();
    void isProtectedChanged();
    void nameChanged();
    void iconChanged();
    void colorChanged();
    void statusChanged();
    void isPinnedChanged();
    void descriptionChanged();
    void securityLevelChanged();
    void countTextChanged();
    void createdTextChanged();
    void modifiedTextChanged();
    void viewModeTextChanged();
    void coverAssetIdChanged();
    void scopeChanged();
    void folderIdChanged();
    // A description write failed: the field keeps `text` for `folderId`.
    void descriptionFailed(const QString &folderId, const QString &text);

private:
    void follow();
    void refresh();
    QCoro::Task<void> write(QString folderId, std::optional<QString> description, std::optional<QString> status,
                            std::optional<bool> pinned, QString typed);
    QCoro::Task<void> doLock();
    QCoro::Task<void> doUnlock();
    void toast(const QString &message);

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QList<QMetaObject::Connection> m_connections;
    QString m_folderId;
    bool m_found = false;
    QString m_foundId; // the folder m_found was found for
    QString m_name, m_icon, m_status, m_description, m_securityLevel;
    std::optional<QString> m_viewMode;
    QString m_coverAssetId;
    QVariant m_color;
    bool m_isPinned = false;
    bool m_isLocked = false;
    qint64 m_created = 0, m_modified = 0, m_count = 0;
    int m_busy = 0;
    PropertyNotifier m_notifier;
};
