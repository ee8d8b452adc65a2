// The app-wide preferences: a small key-value store shared by every library and every window
// process, kept as one JSON object in the user's configuration folder. The composition root
// makes the window's store at defaultFilePath() and hands it down; tests make their own.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class PreferencesStore {
public:
    // Stores in `filePath`.
    explicit PreferencesStore(QString filePath);

    // The file in the application's configuration folder.
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool contains(const QString &key) const;

    // Each write re-reads the file under a lock, so writes of other processes are kept, and
    // replaces it atomically. Throws AppException when the file cannot be written.
    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

private:
    QJsonObject read() const;
    void update(const std::function<void(QJsonObject &)> &change);

    QString m_filePath;
};
