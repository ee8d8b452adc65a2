// The list model every view list is built on: rows and roles, deltas that keep unchanged rows
// in place, and loading/error following the provider it shows.
#include "core/models/list_model.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Row {
    QString id;
    QString name;
    bool operator==(const Row &) const = default;
};

struct Model : ListModel<Row> {
    Model()
        : ListModel<Row>({{"rowId", [](const Row &r) { return QVariant(r.id); }},
                          {"name", [](const Row &r) { return QVariant(r.name); }}},
                         [](const Row &r) { return r.id; })
    {
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < rowCount(); ++i)
            out << data(index(i), roleNames().key("name")).toString();
        return out;
    }
};

} // namespace

class ListModelTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAndDeltas()
    {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&model, &ListModelBase::countChanged);
        QCOMPARE(model.roleNames().value(Qt::UserRole), QByteArray("rowId"));
        QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("name"));
        QCOMPARE(model.roleNames().size(), 2);

        model.setItems({{"a", "Alpha"}, {"b", "Beta"}});
        QCOMPARE(model.names(), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(counts.count(), 1);

        // Same keys in the same order: only the changed row is reported, the rest stay put.
        model.setItems({{"a", "Alpha"}, {"b", "Bravo"}});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.constFirst().constFirst().value<QModelIndex>().row(), 1);

        // Deltas: insert at a place, change in place, remove; unknown keys change nothing.
        model.upsert({"c", "Charlie"}, 1);
        model.upsert({"a", "Alfa"});
        model.remove(QStringLiteral("b"));
        model.remove(QStringLiteral("zz"));
        QCOMPARE(model.names(), (QStringList{"Alfa", "Charlie"}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.count(), 2);
        QCOMPARE(counts.count(), 3);

        // Other keys: the model resets.
        model.setItems({{"x", "X-ray"}});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.names(), QStringList{"X-ray"});
    }

    // Going to a new list in place: rows that stay are never reset, neighbouring removals and
    // insertions go as one range each, and the rows end equal to the list asked for.
    void updatesInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("insertions");
        QTest::newRow("narrowed") << "sabcdefgh" << "sbcg" << 3 << 0;
        QTest::newRow("widened") << "sbcg" << "sabcdefgh" << 0 << 3;
        QTest::newRow("same keys, one changed") << "sabc" << "saBc" << 0 << 0;
        // A new order costs moves (not counted here), but no reset.
        QTest::newRow("a row moved") << "sabcd" << "sacdb" << -1 << -1;
        QTest::newRow("mixed") << "sabcdef" << "sxbdyzf" << 3 << 2;
        QTest::newRow("to nothing") << "sabc" << "" << 1 << 0;
        QTest::newRow("from nothing") << "" << "sabc" << 0 << 1;
    }
    void updatesInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removals);
        QFETCH(int, insertions);
        // One row per letter; its key ignores case, so "B" is row "b" with another name.
        auto rows = [](const QString &letters) {
            QList<Row> out;
            for (QChar c : letters)
                out.append({QString(c.toLower()), QString(c)});
            return out;
        };
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(rows(before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.updateInPlace(rows(after));
        QCOMPARE(model.items(), rows(after));
        QCOMPARE(resets.count(), 0);
        if (removals >= 0) {
            QCOMPARE(removed.count(), removals);
            QCOMPARE(inserted.count(), insertions);
        }
        QCOMPARE(model.count(), int(after.size()));
    }

    void followsItsProvider()
    {
        std::optional<QString> failure;
        QList<Row> rows{{"a", "Alpha"}};
        AsyncProvider<QList<Row>> source(QStringLiteral("rows"), [&]() -> QCoro::Task<QList<Row>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (failure)
                throw AppException(*failure);
            co_return QList<Row>(rows); // a copy: GCC 12 would move the captured list out
        });
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.follow(&source);
        QVERIFY(model.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 5000);
        QCOMPARE(model.names(), QStringList{"Alpha"});
        QCOMPARE(model.error(), QString());

        // A failed reload shows the error beside the rows it had.
        failure = QStringLiteral("Failed to read");
        source.invalidate();
        QVERIFY(model.loading());
        QTRY_COMPARE_WITH_TIMEOUT(model.error(), QStringLiteral("Failed to read"), 5000);
        QVERIFY(!model.loading());
        QCOMPARE(model.names(), QStringList{"Alpha"});

        // Retry: the error goes and the new rows come.
        failure.reset();
        rows.append(Row{"b", "Beta"});
        source.invalidate();
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 2, 5000);
        QCOMPARE(model.error(), QString());
        QVERIFY(!model.loading());
    }
};

QTEST_GUILESS_MAIN(ListModelTest)
#include "list_model_test.moc"
