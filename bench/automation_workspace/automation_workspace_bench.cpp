// A search typed over 1,000 rules of three actions: each keystroke's filter and card rebuild in
// the workspace beside a bare loop over the same precomputed texts, then each keystroke timed
// to the frame that shows it beside a bare GridView of as many cards. Run it under the renderer
// to be measured (Xvfb with Mesa's llvmpipe: QT_QPA_PLATFORM=xcb); it prints the figures and
// asserts nothing.
#include "api/automation_catalog.h"
#include "api/automations.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/workspace/desktop_workspace.h"
#include "features/automation/automation_manager.h"
#include "features/automation/automation_workspace_state.h"
#include "features/automation/logic/automation_labels.h"
#include "features/icons/icon_resolver.h"
#include "localization/app_localizations.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "../support/frame_figures.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Stores the rules in a temporary library through the engine's calls, then takes two measurements
// with one typed query. The first drives an AutomationWorkspaceState with no window, the second a
// real AutomationView. Both get the query through the scope's presentation notifier, so it has to
// be emptied between them. The engine must be initialised and the library created before any rule
// is stored. These imports link the static QML plugins whose modules the views load.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationWorkspacePlugin)

namespace {

constexpr int kRules = 1000;

// The scope starts as null so that the window can be created first; main hands over the scope
// afterwards.
constexpr auto kView = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.AutomationWorkspace
Window {
    id: host
    width: 1180; height: 760; visible: true
    property AppScope scope: null
    AutomationView { anchors.fill: parent; scope: host.scope }
}
)";

// At 390 x 264 a cell, the 1180 x 760 window holds three columns and just under three rows.
// GridView makes delegates only around the visible part, so its cost does not grow with the full
// list of names.
constexpr auto kBareGrid = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 1180; height: 760; visible: true
    property var names: []
    GridView {
        anchors.fill: parent
        cellWidth: 390; cellHeight: 264
        model: names
        delegate: Rectangle {
            required property string modelData
            width: 372; height: 246; radius: 16; color: "#2a2a33"; border.color: "#555"
            Text { x: 16; y: 90; text: modelData; color: "white" }
            Text { x: 16; y: 114; text: "When assets are imported"; color: "#aaa" }
            Text { x: 16; y: 134; text: "3 actions"; color: "#aaa" }
        }
    }
}
)";

