// The grid's card views in a real offscreen window: the hover frame, the cards and the states,
// each photographed under QUONTA_SHOT_DIR.
#include "features/asset_grid/rules/grid_shared_palette.h"
#include "widgets/offscreen_stage.h"
#include "features/asset_grid/cards/asset_card_model.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/asset_social_metadata.h"
#include "features/asset_grid/cards/card_rim.h"
#include "features/asset_grid/cards/grid_cell_actions.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/preferences_store.h"
#include "widgets/qml_dialog.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtQml/qqmlextensionplugin.h>

// Drives the grid's QML cards, rows and cells in one shared window and checks what they show,
// select and send. A test places a QML snippet on the stage, sets assets and injected
// dependencies, sends mouse or key events and then reads properties of child items found by object
// name. Window, scope and preferences live for the whole run. Only the stage is cleared after each
// test, so selection and hover left in the scope reach the next test unless they are reset.
// Statically linked QML modules need these imports to be found by the snippets.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)

namespace {

// The name doubles as the id, so names must differ wherever tags are told apart by id. Without
// customData the tag has no property values to show.
Tag tagNamed(const QString &name, const std::optional<QString> &customData = std::nullopt)
{
    Tag tag;
    tag.id = name;
    tag.name = name;
    tag.customData = customData;
    return tag;
}

// The values are tied to expectations further down: 1536 bytes, the import time shown as
// 2024-03-05 07:08, and a duration that keeps the duration pill visible. A test that needs other
// values changes its own copy.
Asset sampleAsset(const QString &id, const QString &fileName)
{
    Asset a;
    a.id = id;
    a.filename = fileName;
    a.filePath = QStringLiteral("/nowhere/") + fileName;
    a.fileSize = 1536;
    a.mimeType = QStringLiteral("image/jpeg");
    a.importedAt = QStringLiteral("2024-03-05T07:08:09Z");
    a.width = 1920;
    a.height = 1080;
    a.duration = 3725;
    a.isManaged = true;
    // Only Ada carries a role, so the People group yields exactly one property chip, "Role:
    // Engineer".
    a.groupedTags.insert(QStringLiteral("People"), {tagNamed(QStringLiteral("Ada"), QStringLiteral("{\"role\": \"Engineer\"}")),
                                                    tagNamed(QStringLiteral("Grace"))});
    a.groupedTags.insert(QStringLiteral("Places"), {tagNamed(QStringLiteral("Harbor"))});
    return a;
}

// Defines only the People group; Places exists on the sample asset but has no definition and so no
// schema.
QList<TagGroup> sampleGroups()
{
    TagGroup people;
    people.id = QStringLiteral("g1");
    people.name = QStringLiteral("People");
    // The field's id is the key looked up in a tag's customData, its name is the chip's label, and
    // show_on_card decides whether a chip appears at all.
    people.customFieldsSchema = QStringLiteral("[{\"id\": \"role\", \"name\": \"Role\", \"type\": \"text\", \"show_on_card\": true}]");
    return {people};
}

// Turns on the optional rows, the managed mark and the colour shadow. The file size flag is not
// touched here and keeps its default.
CenterPanelSettingsState everyOptionOn()
{
    CenterPanelSettingsState s;
    s.cardLabelMode = CardLabelMode::filename;
    s.showDimensions = true;
    s.showTagPills = true;
    s.showCustomProperties = true;
    s.showManagedIndicator = true;
    s.showColorShadow = true;
    return s;
}

// Publishes tag groups the way the library's own load would.
struct GroupsAccess : AsyncProvider<QList<TagGroup>> {
    // Naming setState through a derived struct is allowed even when the member is protected. The
    // pointer still has the base class's type, so it can be called on a notifier that is no
    // GroupsAccess.
    static auto publish() { return &GroupsAccess::setState; }
};

} // namespace

