// The open library's assets whose files are gone: the ids the engine could not find on disk. The
// grid and the details panel copy membership into each asset's missing flag. Kept with the
// library's data, so a switch starts a new set and checks again.
#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>

class MissingAssets : public AsyncProvider<QSet<QString>> {
public:
    struct Dependencies {
        // The engine's check of referenced files; empty: the engine's own.
        std::function<QCoro::Task<QList<QString>>()> verify;
    };

    explicit MissingAssets(QObject *parent = nullptr) : MissingAssets(Dependencies{}, parent) {}
    MissingAssets(Dependencies deps, QObject *parent = nullptr);

    // Asks the engine again and replaces the set; a failed check keeps the set it had.
    QCoro::Task<void> verifyReferencedAssets();
    // Empties the set (before a check after a relink).
    QSet<QString> clear();

private:
    QCoro::Task<QSet<QString>> check();

    Dependencies m_deps;
    QSet<QString> m_lastKnown;
};
