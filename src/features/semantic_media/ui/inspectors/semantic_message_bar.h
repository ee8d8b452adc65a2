// The time line's and the inspectors' results and failures: logged, then queued on the window's
// message bar (each shown in turn), when the owner lives in a window's QML engine.
#pragma once

#include "core/utils/qml_facade.h"
#include "widgets/quonta_snack_bar.h"

#include <QDebug>
#include <QQmlEngine>

inline void showSemanticMessage(const QObject &owner, const char *logPrefix, const QString &message)
{
    qInfo().noquote() << logPrefix << message;
    if (const QQmlEngine *engine = qmlEngine(&owner))
        if (auto *bar = quonta::providedToQml<QuontaSnackBar>(engine))
            bar->enqueue(message);
}