// Members are destroyed in reverse order, so the scope and the store go before the temporary
// directory that holds the preferences file, and before the stage.
class CardViewsTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    // Keeps the run away from the user's real preferences; the directory is deleted with the test
    // object.
    QTemporaryDir m_home;
    // Shared with the scope and with the dialog host of the picker test, so what the picker stores
    // can be read back through this pointer.
    std::shared_ptr<PreferencesStore> m_preferences;
    // QML items get only a raw pointer to it, so it must outlive everything on the stage.
    std::unique_ptr<AppScope> m_scope;

    // Puts the common imports before the snippet and hands the shared scope to its root item.
    // Returns null when the stage yields no item, which callers check before going on.
    QQuickItem *place(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.Core\nimport Quonta.AssetGrid\n" + qml);
        // Only the root gets the scope, and only if it declares such a property. Snippets with a
        // Row or Item as root therefore expose an alias to a child's scope and bind the other
        // children to it.
        if (item && item->property("scope").isValid())
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }

    // Records renames as "id=text" and can make them fail. The card's callback keeps a pointer to
    // this object, so it must live for as long as a rename can be sent.
    struct Renames {
        QStringList sent;
        bool fail = false;
    };

    // An asset card of `width` with the asset, the settings and a recorded rename.
    QQuickItem *assetCard(qreal width, const Asset &asset, const CenterPanelSettingsState &settings, Renames *renames,
                          const QByteArray &extra = {})
    {
        // The extra text lands inside the card's braces, so callers can add position or other
        // properties; it must end in a newline or a separator.
        QQuickItem *card = place("AssetCard { width: " + QByteArray::number(width) + "; height: 180\n" + extra + "}");
        if (!card)
            return nullptr;
        // The model is created by the card's own QML, so the test has to find it by object name to
        // reach its C++ interface.
        auto *model = card->findChild<AssetCardModel *>(QStringLiteral("assetCardModel"));
        AssetCardModel::Dependencies deps;
        // The settings are captured by value, because the model calls this after the helper has
        // returned.
        deps.settings = [settings] { return std::optional<CenterPanelSettingsState>(settings); };
        deps.tagGroups = [] { return std::optional<QList<TagGroup>>(sampleGroups()); };
        // The call is recorded before the failure is thrown, so a refused rename still counts as
        // sent. The exception reaches whoever awaits the task.
        deps.rename = [renames](CardLabelMode, QString id, QString text) -> QCoro::Task<void> {
            renames->sent << id + QLatin1Char('=') + text;
            if (renames->fail)
                throw std::runtime_error("refused by the engine");
            co_return;
        };
        // Dependencies go in before the asset, so the injected settings and groups are already
        // there when the asset arrives.
        model->setDependencies(std::move(deps));
        card->setProperty("asset", QVariant::fromValue(CardAsset(asset)));
        return card;
    }
    // True only if the item exists and it and its parents below root are visible. An item that QML
    // never created counts as not shown, so tests need not know whether a part is hidden or left
    // out. Opacity plays no role.
    static bool shown(QQuickItem *root, const char *name)
    {
        QQuickItem *item = childNamed(root, QLatin1String(name));
        if (!item)
            return false;
        for (QQuickItem *i = item; i && i != root; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return true;
    }

private slots:
    // If this slot fails, Qt Test runs none of the tests, so they can rely on the scope and the
    // window being there.
    void initTestCase()
    {
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        // Every card's palette: a dark blue and a red that stands out.
        AssetPalettes::Dependencies palettes;
        // Blue has the larger share, 60 against 40, yet the rim test expects the red as dominant.
        // Changing either colour or share can change that result.
        palettes.getAssetColors = [](QString) -> QCoro::Task<QList<AssetPaletteColor>> {
            AssetPaletteColor blue, red;
            blue.hex = QStringLiteral("#102030");
            blue.percentage = 60;
            red.hex = QStringLiteral("#C04040");
            red.percentage = 40;
            co_return {blue, red};
        };
        palettes.isSpatialDerived = [](QString) -> QCoro::Task<bool> { co_return false; };
        // Built against the shared scope before the first card, so cards given that scope get
        // their colours from the two entries above, whatever their asset id.
        new AssetPalettes(*m_scope, palettes, m_scope->library());
        QVERIFY(m_stage.open(QSize(720, 420)));
    }
    // Runs after each test, failed ones included. It removes the items but leaves the scope alone.
    void cleanup() { m_stage.clear(); }
    // Runs after the last cleanup, when no placed item is left that could still point to the
    // scope.
    void cleanupTestCase() { m_scope.reset(); }

    void hoverLiftsAndOutlinesOneCard()
    {
        // Three frames side by side: plain, selected and with a colour shadow. The scope reaches
        // the first through the alias, and the other two bind to it.
        QQuickItem *row = place(
            "Row { x: 40; y: 60; spacing: 40\n"
            "  property alias scope: a.scope\n"
            "  HoverableAssetCard { id: a; objectName: \"a\"; width: 180; height: 220; assetId: \"a\"\n"
            "    Rectangle { anchors.fill: parent; color: \"#3b6ea5\" } }\n"
            "  HoverableAssetCard { id: b; objectName: \"b\"; width: 180; height: 220; assetId: \"b\"; scope: a.scope; isSelected: true\n"
            "    Rectangle { anchors.fill: parent; color: \"#a5763b\" } }\n"
            "  HoverableAssetCard { id: c; objectName: \"c\"; width: 180; height: 220; assetId: \"c\"; scope: a.scope\n"
            "    showColorShadow: true; dominantColor: \"#e0457b\"\n"
            "    Rectangle { anchors.fill: parent; color: \"#5a3ba5\" } } }");
        QVERIFY(row);
        QQuickItem *a = childNamed(row, QStringLiteral("a"));
        QQuickItem *c = childNamed(row, QStringLiteral("c"));
        // Two moves: a window system may take the first one for the pointer's entry alone.
        QTest::mouseMove(m_stage.window(), centreOf(a) - QPoint(10, 10));
        QTest::mouseMove(m_stage.window(), centreOf(a));
        // The hover arrives through events and the lift may take a moment, so the value is polled;
        // 8 is the raised elevation and 0 the resting one.
        QTRY_COMPARE_WITH_TIMEOUT(a->property("elevation").toReal(), 8.0, 2000);
        // The pointer is kept, because the same glow is checked again once the pointer has moved
        // to another card.
        QQuickItem *glow = childNamed(a, QStringLiteral("hoverableCardGlow"));
        QVERIFY(glow && glow->isVisible());
        m_stage.shoot(QStringLiteral("hover-card-a"));
        // Moving to another card hands the lift over.
        QTest::mouseMove(m_stage.window(), centreOf(c));
        QTRY_COMPARE_WITH_TIMEOUT(c->property("elevation").toReal(), 8.0, 2000);
        // Waiting until the first card is down again makes the plain check of its glow on the next
        // line reliable.
        QTRY_COMPARE_WITH_TIMEOUT(a->property("elevation").toReal(), 0.0, 2000);
        QVERIFY(!glow->isVisible());
        m_stage.shoot(QStringLiteral("hover-card-colored"));
    }

    void listRowsTintInsteadOfLifting()
    {
        // With elevateOnHover off, the frame must mark the hover by its fill instead.
        QQuickItem *row = place("HoverableAssetCard { x: 20; y: 20; width: 600; height: 56; assetId: \"r1\"; elevateOnHover: false }");
        QVERIFY(row);
        QTest::mouseMove(m_stage.window(), centreOf(row) - QPoint(10, 0));
        QTest::mouseMove(m_stage.window(), centreOf(row));
        // The hover state is an object of its own behind a property. Waiting on it separates "the
        // pointer arrived" from "the row reacted".
        auto *state = row->property("hoverState").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(state->property("hovered").toBool(), 2000);
        // No glow; the faint on-surface fill instead.
        QVERIFY(!childNamed(row, QStringLiteral("hoverableCardGlow"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(row, QStringLiteral("hoverableCardSurface"))->property("color").value<QColor>().alpha() > 0, 2000);
        // Selected, the row keeps the plain surface under its primary outline.
        row->setProperty("isSelected", true);
        // The pointer is still over the row, so this shows that selection wins over the hover
        // tint. It takes effect at once, with no wait.
        QCOMPARE(childNamed(row, QStringLiteral("hoverableCardSurface"))->property("color").value<QColor>().alpha(), 0);
        // Parks the pointer outside the row, which starts at 20, 20, so no hover is left for the
        // next test.
        QTest::mouseMove(m_stage.window(), QPoint(1, 1));
    }

    // Rows are added as the card widens and none goes away again. The widths are samples on either
    // side of each step, so they do not pin the exact thresholds: the overlay, for example, begins
    // somewhere above 59 and at 70 at the latest.
    void overlayRowsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<bool>("tagNames");
        QTest::addColumn<bool>("properties");
        QTest::newRow("59") << 59 << false << false << false << false;
        QTest::newRow("70: the label") << 70 << true << false << false << false;
        QTest::newRow("90: meta and the tag count") << 90 << true << true << false << false;
        QTest::newRow("110: tag names") << 110 << true << true << true << false;
        QTest::newRow("120: properties") << 120 << true << true << true << true;
    }
    void overlayRowsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, overlay);
        QFETCH(bool, meta);
        QFETCH(bool, tagNames);
        QFETCH(bool, properties);
        Renames renames;
        // All options are on, so a hidden row can only be due to the width.
        QQuickItem *card = assetCard(width, sampleAsset(QStringLiteral("a1"), QStringLiteral("photo.jpg")), everyOptionOn(), &renames);
        QVERIFY(card);
        QCOMPARE(shown(card, "assetCardOverlay"), overlay);
        QCOMPARE(shown(card, "assetCardName"), overlay);
        QCOMPARE(shown(card, "assetCardMeta"), meta);
        // The tag count is expected along with the label: at 70 it already shows, while the meta
        // line does not.
        QCOMPARE(shown(card, "assetCardTagCount"), overlay);
        QCOMPARE(shown(card, "assetCardTagNames"), tagNames);
        QCOMPARE(shown(card, "assetCardProperties"), properties);
    }

    void nothingToShowMeansNoOverlay()
    {
        CenterPanelSettingsState s;
        s.cardLabelMode = CardLabelMode::none;
        // File size is switched off by hand; the remaining flags stay at the defaults of the
        // settings state.
        s.showFileSize = false;
        Renames renames;
        QQuickItem *card = assetCard(200, sampleAsset(QStringLiteral("a1"), QStringLiteral("README")), s, &renames);
        QVERIFY(!shown(card, "assetCardOverlay"));
        // No extension for a name without a dot; the duration pill stays.
        QVERIFY(!shown(card, "assetCardExtension"));
        // The duration pill is independent of the overlay: it shows although the overlay is
        // hidden.
        QVERIFY(shown(card, "assetCardDuration"));
    }

    // The rim takes the asset's dominant colour while the colour shadow is on, and only then.
    void theRimShowsTheDominantColourWhileTheShadowIsOn()
    {
        Renames renames;
        QQuickItem *card = assetCard(200, sampleAsset(QStringLiteral("a1"), QStringLiteral("photo.jpg")), everyOptionOn(), &renames);
        QVERIFY(card);
        auto *model = card->findChild<AssetCardModel *>(QStringLiteral("assetCardModel"));
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        // The palette is loaded by a coroutine, so the colour arrives some time after the scope
        // and asset are set.
        QTRY_COMPARE_WITH_TIMEOUT(model->property("dominantColor").value<QColor>(), QColor(QStringLiteral("#C04040")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(card, "assetCardRim"), 2000);
        QCOMPARE(childNamed(card, QStringLiteral("assetCardRim"))->property("tint").value<QColor>(), QColor(QStringLiteral("#C04040")));
        // Another asset in the same card follows at once, whatever publishes in between.
        card->setProperty("asset", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("a2"), QStringLiteral("b.jpg")))));
        // Set without returning to the event loop, so this asset replaces the previous one before
        // any queued work for that one can run.
        card->setProperty("asset", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("a3"), QStringLiteral("c.jpg")))));
        QTRY_COMPARE_WITH_TIMEOUT(model->property("dominantColor").value<QColor>(), QColor(QStringLiteral("#C04040")), 5000);

        CenterPanelSettingsState off = everyOptionOn();
        off.showColorShadow = false;
        QQuickItem *plain = assetCard(200, sampleAsset(QStringLiteral("a4"), QStringLiteral("photo.jpg")), off, &renames);
        auto *plainModel = plain->findChild<AssetCardModel *>(QStringLiteral("assetCardModel"));
        plain->setProperty("scope", QVariant::fromValue(m_scope.get()));
        // Alpha 0 is how the model says "no colour".
        QCOMPARE(plainModel->property("dominantColor").value<QColor>().alpha(), 0);
        QVERIFY(!shown(plain, "assetCardRim"));
    }

    // The rim's mesh draws the glow wherever it shows, in the tint premultiplied by the glow's
    // opacity, and no triangle where the glow is clear; wide, tall and square boxes alike.
    void theRimsMeshCoversItsGlowAndNothingClear_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("square") << QSizeF(200, 200);
        QTest::newRow("wide") << QSizeF(320, 120);
        QTest::newRow("tall") << QSizeF(90, 260);
    }
    void theRimsMeshCoversItsGlowAndNothingClear()
    {
        QFETCH(QSizeF, size);
        const QColor tint(QStringLiteral("#C04040"));
        // The glow's radius is 1.2 times half the longer side: 120 for the square, 192 for the
        // wide box and 156 for the tall one.
        const qreal radius = 1.2 * std::max(size.width(), size.height()) / 2;
        const QPointF centre(size.width() / 2, size.height() / 2);
        QCOMPARE(CardRim::glowAlphaAt(size, centre), 0.0);
        QCOMPARE(CardRim::glowAlphaAt(size, centre + QPointF(0.7 * radius, 0)), 0.0);
        // The ramp is linear from clear at 0.7 of the radius to 0.15 at the full radius. 0.85 lies
        // halfway, so half of 0.15 is expected.
        QVERIFY(qAbs(CardRim::glowAlphaAt(size, centre + QPointF(0.85 * radius, 0)) - 0.075) < 1e-9);
        // At the radius and beyond, the tint at 15 %; the corners lie beyond it only in a square.
        QCOMPARE(CardRim::glowAlphaAt(size, centre + QPointF(0, radius)), 0.15);
        // In the square the corner is about 141 from the centre, beyond the radius of 120, so it
        // has the full 0.15. In the wide box it is about 171 of 192, or 0.89 of the radius, which
        // gives about 0.095.
        const qreal corner = CardRim::glowAlphaAt(size, QPointF(0, 0));
        QVERIFY(corner > 0.05 && corner <= 0.15);

        const QList<QSGGeometry::ColoredPoint2D> mesh = CardRim::meshTriangles(size, tint);
        // The first 24 vertices are the eight triangles of the line, and the glow's triangles
        // follow. Everything below relies on that order.
        QVERIFY(mesh.size() > 24 && mesh.size() % 3 == 0);
        // 0.35 * 255 is 89.25, stored as 89.
        for (int i = 0; i < 24; ++i) // the line, at 35 %
            QCOMPARE(mesh[i].a, uchar(89));
        qreal glowArea = 0;
        // Twice the signed area of the triangle o, a, b. Its size gives the area sum and its sign
        // tells on which side of the line o-a the point b lies.
        const auto cross = [](QPointF o, QPointF a, QPointF b) { return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x()); };
        for (qsizetype i = 24; i < mesh.size(); i += 3) {
            // One visible corner is enough; a triangle with three clear corners would be drawn for
            // nothing.
            QVERIFY(mesh[i].a > 0 || mesh[i + 1].a > 0 || mesh[i + 2].a > 0);
            for (qsizetype k = i; k < i + 3; ++k) {
                const qreal a = CardRim::glowAlphaAt(size, QPointF(mesh[k].x, mesh[k].y));
                // Each vertex must carry the glow's own opacity at its place, with the colour
                // scaled by it. At 0.15 alpha is 38, and a red of 192 becomes 29.
                QCOMPARE(int(mesh[k].a), int(std::lround(a * 255)));
                QCOMPARE(int(mesh[k].r), int(std::lround(tint.redF() * a * 255)));
            }
            glowArea += qAbs(cross(QPointF(mesh[i].x, mesh[i].y), QPointF(mesh[i + 1].x, mesh[i + 1].y), QPointF(mesh[i + 2].x, mesh[i + 2].y))) / 2;
        }
        // The clear middle must be left out: the triangles together may cover less than three
        // quarters of the box. Overlapping triangles would count twice.
        QVERIFY(glowArea < 0.75 * size.width() * size.height());
        // Every point where the glow shows lies in one of the glow's triangles.
        for (int gy = 0; gy <= 40; ++gy)
            for (int gx = 0; gx <= 40; ++gx) {
                // Samples 41 by 41 points, with the box's edges and corners included.
                const QPointF p(size.width() * gx / 40, size.height() * gy / 40);
                // Below one step of 255 the glow cannot be seen, so the mesh need not reach such
                // points.
                if (CardRim::glowAlphaAt(size, p) * 255 < 1)
                    continue;
                bool covered = false;
                for (qsizetype i = 24; i < mesh.size() && !covered; i += 3) {
                    const QPointF a(mesh[i].x, mesh[i].y), b(mesh[i + 1].x, mesh[i + 1].y), c(mesh[i + 2].x, mesh[i + 2].y);
                    const qreal d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
                    // A point is outside only if the three cross products have mixed signs, which
                    // works for triangles wound either way. The margin of 1e-6 counts points on a
                    // shared edge as covered.
                    covered = !((d1 < -1e-6 || d2 < -1e-6 || d3 < -1e-6) && (d1 > 1e-6 || d2 > 1e-6 || d3 > 1e-6));
                }
                QVERIFY2(covered, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
            }
        // A fully transparent tint yields no geometry at all, not even the line.
        QVERIFY(CardRim::meshTriangles(size, Qt::transparent).isEmpty());
    }

    void renameSendsACheckedNameOnce()
    {
        Renames renames;
        QQuickItem *card = assetCard(200, sampleAsset(QStringLiteral("a1"), QStringLiteral("photo.jpg")), everyOptionOn(), &renames);
        auto *model = card->findChild<AssetCardModel *>(QStringLiteral("assetCardModel"));
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        // Counts refusals and engine failures alike; an unchanged name must not raise it.
        QSignalSpy failed(model, &AssetCardModel::renameFailed);
        auto *field = qobject_cast<QQuickItem *>(childNamed(card, QStringLiteral("assetCardRenameField")));
        QVERIFY(field);

        // A name with a path separator never reaches the engine; the field gets the name back.
        model->beginRename();
        QVERIFY(model->renaming());
        // The key press below goes to the window, so the field must hold the focus first or it
        // would miss Return.
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 2000);
        QCOMPARE(field->property("text").toString(), QStringLiteral("photo.jpg"));
        field->setProperty("text", QStringLiteral("../escape.jpg"));
        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        // Checked without waiting: the refusal happens while Return is handled, before the rename
        // callback is called.
        QVERIFY(renames.sent.isEmpty());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(field->property("text").toString(), QStringLiteral("photo.jpg"));
        QVERIFY(!model->renaming());

        // Enter, then the loss of focus: one rename.
        model->beginRename();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 2000);
        field->setProperty("text", QStringLiteral("harbor.jpg"));
        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        // Losing the focus can also commit the field. Here the edit has already been sent, so it
        // must not go out a second time.
        field->setFocus(false);
        QCOMPARE(renames.sent, QStringList{QStringLiteral("a1=harbor.jpg")});

        // The same name again sends nothing and says nothing.
        model->beginRename();
        // The stub accepts the rename but does not change the asset, so the current name is still
        // photo.jpg and Return confirms it as it is.
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 2000);
        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        QCOMPARE(renames.sent.size(), 1);
        QCOMPARE(failed.count(), 1);

        // An engine failure puts the name back.
        renames.fail = true;
        model->beginRename();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 2000);
        field->setProperty("text", QStringLiteral("other.jpg"));
        QTest::keyClick(m_stage.window(), Qt::Key_Return);
        // Two in total: the refused name at the start and this failure. The failure comes out of a
        // coroutine, so it is awaited.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 2000);
        QCOMPARE(field->property("text").toString(), QStringLiteral("photo.jpg"));
    }

    void cellSizes_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<int>("width");  // the asset's pixels; 0: unknown
        QTest::addColumn<int>("height");
        QTest::addColumn<qreal>("cellHeight"); // for a cell 200 wide
        // The cell is 200 wide, so its height is 200 * 1000 / 4000 = 50.
        QTest::newRow("masonry keeps proportions") << QByteArray("LayoutMode.Masonry") << 4000 << 1000 << 50.0;
        QTest::newRow("masonry without size: square") << QByteArray("LayoutMode.Masonry") << 0 << 0 << 200.0;
        // Plain proportions would give 200 * 0 / 4000 = 0, a cell that cannot be seen, so a zero
        // height falls back to the square.
        QTest::newRow("masonry with height 0: square") << QByteArray("LayoutMode.Masonry") << 4000 << 0 << 200.0;
        QTest::newRow("grid: square") << QByteArray("LayoutMode.Grid") << 4000 << 1000 << 200.0;
        QTest::newRow("list without a row height: 56") << QByteArray("LayoutMode.List") << 4000 << 1000 << 56.0;
    }
    void cellSizes()
    {
        QFETCH(QByteArray, layout);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qreal, cellHeight);
        // The height is bound to the cell's implicit height, so the check below reads the height
        // the cell works out for itself.
        QQuickItem *cell = place("AssetGridItem { width: 200; height: implicitHeight; layoutMode: " + layout + " }");
        QVERIFY(cell);
        Asset a = sampleAsset(QStringLiteral("c1"), QStringLiteral("wide.png"));
        a.width = width ? std::optional<int>(width) : std::nullopt;
        // Keyed on the width, not the height: a width of 0 leaves both sides absent, while 4000 by
        // 0 passes a height that is present but zero.
        a.height = width ? std::optional<int>(height) : std::nullopt;
        cell->setProperty("asset", QVariant::fromValue(CardAsset(a)));
        QCOMPARE(cell->height(), cellHeight);
    }

    void chipsFollowTheLibrarysTagGroups()
    {
        // No injected groups: the card reads the open library's, which every tag-group write
        // and every switch reload.
        QQuickItem *card = place("AssetCard { width: 220; height: 180 }");
        auto *model = card->findChild<AssetCardModel *>(QStringLiteral("assetCardModel"));
        AssetCardModel::Dependencies deps;
        // Only the settings are injected; tagGroups stays empty, which makes the model turn to the
        // scope.
        deps.settings = [] { return std::optional<CenterPanelSettingsState>(everyOptionOn()); };
        model->setDependencies(std::move(deps));
        card->setProperty("asset", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("t1"), QStringLiteral("photo.jpg")))));
        TagGroupNotifier *groups = TagsScope::of(*m_scope).tagGroupProvider();
        // The library's own first load must be over before the test publishes, or its late result
        // could replace the published groups.
        QTRY_VERIFY_WITH_TIMEOUT(!groups->peek().isLoading(), 2000);
        (groups->*GroupsAccess::publish())(AsyncValue<QList<TagGroup>>::data(sampleGroups()));
        // Compared without waiting: publishing updates the chips within the call. The text joins
        // the schema's field name and Ada's stored value.
        QCOMPARE(model->customChips(), QStringList{QStringLiteral("Role: Engineer")});
        // The schema no longer shows the field on cards: the chip goes.
        QList<TagGroup> edited = sampleGroups();
        // The asset still holds the role, so a missing chip can only come from the changed schema.
        edited[0].customFieldsSchema = QStringLiteral("[{\"id\": \"role\", \"name\": \"Role\", \"show_on_card\": false}]");
        (groups->*GroupsAccess::publish())(AsyncValue<QList<TagGroup>>::data(edited));
        QVERIFY(model->customChips().isEmpty());
        // Renamed to "Job": the chip follows.
        edited[0].customFieldsSchema = QStringLiteral("[{\"id\": \"role\", \"name\": \"Job\", \"show_on_card\": true}]");
        (groups->*GroupsAccess::publish())(AsyncValue<QList<TagGroup>>::data(edited));
        QCOMPARE(model->customChips(), QStringList{QStringLiteral("Job: Engineer")});
    }

    void clicksRouteByModifier()
    {
        // The four cells share one GridCellActions and the same ordered ids, from which a range
        // selection knows what lies between two cells.
        QQuickItem *row = place(
            "Row { x: 20; y: 20; spacing: 10\n"
            "  property alias scope: cells.scope\n"
            "  GridCellActions { id: cells; objectName: \"cellActions\" }\n"
            "  Repeater { model: 4\n"
            "    AssetGridItem { required property int index; objectName: \"cell\" + index; width: 120\n"
            "      scope: cells.scope; actions: cells; layoutMode: LayoutMode.Grid\n"
            "      orderedIds: [\"k0\", \"k1\", \"k2\", \"k3\"] } } }");
        QVERIFY(row);
        QList<QQuickItem *> cells;
        for (int i = 0; i < 4; ++i) {
            QQuickItem *cell = childNamed(row, QStringLiteral("cell%1").arg(i));
            QVERIFY(cell);
            // The ids must match orderedIds in the snippet, k0 to k3, for the range to be found.
            cell->setProperty("asset", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("k%1").arg(i), QStringLiteral("k.jpg")))));
            cells << cell;
        }
        GridSelectionNotifier *selection = GridScope::of(*m_scope).gridSelectionProvider();
        SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
        // Collects the ids in cell order, so the comparisons do not depend on the order in which
        // cells were clicked.
        auto selected = [&] {
            QStringList ids;
            for (int i = 0; i < 4; ++i)
                if (selection->isSelected(QStringLiteral("k%1").arg(i)))
                    ids << QStringLiteral("k%1").arg(i);
            return ids;
        };
        auto click = [&](int i, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, mods, centreOf(cells.at(i)));
        };
        // A plain click replaces the selection and also makes the asset the one shown in the
        // details.
        click(1, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selected(), QStringList{QStringLiteral("k1")}, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(details->assetId(), QStringLiteral("k1"), 2000);
        QVERIFY(cells.at(1)->property("isSelected").toBool());
        QTest::qWait(400); // apart from the last click, so the next is no double click
        // Control adds a cell to the selection and keeps the first.
        click(3, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selected(), (QStringList{QStringLiteral("k1"), QStringLiteral("k3")}), 2000);
        QTest::qWait(400);
        // Meta toggles just as Control does: k3 was selected and is now dropped.
        click(3, Qt::MetaModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selected(), QStringList{QStringLiteral("k1")}, 2000);
        // A range runs from the anchor a plain click set.
        QTest::qWait(400);
        // Sets the anchor again on k1, since the modifier clicks came in between. The range to k3
        // then takes in k2, which was never clicked.
        click(1, Qt::NoModifier);
        QTest::qWait(400);
        click(3, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(selected(), (QStringList{QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3")}), 2000);
        m_stage.shoot(QStringLiteral("cells-selected"));
        // The selection lives in the shared scope and would otherwise outlast this test.
        selection->deselectAll();
    }

    void cardsWithEveryOption()
    {
        // p1 is a favourite with two reactions; p3 has nothing.
        AssetSocialMetadataController::Dependencies social;
        // The controller asks by asset id, so the answer can differ for each card; ids other than
        // p1 get empty metadata.
        social.load = [](QString id) -> QCoro::Task<AssetSocialMetadata> {
            AssetSocialMetadata m;
            if (id == QStringLiteral("p1")) {
                m.isFavorite = true;
                m.reactions = {QStringLiteral("🔥"), QStringLiteral("🎉")};
            }
            co_return m;
        };
        social.setFavorite = [](QString, bool) -> QCoro::Task<void> { co_return; };
        social.setReaction = [](QString, QString, bool) -> QCoro::Task<void> { co_return; };
        social.changed = [](QString, bool) {};
        AssetSocialScope::of(*m_scope).setDependencies(social);
        Renames renames;
        Asset plain = sampleAsset(QStringLiteral("p1"), QStringLiteral("harbor-at-night.jpeg"));
        Asset missing = sampleAsset(QStringLiteral("p2"), QStringLiteral("archive.tar.gz"));
        // The missing asset is also unmanaged and has no duration, so the picture taken below
        // shows a card without those marks next to one that has them.
        missing.isMissing = true;
        missing.isManaged = false;
        missing.duration.reset();
        Asset narrow = sampleAsset(QStringLiteral("p3"), QStringLiteral("clip.mp4"));
        // The positions leave gaps between the cards: 20 + 220 ends at 240 before 260, and 260 +
        // 160 ends at 420 before 440.
        QQuickItem *a = assetCard(220, plain, everyOptionOn(), &renames, "x: 20; y: 40\n");
        QQuickItem *b = assetCard(160, missing, everyOptionOn(), &renames, "x: 260; y: 40\n");
        // At 95 wide this card falls between the steps for the meta line and the tag names.
        QQuickItem *c = assetCard(95, narrow, everyOptionOn(), &renames, "x: 440; y: 40\n");
        QVERIFY(a && b && c);
        QVERIFY(shown(b, "assetCardMissing"));
        // A missing file keeps its picture area, dimmed, instead of losing it.
        QCOMPARE(childNamed(b, QStringLiteral("assetCardPicture"))->opacity(), 0.4);
        // Not hovered: the favourite's stack shows, the empty one does not.
        QTRY_VERIFY_WITH_TIMEOUT(shown(a, "assetCardSocialStack"), 2000);
        QVERIFY(!shown(c, "assetCardSocialStack"));
        QVERIFY(!shown(a, "socialMore")); // only while hovered
        // Hovered: the empty one shows its heart and "More emojis".
        AssetHoverScope::of(*m_scope).assetHoverProvider()->setAssetId(QStringLiteral("p3"));
        // The hover is set through the shared provider rather than by moving the mouse, so the
        // card reacts to the id alone.
        QTRY_VERIFY_WITH_TIMEOUT(shown(c, "socialMore"), 2000);
        QVERIFY(shown(c, "socialFavorite"));
        m_stage.shoot(QStringLiteral("asset-cards-every-option"));
        // Cleared by hand, because the hovered id sits in the scope and cleanup() does not reset
        // it.
        AssetHoverScope::of(*m_scope).assetHoverProvider()->clear();
    }

    // "More emojis" on a hovered card opens the reaction picker in the window's dialogs, with
    // the recent reactions stored for every window; the card keeps its hover meanwhile. A pick
    // reaches the engine as a reaction of that asset and goes first among the recent ones; a
    // dismissal changes nothing.
    void moreEmojisOpensThePicker()
    {
        QStringList sent;
        AssetSocialMetadataController::Dependencies social;
        social.load = [](QString) -> QCoro::Task<AssetSocialMetadata> { co_return AssetSocialMetadata{}; };
        social.setFavorite = [](QString, bool) -> QCoro::Task<void> { co_return; };
        social.setReaction = [&sent](QString id, QString emoji, bool add) -> QCoro::Task<void> {
            // Writes one entry such as "r1+🔥" for an added reaction, with a minus for a removed
            // one, so a single comparison checks asset, direction and emoji.
            sent << id + (add ? QStringLiteral("+") : QStringLiteral("-")) + emoji;
            co_return;
        };
        social.changed = [](QString, bool) {};
        AssetSocialScope::of(*m_scope).setDependencies(social);
        // The emoji to be picked starts in second place, so the later check can tell a move to the
        // front from an unchanged list.
        m_preferences->setStringList(QStringLiteral("quonta_desktop_recent_reactions"), {QStringLiteral("🎨"), QStringLiteral("🔥")});
        QQuickWindow *window = m_stage.window();
        // Dialogs are shown over the stage's own item and share the preferences seeded above, from
        // which the picker takes its recent reactions.
        DialogHost dialogs({.overlay = [this] { return m_stage.stage(); }, .responder = {}, .preferences = m_preferences});
        QQuickItem *root = place("Item { x: 20; y: 20; width: 220; height: 220\n"
                                 "  property alias scope: cells.scope\n"
                                 "  GridCellActions { id: cells; objectName: \"cellActions\" }\n"
                                 "  AssetGridItem { objectName: \"cell\"; width: 220; scope: cells.scope; actions: cells\n"
                                 "    layoutMode: LayoutMode.Grid } }");
        QVERIFY(root);
        // The cell asks its actions object to open the picker, so that object needs the dialog
        // host before the first click.
        root->findChild<GridCellActions *>(QStringLiteral("cellActions"))->setDialogs(&dialogs);
        QQuickItem *cell = childNamed(root, QStringLiteral("cell"));
        cell->setProperty("asset", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("r1"), QStringLiteral("r.jpg")))));
        // Holds the id of the asset whose picker is open, and is empty while none is.
        AssetIdState *open = AssetHoverScope::of(*m_scope).activeReactionPickerAssetIdProvider();

        // Opens the picker as a user would: hover the cell, wait for the button that shows only on
        // hover, then click it. Returns null if the button or the picker does not appear in time.
        auto openPicker = [&]() -> QQuickItem * {
            QTest::mouseMove(window, centreOf(cell));
            QQuickItem *more = nullptr;
            // The button is looked up anew on each poll, because it may not exist until the hover
            // has taken effect.
            if (!QTest::qWaitFor([&] { return (more = childNamed(cell, QStringLiteral("socialMore"))) && more->isVisible(); }, 3000))
                return nullptr;
            QTest::mouseMove(window, centreOf(more));
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(more));
            QQuickItem *picker = nullptr;
            (void)QTest::qWaitFor([&] { return (picker = childNamed(window->contentItem(), QStringLiteral("cardReactionPicker"))); }, 3000);
            return picker;
        };
        QQuickItem *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(open->assetId(), QStringLiteral("r1"));
        QVERIFY(!GridScope::of(*m_scope).gridSelectionProvider()->isSelected(QStringLiteral("r1"))); // the button's click only
        QQuickItem *recentGrid = childNamed(picker, QStringLiteral("recentGrid"));
        // Only the recent reactions are searched below, so the same emoji elsewhere in the picker
        // cannot be hit.
        QVERIFY(recentGrid);
        QQuickItem *fire = nullptr;
        // A std::function, since the lambda has to call itself by name. It walks the children
        // depth first and returns the first match.
        const std::function<QQuickItem *(QQuickItem *)> fireCell = [&](QQuickItem *item) -> QQuickItem * {
            // Both properties are required, so the search stops at the emoji's cell and not at
            // another item that happens to carry the character.
            if (item->property("character").toString() == QStringLiteral("🔥") && item->property("partial").isValid())
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = fireCell(child))
                    return found;
            return nullptr;
        };
        // The grid may fill after the picker appears, so the search repeats until the cell is
        // found.
        QTRY_VERIFY_WITH_TIMEOUT((fire = fireCell(recentGrid)), 3000);
        m_stage.shoot(QStringLiteral("card-reaction-picker"));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(fire));
        QTRY_COMPARE_WITH_TIMEOUT(sent, QStringList{QStringLiteral("r1+🔥")}, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!childNamed(window->contentItem(), QStringLiteral("cardReactionPicker")), 3000);
        // Closing the picker releases the hold on the card's hover.
        QCOMPARE(open->assetId(), QString());
        QCOMPARE(m_preferences->getStringList(QStringLiteral("quonta_desktop_recent_reactions")).value_or(QStringList()),
                 (QStringList{QStringLiteral("🔥"), QStringLiteral("🎨")}));

        // Escape dismisses it: nothing sent, the hover released.
        picker = openPicker();
        QVERIFY(picker);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!childNamed(window->contentItem(), QStringLiteral("cardReactionPicker")), 3000);
        QCOMPARE(open->assetId(), QString());
        // Still the one entry from the pick before: dismissing sent nothing.
        QCOMPARE(sent.size(), 1);
        AssetHoverScope::of(*m_scope).assetHoverProvider()->clear();
    }

    void listRows()
    {
        // The aliases let the test set both rows' assets through the column, which is the only
        // item place() returns.
        QQuickItem *column = place("Column { x: 10; y: 20; width: 700\n"
                                   "  property alias first: r1.asset\n  property alias second: r2.asset\n"
                                   "  ListAssetCard { id: r1; width: parent.width; rowHeight: 56 }\n"
                                   "  ListAssetCard { id: r2; width: parent.width; rowHeight: 56; isSelected: true } }");
        QVERIFY(column);
        Asset big = sampleAsset(QStringLiteral("l1"), QStringLiteral("image.heics"));
        // 5242880 / 1048576 is exactly 5, shown with one decimal.
        big.fileSize = 5242880;
        column->setProperty("first", QVariant::fromValue(CardAsset(big)));
        column->setProperty("second", QVariant::fromValue(CardAsset(sampleAsset(QStringLiteral("l2"), QStringLiteral("photo.jpeg")))));
        // Both rows contain an item of this name. The lookup yields the first row's: the second
        // asset's 1536 bytes would read "2 KB".
        QQuickItem *size = childNamed(column, QStringLiteral("listAssetCardSize"));
        QCOMPARE(size->property("text").toString(), QStringLiteral("5.0 MB"));
        QCOMPARE(childNamed(column, QStringLiteral("listAssetCardDate"))->property("text").toString(), QStringLiteral("2024-03-05 07:08"));
        m_stage.shoot(QStringLiteral("list-rows"));
    }
};

// Unlike the guiless main, this one creates a GUI application, which the window, the mouse and the
// key events need.
QTEST_MAIN(CardViewsTest)
#include "card_views_test.moc"
