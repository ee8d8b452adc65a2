// What the menu tests without a window share: a menu answers the next scripted pick (none left:
// it is dismissed) and is kept with its rows; any other dialog is noted by its type and answered
// by `m_answer` (none: dismissed). Toasts go to a snack bar of their own.
#pragma once

#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

class ScriptedMenuTest : public QObject {
protected:
    quonta_test::TemporaryLibraries m_libraries;
    QStringList m_picks;
    QList<QVariantMap> m_menus;
    QStringList m_asked;
    std::function<std::optional<QVariant>(const QString &, const QVariantMap &)> m_answer;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;

    // Once per test program, with the engine started.
    void startScripted()
    {
        m_libraries.startEngine();
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type == QLatin1String("QuontaContextMenu")) {
                    m_menus.append(properties);
                    return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
                }
                m_asked.append(type);
                return m_answer ? m_answer(type, properties) : std::optional<QVariant>(QVariant());
            },
            .preferences = {}});
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
    }
    // Before each case: no picks, menus, dialogs asked or answers left from the previous one.
    void clearScript()
    {
        m_picks.clear();
        m_menus.clear();
        m_asked.clear();
        m_answer = {};
    }
};
