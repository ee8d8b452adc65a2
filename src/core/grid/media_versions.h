// Per-asset change counters: a thumbnail or palette that watches a key reloads when it goes up.
//
// API (stable):
//   VersionCounter::trigger(key), version(key), state(), signal stateChanged(key)
//   ThumbnailVersion: keys are an asset id (its pictures changed), "<id>:<size>" (that preview file
//     was just made) and "*" (every picture may have changed, `triggerAll()`); `versionFor(key)` is
//     the key's counter plus the counter of "*".
//   ColorVersion: keys are asset ids (the palette changed); "*" is not added.
// Both are window state in GridScope; the per-key providers over them are in PicturesScope.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class VersionCounter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const QHash<QString, int> &state() const { return m_counters; }
    Q_INVOKABLE int version(const QString &key) const { return m_counters.value(key, 0); }
    Q_INVOKABLE void trigger(const QString &key)
    {
        auto next = m_counters;
        next[key] = next.value(key, 0) + 1;
        m_counters = std::move(next);
        emit stateChanged(key);
    }

signals:
    void stateChanged(const QString &key);

private:
    QHash<QString, int> m_counters;
};

class ThumbnailVersion : public VersionCounter {
    Q_OBJECT

public:
    static inline const QString allKey = QStringLiteral("*");
    using VersionCounter::VersionCounter;
    // The counter a picture of `key` follows: its own and the one of every picture.
    Q_INVOKABLE int versionFor(const QString &key) const { return version(key) + (key == allKey ? 0 : version(allKey)); }
    Q_INVOKABLE void triggerAll() { trigger(allKey); }
};

class ColorVersion : public VersionCounter {
    Q_OBJECT

public:
    using VersionCounter::VersionCounter;
};