// Wall time of one synchronous call in milliseconds, fractions kept: 2,500,000 ns gives 2.5. Work
// the call leaves for the event loop is not counted.
double timed(const std::function<void()> &act)
{
    QElapsedTimer clock;
    clock.start();
    act();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerThemeFonts();
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    quonta::waitFor(api::setupAppDataDir(work.filePath(QStringLiteral("app-data"))));
    quonta::waitFor(api::createLibrary({.name = QStringLiteral("Bench.quonta"), .parentDir = work.path()}));
    QStringList names;
    QList<AutomationRule> rules;
    for (int i = 0; i < kRules; ++i) {
        AutomationRule r;
        r.id = QStringLiteral("rule-%1").arg(i);
        // Every third rule, from 0 on, is a "Sea" rule: 334 of them, against 666 "Sky" rules, so
        // the typed query has something to drop.
        r.name = QStringLiteral("%1 pictures rule %2").arg(i % 3 ? QStringLiteral("Sky") : QStringLiteral("Sea")).arg(i);
        r.isEnabled = i % 2;
        AutomationConfiguredTrigger t;
        t.id = r.id + QStringLiteral("-t");
        r.triggers = {t};
        r.actions = {RuleAction::setRating(i % 5 + 1), RuleAction::addTag(QStringLiteral("tag%1").arg(i % 7)), RuleAction::setTitle(QStringLiteral("t"))};
        r.createdAt = 1700000000000 + i;
        // Waiting here has each rule stored before the next is sent, and before any workspace
        // loads them.
        quonta::waitFor(api::createAutomationRule(r));
        names.append(r.name);
        rules.append(r);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WindowUi ui{WindowUi::Dependencies{}};
    ui.provideTo(engine);
    IconResolver icons{nullptr};
    quonta::provideToQml(engine, &icons);
    AppScope scope;
    AutomationWorkspacePresentationNotifier *presentation = WorkspaceScope::of(scope).automationWorkspacePresentationProvider();
    // Typed one character at a time, this gives 19 samples a side. By name, "s" matches all 1000
    // rules, "sk" to "sky pictures rule " match 666, and the final "1" leaves 75: the 111 numbers
    // that begin with 1, less the 36 divisible by 3.
    const QString typed = QStringLiteral("sky pictures rule 1");

    // The filter and card rebuild alone, beside a bare loop over the rules' precomputed texts.
    {
        AutomationWorkspaceState state;
        state.setTexts(lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        state.setScope(&scope);
        // Loading finishes through the event loop, so events are pumped until both the state and
        // the manager have their rules. Otherwise the first keystrokes would filter an unfinished
        // list.
        while (state.loading() || !AutomationManager::of(scope).peek().hasValue())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The bare loop searches the very texts the workspace searches (a rule's name, state,
        // conditions, trigger and action labels), not the shorter names alone.
        const std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        QStringList searched;
        for (const AutomationRule &r : std::as_const(rules)) {
            QStringList keys;
            for (const RuleAction &a : r.actions)
                keys.append(api::projectAutomationAction(a).actionKey);
            // Built before the clock starts, so the bare side pays for the search alone and not
            // for making labels.
            searched.append(automation::ruleSearchText(*english, r, keys));
        }
        std::vector<double> ours, plain;
        QString query;
        int kept = 0;
        for (const QChar c : typed) {
            query += c;
            ours.push_back(timed([&] { presentation->setAutomationQuery(query); }));
            plain.push_back(timed([&] {
                QStringList shown;
                for (const QString &t : searched)
                    if (t.contains(query))
                        shown.append(t);
                // Overwritten at each keystroke, so the count printed below belongs to the full
                // query, as does the workspace's card count.
                kept = int(shown.size());
            }));
        }
        benchsupport::printBeside("keystroke filter and rebuild", benchsupport::frameFigures(ours), benchsupport::frameFigures(plain));
        std::printf("cards %d (bare %d) of %d rules\n", state.cards()->count(), kept, kRules);
        // The notifier outlives this block, and a query left in it would have the view below open
        // already filtered.
        presentation->setAutomationQuery(QString());
    }

    // Keystroke to frame, beside a bare GridView of as many cards.
    {
        auto view = benchsupport::openWindow(engine, kView);
        auto bare = benchsupport::openWindow(engine, kBareGrid);
        if (!view || !bare)
            return 1;
        // Both windows are open but empty until now; this starts the workspace's loading, and the
        // next line gives the bare grid its full list.
        view->setProperty("scope", QVariant::fromValue(&scope));
        bare->setProperty("names", names);
        // Timing starts once the workspace draws its rules' cards, not after a fixed pause.
        const std::function<bool(QQuickItem *)> drawsACard = [&](QQuickItem *item) {
            const QList<QQuickItem *> children = item->childItems();
            return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *c) {
                return c->isVisible() && (c->objectName() == QLatin1String("automationCardName") || drawsACard(c));
            });
        };
        const auto shown = [&] { return drawsACard(view->contentItem()); };
        // Runs the event loop while it waits, which the loading and drawing need, and gives up
        // after 30 seconds.
        if (!QTest::qWaitFor(shown, 30000)) {
            std::fprintf(stderr, "the workspace showed no rule\n");
            return 1;
        }
        std::vector<double> ours, plain;
        QString query;
        for (const QChar c : typed) {
            query += c;
            ours.push_back(benchsupport::toFrame(*view, [&] { presentation->setAutomationQuery(query); }));
            // The names are filtered outside the timed call, so the bare figure covers only
            // handing over the new model and drawing it. They are lowercased because the query is
            // typed in lower case.
            QStringList shown;
            for (const QString &n : names)
                if (n.toLower().contains(query))
                    shown.append(n);
            plain.push_back(benchsupport::toFrame(*bare, [&] { bare->setProperty("names", shown); }));
        }
        benchsupport::printBeside("keystroke to frame", benchsupport::frameFigures(ours), benchsupport::frameFigures(plain));
    }
    return 0;
}
