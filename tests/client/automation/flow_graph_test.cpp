// The flow's projection of a draft and its graph's view, without a window: node ids, places and
// connections, the condition's lines and the catalogue's icons, "OR" on every trigger after the first, a dragged node keeping its place across
// edits, the accent an action's id picks, an action whose plug-in is missing or off; the view
// fitted once and zoomed within its bounds about the pointer.
#include "features/automation/ui/flow/flow_graph_controller.h"
#include "features/automation/logic/automation_rule_draft_controller.h"
#include "localization/app_localizations.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Each draft gets the same import kind, so two triggers made here differ only in their draft id.
// That id forms the end of the node id: "A" projects to "K:trigger:A".
AutomationTriggerDraft trigger(const QString &id)
{
    AutomationTriggerDraft d;
    d.draftId = id;
    d.triggerKey = QStringLiteral("core.trigger.onImport");
    d.supported = true;
    return d;
}

// Sets only the key and the supported flag and leaves the built action at its default, so a short
// made-up key such as "a" is enough for tests that look at places or selection.
AutomationActionDraft action(const QString &key)
{
    AutomationActionDraft d;
    d.actionKey = key;
    d.supported = true;
    return d;
}

AutomationActionDraft capability(const QString &capabilityId)
{
    AutomationActionDraft d = action(QStringLiteral("installed.capability.invoke"));
    // These six texts bind the draft to one capability. They have to equal the fields of the
    // record built in aPluginActionShowsItsRecord, or that test's lookup finds nothing even when a
    // record is present.
    RuleAction_InvokeInstalledCapability a{QStringLiteral("sky"), QStringLiteral("1.0"), QStringLiteral("d1"), QStringLiteral("p"),
                                           capabilityId, QStringLiteral("c")};
    d.action = RuleAction(a);
    return d;
}

// Keeps the nodes' own order, so comparing the result checks the sequence of nodes as well as
// which ones exist.
QStringList ids(const FlowGraph &g)
{
    QStringList out;
    for (const FlowNode &n : g.nodes)
        out.append(n.id);
    return out;
}

} // namespace

// Each slot builds drafts in memory, projects them and compares the resulting graph, or loads that
// graph into a controller. The slots share only the two constant localizations, so they can run in
// any order. A slot named with _data supplies the rows for the slot of the same name.
class FlowGraphTest : public QObject {
    Q_OBJECT
    std::shared_ptr<const AppLocalizations> m_en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    std::shared_ptr<const AppLocalizations> m_fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));

    // Projects with the flow key "K", which prefixes the node ids, and with white as the primary
    // colour, which the accent test relies on. No catalogue or conditions are set here, so a test
    // that needs them fills its own input.
    FlowGraph project(QList<AutomationTriggerDraft> triggers, QList<AutomationActionDraft> actions, bool french = false,
                      QHash<QString, QPointF> positions = {}, std::optional<FlowSelection> selection = std::nullopt,
                      QHash<QString, LocalPlugin> plugins = {})
    {
        FlowProjectionInput in;
        in.flowKey = QStringLiteral("K");
        in.triggers = std::move(triggers);
        in.actions = std::move(actions);
        in.positions = std::move(positions);
        in.selection = selection;
        in.plugins = std::move(plugins);
        in.primary = QColor(Qt::white);
        return projectQuontaFlowGraph(french ? *m_fr : *m_en, in);
    }

