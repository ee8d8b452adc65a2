// What the automations and rule editor view tests share: the host window they draw in with the
// look-ups they make of it, their pictures and languages.
#pragma once

#include "automation_rules.h"
#include "localization/localization.h"
#include "support/host_window.h"
#include "support/scene_items.h"
#include "support/screenshots.h"

#include <QQuickItem>
#include <QTest>

namespace quonta_test {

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
