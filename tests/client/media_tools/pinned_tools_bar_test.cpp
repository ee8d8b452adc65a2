// Which pinned tools the detail view's bar shows: the pinned order, only the tools exposed for
// the asset's kind and the beta setting.
#include "pinned_media_tools_bar.h"

#include <QTest>

// Feeds pinnedtools::barTools() a list of pinned ids, the beta setting and an asset kind, row by
// row, and compares the ids of the tools it returns with the list the row expects.
class PinnedToolsBarTest : public QObject {
    Q_OBJECT

private slots:
    void barTools_data()
    {
        QTest::addColumn<QStringList>("pins");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("shown");
        const QStringList cropRegions{QStringLiteral("core.crop"), QStringLiteral("core.regions")};
        // core.crop needs the beta setting here: the same pins and kind give both tools in the
        // next row.
        QTest::newRow("beta off: only the regions tool") << cropRegions << false << int(MediaAssetKind::image)
                                                         << QStringList{QStringLiteral("core.regions")};
        QTest::newRow("beta on: in the pinned order") << cropRegions << true << int(MediaAssetKind::image) << cropRegions;
        QTest::newRow("a stored empty list") << QStringList() << true << int(MediaAssetKind::image) << QStringList();
        QTest::newRow("a kind none of them supports") << cropRegions << true << int(MediaAssetKind::audio) << QStringList();
        // The unknown id stands first, so a lookup that stopped at it would lose core.video_trim.
        QTest::newRow("an unknown id is skipped") << QStringList{QStringLiteral("x.gone"), QStringLiteral("core.video_trim")} << true
                                                  << int(MediaAssetKind::video) << QStringList{QStringLiteral("core.video_trim")};
    }
    void barTools()
    {
        QFETCH(QStringList, pins);
        QFETCH(bool, beta);
        QFETCH(int, kind);
        QStringList ids;
        for (const MediaToolDescriptor &tool : pinnedtools::barTools(pins, beta, MediaAssetKind(kind)))
            ids << tool.id;
        // Compares with the row's shown column as whole lists, so a wrong order fails too.
        QTEST(ids, "shown");
    }
};

QTEST_MAIN(PinnedToolsBarTest)
#include "pinned_tools_bar_test.moc"
