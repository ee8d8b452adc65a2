// The empty-state placeholder in a real offscreen window: what its flags draw, where the action
// goes, and pictures of both illustrations.
#include "offscreen_stage.h"

#include <QtQml/qqmlextensionplugin.h>

// Writes small QML snippets as text, places them on a shared offscreen window and checks the
// resulting items by object name: which parts are visible, where they sit and how tall the whole
// is. One helper builds the snippet from three flags and an optional action; the tests place it,
// look up children and compare geometry. The window opens once before the tests and is emptied
// after each one, so a test that changes its size has to set it back. The plugin imports link in
// statically built QML modules.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// The action is spliced in just before the closing brace, so it must be a complete QML binding; an
// empty one adds nothing. The doubled backslash in the subtitle reaches QML as an escaped newline,
// giving two lines before any wrapping.
QByteArray placeholder(bool cards, bool trash, bool floating, const QByteArray &action = {})
{
    auto flag = [](bool on) { return on ? QByteArray("true") : QByteArray("false"); };
    return "EmptyStatePlaceholder { anchors.fill: parent\n"
           "  icon: \"photo_library\"; title: \"No assets yet\"\n"
           "  subtitle: \"Import files or drop them here.\\nThey stay where you put them.\"\n"
           "  showBackgroundCards: " + flag(cards) + "; showTrashIcon: " + flag(trash)
        + "; showFloatingIcons: " + flag(floating) + "\n" + action + "}";
}

} // namespace

class EmptyStateTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;

private slots:
    void initTestCase() { QVERIFY(m_stage.open(QSize(720, 520))); }
    void cleanup() { m_stage.clear(); }

    void flagsChooseWhatIsDrawn_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("picture"); // empty: none taken
        QTest::newRow("library empty") << true << false << true << "empty-state";
        QTest::newRow("trash empty") << true << true << true << "empty-state-trash";
        QTest::newRow("nothing but the tile") << false << false << false << "";
        QTest::newRow("trash alone") << false << true << false << "";
    }

    void flagsChooseWhatIsDrawn()
    {
        QFETCH(bool, cards);
        QFETCH(bool, trash);
        QFETCH(bool, floating);
        QFETCH(QString, picture);
        QQuickItem *view = m_stage.place(placeholder(cards, trash, floating));
        QVERIFY(view);
        // False for a missing item as well as for a hidden one, so a part that is switched off
        // passes whether it was never created or is only invisible.
        auto visible = [&](const char *name) {
            QQuickItem *item = childNamed(view, QLatin1String(name));
            return item && item->isVisible();
        };
        QCOMPARE(visible("emptyStateCards"), cards);
        QCOMPARE(visible("emptyStateFloatingIcons"), floating);
        QCOMPARE(visible("emptyStateTrash"), trash);
        QCOMPARE(visible("emptyStateMainIcon"), !trash); // the trash can replaces the icon
        // The illustration keeps its 400 by 220 px whatever is drawn in it.
        QQuickItem *area = childNamed(view, QStringLiteral("emptyStateIllustration"));
        QCOMPARE(QSizeF(area->width(), area->height()), QSizeF(400, 220));
        // Without an action nothing follows the subtitle.
        QVERIFY(!visible("emptyStateActionGap"));
        QQuickItem *subtitle = childNamed(view, QStringLiteral("emptyStateSubtitle"));
        QCOMPARE(view->implicitHeight(), subtitle->y() + subtitle->height());
        if (!picture.isEmpty())
            m_stage.shoot(picture);
    }

    void actionFollowsTheSubtitle()
    {
        QQuickItem *view = m_stage.place(placeholder(false, false, true,
            "action: QuontaButton { objectName: \"importButton\"; label: \"Import\" }\n"));
        QVERIFY(view);
        QQuickItem *subtitle = childNamed(view, QStringLiteral("emptyStateSubtitle"));
        QQuickItem *action = childNamed(view, QStringLiteral("emptyStateAction"));
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->y() - (subtitle->y() + subtitle->height()), 32.0);
        QVERIFY(action->width() > 0);
        m_stage.shoot(QStringLiteral("empty-state-action"));
    }

    void narrowViewWrapsTheSubtitle()
    {
        m_stage.window()->resize(260, 520);
        QQuickItem *view = m_stage.place(placeholder(true, false, false));
        QVERIFY(view);
        QQuickItem *subtitle = childNamed(view, QStringLiteral("emptyStateSubtitle"));
        // Retries because the layout may follow the window resize only later. The limit is 260
        // less 80, so 180 px at most.
        QTRY_VERIFY(subtitle->width() <= 260 - 80);
        // The text itself holds one line break, so two lines would mean no wrapping; a third
        // proves it.
        QVERIFY(subtitle->property("lineCount").toInt() >= 3);
        m_stage.window()->resize(720, 520);
    }
};

QTEST_MAIN(EmptyStateTest)
#include "empty_state_test.moc"
