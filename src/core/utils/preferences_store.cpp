/*
 * Keeps preferences as one JSON object on disk and holds nothing in memory but the path. Every
 * getter parses the file anew, so it sees what another process has just written. Every setter
 * passes a small change to update(), which locks, re-reads, applies the change and replaces the
 * file. Readers take no lock and rely on the replacement being atomic.
 */
#include "core/utils/preferences_store.h"

#include "core/utils/app_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPreferences, "quonta.core.preferences")

namespace {

// Missing is the normal state before the first write and passes silently; Broken makes read() warn
// and update() set the file aside.
enum class ReadOutcome { Ok, Missing, Broken };

// `out` is written only on Ok, so callers that pass an empty object still have an empty one after
// the other outcomes. Valid JSON whose top level is not an object, such as an array, counts as
// Broken.
ReadOutcome readObject(const QString &path, QJsonObject &out)
{
    QFile file(path);
    if (!file.exists())
        return ReadOutcome::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::Broken;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return ReadOutcome::Broken;
    out = doc.object();
    return ReadOutcome::Ok;
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

QJsonObject PreferencesStore::read() const
{
    QJsonObject object;
    if (readObject(m_filePath, object) == ReadOutcome::Broken)
        qCWarning(lcPreferences) << "[Preferences] unreadable preferences file, using defaults:" << m_filePath;
    return object;
}

// A value of another type reads as absent, so this can return nothing for a key that contains()
// reports.
std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QJsonValue value = read().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const QJsonValue value = read().value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const QJsonValue value = read().value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    // The type of the items is not checked: one that is not a string becomes an empty string, so
    // the list keeps its length.
    for (const QJsonValue &item : value.toArray())
        out.append(item.toString());
    return out;
}

bool PreferencesStore::contains(const QString &key) const
{
    return read().contains(key);
}

void PreferencesStore::update(const std::function<void(QJsonObject &)> &change)
{
    const QFileInfo info(m_filePath);
    // The folder has to exist before the lock is taken, because the lock file lies next to the
    // preferences file.
    if (!QDir().mkpath(info.absolutePath()))
        throw AppException(QStringLiteral("Cannot create the preferences folder %1").arg(info.absolutePath()));

    // Another window process may write at the same moment; the lock keeps its change.
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    // In milliseconds: a lock file older than ten seconds counts as stale, so `change` must be
    // quick.
    lock.setStaleLockTime(10000);
    if (!lock.lock())
        throw AppException(QStringLiteral("Cannot lock the preferences file %1").arg(m_filePath));

    // Read only once the lock is held. If two processes each set a different key, the second reads
    // the first one's result and both keys survive; reading earlier would lose one.
    QJsonObject object;
    if (readObject(m_filePath, object) == ReadOutcome::Broken) {
        // Keep the unreadable file for the user instead of overwriting it.
        const QString aside = m_filePath + QStringLiteral(".broken");
        // QFile::rename does not overwrite, so an earlier ".broken" file has to go first. Only the
        // latest unreadable file is kept.
        QFile::remove(aside);
        QFile::rename(m_filePath, aside);
        qCWarning(lcPreferences) << "[Preferences] unreadable preferences file moved to" << aside;
        object = {};
    }
    change(object);

    QSaveFile file(m_filePath);
    // The data goes to a temporary file that takes the place of the real one in commit(). The
    // chain stops at the first failure, so a failed open or write never reaches commit() and the
    // old preferences stay.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        throw AppException(QStringLiteral("Cannot write the preferences file %1: %2").arg(m_filePath, file.errorString()));
    }
}

void PreferencesStore::setString(const QString &key, const QString &value)
{
    update([&](QJsonObject &o) { o.insert(key, value); });
}

void PreferencesStore::setBool(const QString &key, bool value)
{
    update([&](QJsonObject &o) { o.insert(key, value); });
}

void PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    update([&](QJsonObject &o) { o.insert(key, QJsonArray::fromStringList(value)); });
}

void PreferencesStore::remove(const QString &key)
{
    update([&](QJsonObject &o) { o.remove(key); });
}
