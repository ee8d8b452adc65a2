// Manifest import from the import menu: how a manifest's import mode is found and an unusable
// one refused, and how the engine's events move the progress.
#include "features/asset_import/qimport_import.h"

#include <QTemporaryDir>
#include <QTest>

class QimportImportTest : public QObject {
    Q_OBJECT

private slots:
    void loadingAManifest()
    {
        struct Case {
            const char *text;
            const char *mode;
            bool fails;
        };
        const QList<Case> cases = {
            {R"({"default_import_mode": "managed"})", "managed", false},
            {R"({"default_import_mode": "copy"})", "referenced", false},
            {R"({"assets": [{"is_managed": true}]})", "managed", false},
            {R"({"default_import_mode": null, "assets": [{"is_managed": false}]})", "referenced", false},
            {R"({"assets": ["x"]})", "referenced", true},
            {R"({"folders": {"a": 1}})", "referenced", true},
            {R"({"default_import_mode": 3})", "referenced", true},
            {"not json", "referenced", true},
            {"[1]", "referenced", true},
        };
        QTemporaryDir dir;
        for (const Case &c : cases) {
            const QString path = dir.filePath(QStringLiteral("m.qimport"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
            file.close();
            const QimportImport::Loaded loaded = QimportImport::loadManifest(path);
            QCOMPARE(loaded.importMode, QString::fromLatin1(c.mode));
            QVERIFY2(loaded.failure.isEmpty() != c.fails, c.text);
        }
        QVERIFY(!QimportImport::loadManifest(dir.filePath(QStringLiteral("none.qimport"))).failure.isEmpty());
    }

    void eventsMoveTheProgress()
    {
        PackImportState start{true, 0.0, QStringLiteral("Starting..."), QStringLiteral("Preparing"), false, false};
        auto after = [](const PackImportState &s, const char *json) { return QimportImport::applyEvent(s, QString::fromUtf8(json)); };

        const auto noFields = after(start, R"({"type": "ImportProgress"})");
        QVERIFY(noFields);
        QCOMPARE(noFields->state, QStringLiteral("processing"));
        QCOMPARE(noFields->progress, 0.0);
        QCOMPARE(noFields->message, QString());
        QVERIFY(!noFields->isDone);

        const auto failed = after(*noFields, R"({"type": "ImportError"})");
        QVERIFY(failed && failed->hasError);
        QCOMPARE(failed->message, QStringLiteral("An error occurred"));
        QCOMPARE(failed->state, QStringLiteral("Error"));

        const auto done = after(*failed, R"({"type": "ImportProgress", "state": "Done", "progress": 1, "message": "3 imported"})");
        QVERIFY(done && done->isDone);
        QVERIFY2(done->hasError, "an error stays to the end");
        QCOMPARE(done->progress, 1.0);
        QCOMPARE(done->message, QStringLiteral("3 imported"));

        QVERIFY(!after(start, R"({"type": "Other"})"));
        QVERIFY(!after(start, "not json"));
    }
};

QTEST_MAIN(QimportImportTest)
#include "qimport_import_test.moc"
