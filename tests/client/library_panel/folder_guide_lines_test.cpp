// The guide lines a folder row draws for its ancestors: a line going on down for each ancestor
// with siblings below, the folder's own turn (cut at half height for the last child), each in
// its ancestor's colour or the plain one, and a row reused at another depth.
#include "folder_guide_lines.h"

#include <QTest>

class FolderGuideLinesTest : public QObject {
    Q_OBJECT

private slots:
    void linesFollowTheAncestors()
    {
        using Line = FolderGuideLines::Line;
        const QColor plain(QStringLiteral("#26ffffff"));
        const QColor red = QColor::fromString(QStringLiteral("#66ff0000"));
        struct Row {
            const char *name;
            int depth;
            bool isLast;
            QList<bool> lines;
            QStringList colors;
            QList<Line> expected;
        };
        const Row table[] = {
            {"a root draws none", 0, false, {}, {}, {}},
            {"a child turns from its parent's column", 1, false, {false}, {QString()},
             {{QRectF(8, 0, 1, 28), plain}, {QRectF(8, 14, 8, 1), plain}}},
            {"the last child stops halfway", 1, true, {false}, {QString()},
             {{QRectF(8, 0, 1, 14), plain}, {QRectF(8, 14, 8, 1), plain}}},
            {"an ancestor with siblings below goes on down in its colour", 3, false, {true, false, false},
             {QStringLiteral("#66ff0000"), QString(), QString()},
             {{QRectF(8, 0, 1, 28), red}, {QRectF(40, 0, 1, 28), plain}, {QRectF(40, 14, 8, 1), plain}}},
        };
        FolderGuideLines item;
        item.setHeight(28);
        item.setPlainColor(plain);
        // One item through every row, as the list reuses a row's delegate.
        for (const Row &row : table) {
            item.setDepth(row.depth);
            item.setIsLast(row.isLast);
            item.setAncestorLines(row.lines);
            item.setAncestorColors(row.colors);
            QVERIFY2(item.lines() == row.expected, row.name);
        }
    }
};

QTEST_MAIN(FolderGuideLinesTest)
#include "folder_guide_lines_test.moc"