private slots:
    void anEmptyDraftIsTheConditionNodeAlone()
    {
        const FlowGraph g = project({}, {});
        QCOMPARE(ids(g), QStringList{QStringLiteral("K:selector")});
        // This is the condition node's default place. The first action stands 310 to its right at
        // x = 720, and each further action another 250 along.
        QCOMPARE(g.nodes.first().position, QPointF(410, 170));
        QCOMPARE(g.nodes.first().subtitle, QStringLiteral("Always run (no conditions)"));
        QVERIFY(g.nodes.first().shape == FlowNodeShape::diamond);
        QVERIFY(g.connections.isEmpty());
    }

    // The condition node reads each rule with its conjunction; a node's icon is its catalogue
    // category's, a kind the catalogue lacks the default one.
    void conditionsAndIconsFollowTheCatalogue()
    {
        AutomationCatalogState catalog;
        AutomationTriggerDescriptor schedule;
        schedule.key = QStringLiteral("core.trigger.onSchedule");
        schedule.trigger = RuleTrigger::onSchedule;
        schedule.icon = QStringLiteral("schedule");
        catalog.triggers = {schedule};
        AutomationActionDescriptor tag;
        tag.key = QStringLiteral("core.asset.tag.add");
        tag.icon = QStringLiteral("organization");
        catalog.actions = {tag};
        FlowProjectionInput in;
        in.flowKey = QStringLiteral("K");
        AutomationTriggerDraft timed = trigger("A");
        // Replaces the helper's import key with the only trigger kind this small catalogue knows.
        // Trigger "B" keeps the import key, which the catalogue lacks, and so gets the fallback
        // icon "tune".
        timed.triggerKey = schedule.key;
        in.triggers = {timed, trigger("B")};
        in.conditions = {SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, QStringLiteral("4")},
                         SmartFolderRule{Conjunction::or_, FieldType::tag, Operator::eq, QStringLiteral("sky")}};
        in.actions = {action("core.asset.tag.add")};
        // The input holds only the address, so the catalogue must stay alive until the projection
        // has returned.
        in.catalog = &catalog;
        in.primary = QColor(Qt::white);
        const FlowGraph g = projectQuontaFlowGraph(*m_en, in);
        QCOMPARE(g.nodes.at(0).icon, QStringLiteral("schedule"));
        QCOMPARE(g.nodes.at(1).icon, QStringLiteral("tune"));
        // Two triggers come before it, so the condition node is at index 2. Each rule takes one
        // line that starts with its conjunction, and the first rule shows its "AND" too.
        QCOMPARE(g.nodes.at(2).subtitle, QStringLiteral("AND Rating at least 4\nOR Tag is sky"));
        // The catalogue's word is not passed through here: "organization" becomes the icon
        // "folder", drawn outlined, whereas "schedule" above keeps its name.
        QCOMPARE(g.nodes.at(3).icon, QStringLiteral("folder"));
        QVERIFY(g.nodes.at(3).iconOutlined);
    }

    void triggersAndActionsAreChained_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("orWord");
        QTest::newRow("English") << false << "OR";
        QTest::newRow("French") << true << "OU";
    }
    void triggersAndActionsAreChained()
    {
        QFETCH(bool, french);
        QFETCH(QString, orWord);
        const FlowGraph g = project({trigger("A"), trigger("B"), trigger("C")},
                                    {action("core.asset.tag.add"), action("core.asset.rating.set")}, french);
        // Nodes come as triggers, then the condition node, then actions. With three triggers the
        // condition node is at index 3 and the actions at 4 and 5, which the index checks below
        // depend on.
        QCOMPARE(ids(g), (QStringList{"K:trigger:A", "K:trigger:B", "K:trigger:C", "K:selector", "K:action:0", "K:action:1"}));
        // Triggers stack in one column with a step of 190 from y = 90: the second is at 90 + 190 =
        // 280, the third at 90 + 380 = 470.
        QCOMPARE(g.nodes.at(1).position, QPointF(100, 280));
        QCOMPARE(g.nodes.at(2).position, QPointF(100, 470));
        QCOMPARE(g.nodes.at(5).position, QPointF(970, 170));
        QVERIFY(g.nodes.at(0).shape == FlowNodeShape::hexagon && !g.nodes.at(0).hasInput);
        QVERIFY(g.nodes.at(4).shape == FlowNodeShape::rectangle);
        // The fields are id, source, target and label. Each trigger leads straight to the
        // condition node, and the first has no label because nothing precedes it. Actions form a
        // chain: path 0 leaves the condition node, path 1 leaves action 0.
        const QList<FlowConnection> expected{{"A:selector", "K:trigger:A", "K:selector", ""},
                                             {"B:selector", "K:trigger:B", "K:selector", orWord},
                                             {"C:selector", "K:trigger:C", "K:selector", orWord},
                                             {"K:path:0", "K:selector", "K:action:0", ""},
                                             {"K:path:1", "K:action:0", "K:action:1", ""}};
        QCOMPARE(g.connections, expected);
        QCOMPARE(g.nodes.at(0).badge, french ? QStringLiteral("QUAND") : QStringLiteral("WHEN"));
    }

    // Triggers are placed by their draft id, actions by their place in the list.
    void placesFollowIds()
    {
        // Trigger A was moved and is now second in the list, yet it still gets (5, 6). B has no
        // saved place and takes the first default slot. The place saved for action 0 goes to
        // whichever action is first now, here the rating.
        const QHash<QString, QPointF> moved{{"K:trigger:A", QPointF(5, 6)}, {"K:action:0", QPointF(700, 600)}};
        const FlowGraph g = project({trigger("B"), trigger("A")}, {action("core.asset.rating.set"), action("core.asset.tag.add")},
                                    false, moved);
        QCOMPARE(g.nodes.at(0).position, QPointF(100, 90));
        QCOMPARE(g.nodes.at(1).position, QPointF(5, 6));
        QCOMPARE(g.nodes.at(3).position, QPointF(700, 600));
        QCOMPARE(g.nodes.at(3).title, QStringLiteral("Rating"));
    }

    void selectionMarksOneNode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("marked"); // empty: none
        // The first number is cast to FlowSelectionKind below, so these rows depend on the
        // enumerator values: 1 selects the conditions and 2 an action.
        QTest::newRow("third action") << 2 << 2 << "K:action:2";
        QTest::newRow("conditions") << 1 << 0 << "K:selector";
        QTest::newRow("an action past the end") << 2 << 5 << "";
    }
    void selectionMarksOneNode()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, marked);
        const FlowGraph g = project({trigger("A")}, {action("a"), action("b"), action("c")}, false, {},
                                    FlowSelection{FlowSelectionKind(kind), index});
        // Collects every marked node instead of stopping at the first, so a second node marked by
        // mistake also fails the comparison.
        QStringList selected;
        for (const FlowNode &n : g.nodes)
            if (n.selected)
                selected.append(n.id);
        QCOMPARE(selected, marked.isEmpty() ? QStringList() : QStringList{marked});
    }

    // The id's UTF-16 units pick the palette entry, then 18 % toward the primary colour.
    void anActionsAccentFollowsItsId()
    {
        const QString key = QStringLiteral("core.asset.tag.add");
        uint sum = 0;
        for (const QChar c : key)
            sum += c.unicode();
        const QRgb palette[] = {0xFF6C63FF, 0xFF00897B, 0xFFEF6C00, 0xFF7B1FA2, 0xFF1565C0};
        // The units of "core.asset.tag.add" add up to 1720, and 1720 % 5 = 0, so the first palette
        // entry is the base.
        const QColor base = QColor::fromRgba(palette[sum % 5]);
        const QColor accent = flowActionAccent(key, QColor(Qt::white));
        // With white as the primary, red goes from 108 to 108 + 147 * 0.18 = 134.46. Adding 0.5
        // before the cast rounds to the nearest whole number, here 134.
        QCOMPARE(accent.red(), int(base.red() + (255 - base.red()) * 0.18 + 0.5));
        QCOMPARE(accent, flowActionAccent(key, QColor(Qt::white)));
        // Index 1 is the action, since the condition node comes first even when there are no
        // triggers.
        QCOMPARE(project({}, {action(key)}).nodes.at(1).accent, accent);
    }

    void aPluginActionShowsItsRecord_data()
    {
        QTest::addColumn<QString>("state");     // empty: no record
        QTest::addColumn<bool>("approval");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("available");
        // Only the last row is available: the record has to exist, be enabled and need no
        // approval. A record that fails one of the last two still supplies its publisher's name.
        QTest::newRow("record missing") << "" << false << "Extension" << false;
        QTest::newRow("installed, disabled") << "installed_disabled" << false << "Sky Works" << false;
        QTest::newRow("needs approval") << "enabled" << true << "Sky Works" << false;
        QTest::newRow("enabled") << "enabled" << false << "Sky Works" << true;
    }
    void aPluginActionShowsItsRecord()
    {
        QFETCH(QString, state);
        QFETCH(bool, approval);
        QFETCH(QString, subtitle);
        QFETCH(bool, available);
        const AutomationActionDraft draft = capability(QStringLiteral("tag.sky"));
        QHash<QString, LocalPlugin> plugins;
        if (!state.isEmpty()) {
            LocalPlugin p;
            p.pluginId = QStringLiteral("sky");
            p.packageVersion = QStringLiteral("1.0");
            p.packageDigest = QStringLiteral("d1");
            p.providerId = QStringLiteral("p");
            p.capabilityId = QStringLiteral("tag.sky");
            p.contributionId = QStringLiteral("c");
            p.displayName = QStringLiteral("Sky tagger");
            p.publisherDisplayName = QStringLiteral("Sky Works");
            p.state = state;
            p.approvalRequired = approval;
            // The key is computed from the record itself, so the insert has to come after the
            // fields are filled in.
            plugins.insert(p.capabilityIdentity(), p);
        }
        const FlowActionPresentation p = flowActionPresentation(*m_en, draft, std::nullopt, plugins);
        QCOMPARE(p.provider, subtitle);
        QCOMPARE(p.available, available);
        QCOMPARE(p.title, state.isEmpty() ? QStringLiteral("Installed plugin capability") : QStringLiteral("Sky tagger"));
    }

    // Fitted once, the first time the view has room; zoom stays within its bounds and keeps the
    // point under the pointer where it was.
    void theViewFitsOnceAndZoomsWithinBounds()
    {
        FlowGraphController c;
        FlowGraph g = project({trigger("A")}, {action("a"), action("b")});
        c.load(g);
        // The spy is attached after the load, so it counts only what the viewport calls cause. A
        // viewport of zero size must not use up the single fit.
        QSignalSpy ready(&c, &FlowGraphController::ready);
        c.setViewport(0, 0);
        QCOMPARE(ready.size(), 0);
        c.setViewport(800, 500);
        QCOMPARE(ready.size(), 1);
        // The fit leaves a margin of 48 around the nodes, in the graph's own units, so the margin
        // is added before the mapping to view coordinates.
        const QRectF box = c.bounds().adjusted(-48, -48, 48, 48);
        const QRectF shown = c.transform().mapRect(box);
        QVERIFY(shown.left() >= -0.5 && shown.right() <= 800.5 && shown.top() >= -0.5 && shown.bottom() <= 500.5);
        // Being inside the view is not enough, as a tiny graph would pass that. One side must also
        // fill the viewport, which shows that the fit is tight.
        QVERIFY(qAbs(shown.width() - 800) < 0.5 || qAbs(shown.height() - 500) < 0.5);
        c.panBy(30, 0);
        c.setViewport(900, 600);
        QCOMPARE(ready.size(), 1);

        const QPointF pointer(200, 150);
        // Maps the pointer back into graph coordinates before zooming. The same graph point must
        // land on the pointer again afterwards, within a hundredth of a pixel.
        const QPointF under = c.transform().inverted().map(pointer);
        c.zoomAt(1.5, pointer.x(), pointer.y());
        QVERIFY((c.transform().map(under) - pointer).manhattanLength() < 0.01);
        // Forty steps of 1.5 multiply the scale by about eleven million, far more than needed to
        // reach the upper bound. The loop with 0.5 does the same for the lower one.
        for (int i = 0; i < 40; ++i)
            c.zoomAt(1.5, 10, 10);
        QCOMPARE(c.scale(), FlowGraphController::kMaxScale);
        QVERIFY(c.detailed());
        for (int i = 0; i < 40; ++i)
            c.zoomAt(0.5, 10, 10);
        QCOMPARE(c.scale(), FlowGraphController::kMinScale);
        QVERIFY(!c.detailed());
    }

    // A dragged node keeps its place when the graph is loaded again; its connections follow it.
    void aDraggedNodeKeepsItsPlace()
    {
        FlowGraphController c;
        c.load(project({trigger("A")}, {action("a")}));
        c.setViewport(800, 500);
        const qreal s = c.scale();
        // The drag is given in view pixels, so it is multiplied by the scale to mean 50 and 20
        // graph units at any zoom: (720, 170) becomes (770, 190).
        c.moveNode(QStringLiteral("K:action:0"), 50 * s, 20 * s);
        QCOMPARE(c.exportPositions().value(QStringLiteral("K:action:0")), QPointF(770, 190));
        // The exported places have to be passed into the new projection, which is how the moved
        // node survives the reload. The added action takes its default slot, not one measured from
        // its moved neighbour.
        c.load(project({trigger("A")}, {action("a"), action("b")}, false, c.exportPositions()));
        QCOMPARE(c.exportPositions().value(QStringLiteral("K:action:0")), QPointF(770, 190));
        QCOMPARE(c.exportPositions().value(QStringLiteral("K:action:1")), QPointF(970, 170));
        // Row 0 is the trigger's connection to the condition node, so the path into the first
        // action is row 1. It ends at the node's x and 66 below its y, here (770, 256).
        const FlowConnectionRow path = c.connections()->items().at(1);
        QCOMPARE(path.connection.id, QStringLiteral("K:path:0"));
        QCOMPARE(path.to, QPointF(770, 190 + 66));
    }
};

// Supplies the main function that runs the private slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FlowGraphTest)
#include "flow_graph_test.moc"
