// The app-wide preferences: a small key-value store shared by every library and every window
// process, kept as one JSON object in the user's configuration folder.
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
    // Stores in `filePath`; the shared instance uses the application's configuration folder.
    explicit PreferencesStore(QString filePath);

    static std::shared_ptr<PreferencesStore> shared();
    // Where `shared()` keeps its file; tests point it at a temporary folder before first use.
    static QString defaultFilePath();
    static void setDefaultFilePath(const QString &filePath);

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
