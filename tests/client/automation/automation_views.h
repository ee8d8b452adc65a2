// What the automations and rule editor view tests share: a stored rule started by imports, the
// host window they draw in with the look-ups they make of it, their pictures and languages.
#pragma once

#include "engine_types_automations.h"
#include "support/host_window.h"
#include "support/scene_items.h"
#include "support/screenshots.h"

#include <QQuickItem>
#include <QTest>

namespace quonta_test {

// Switched on or not, started by any import event, made at a fixed time.
inline AutomationRule importRule(const QString &id, const QString &name, bool enabled, QList<RuleAction> actions)
{
    AutomationRule r;
    r.id = id;
    r.name = name;
    r.isEnabled = enabled;
    AutomationConfiguredTrigger trigger;
    trigger.id = id + QStringLiteral("-t");
    trigger.trigger = RuleTrigger::onImport;
    trigger.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
    r.triggers = {trigger};
    r.actions = std::move(actions);
    r.createdAt = 1700000000000;
    return r;
}

class AutomationViews {
protected:
    HostWindow m_host;

    QList<QQuickItem *> findAll(const QString &name) const { return shownItems(m_host.window->contentItem(), name); }
    QList<QQuickItem *> findAll(const char *name) const { return findAll(QLatin1String(name)); }
    QQuickItem *first(const QString &name) const
    {
        const auto items = findAll(name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = first(name);
        return item ? item->property("text").toString() : QString();
    }
    bool fr() const { return m_host.ui.localization()->localeName() == QLatin1String("fr"); }
    // "<prefix>-<name>-<language>.png" under $QUONTA_SHOT_DIR.
    void shoot(const QString &prefix, const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_host.window.get(),
                                      QStringLiteral("%1-%2-%3.png").arg(prefix, name, m_host.ui.localization()->localeName())));
    }
    static void languages()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
};

} // namespace quonta_test
