// The generated wrappers' argument structs against the real engine: every field reaches the engine
// argument of its own name (neighbours of one type are where a swap would hide), and a braced
// struct of strings and lists awaited inside a coroutine is built and destroyed exactly once.
#include "api/init.h"
#include "api/import.h"
#include "api/settings.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Strings built at run time, so each one owns heap memory that a second destruction would hit.
QString heapText(const QString &prefix, int n)
{
    return prefix + QString::number(n);
}

struct TagFamily {
    QString groupId;
    QString parentId;
    QString childId;
};

// Under co_await, as callers write it: the braced struct is built in a statement of its own and the
// call awaited after it. (GCC 12 miscompiles a braced struct built inside the awaited expression
// itself: the callee receives memory the struct was never built in.)
QCoro::Task<TagFamily> makeTagFamily(int n)
{
    TagFamily out;
    auto group = api::createTagGroup({.color = heapText(QStringLiteral("#12345"), n % 10),
                                      .coverAssetId = std::nullopt,
                                      .name = heapText(QStringLiteral("Group "), n)});
    out.groupId = (co_await group).id;
    Tag parent;
    parent.name = heapText(QStringLiteral("Parent "), n);
    auto createParent = api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = parent});
    out.parentId = co_await createParent;
    Tag child;
    child.name = heapText(QStringLiteral("Child "), n);
    child.aliases = {heapText(QStringLiteral("alias "), n), heapText(QStringLiteral("other alias "), n)};
    // groupIds and parentIds are neighbours of one type: each must land where its name says.
    auto createChild = api::createTagWithRelationships(
        {.groupIds = QList<QString>{out.groupId}, .parentIds = QList<QString>{out.parentId}, .tag = child});
    out.childId = co_await createChild;
    auto store = api::setSetting({.key = heapText(QStringLiteral("api_args_key_"), n), .value = heapText(QStringLiteral("value "), n)});
    co_await store;
    co_return out;
}

QString streamErrorOf(const std::shared_ptr<EngineStream> &stream)
{
    QString error;
    bool closed = false;
    stream->listen({}, [&](const EngineError &e) { error = e.message(); }, [&] { closed = true; });
    QDeadlineTimer deadline(30000);
    while (!closed && error.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return error;
}

} // namespace

class ApiArgsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;

private slots:
    void initTestCase()
    {
        QVERIFY(m_appData.isValid() && m_libraries.isValid());
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Args.quonta"), .parentDir = m_libraries.path()}));
    }

    void fieldsReachTheArgumentsOfTheirName()
    {
        for (int n = 0; n < 20; ++n) {
            const TagFamily family = quonta::waitFor(makeTagFamily(n));
            const std::optional<Tag> child = quonta::waitFor(api::getTagDetails(family.childId));
            QVERIFY(child.has_value());
            QCOMPARE(child->name, heapText(QStringLiteral("Child "), n));
            QCOMPARE(child->parentIds, QList<QString>{family.parentId});
            QCOMPARE(child->groupIds, QList<QString>{family.groupId});
            QCOMPARE(child->aliases, (QList<QString>{heapText(QStringLiteral("alias "), n), heapText(QStringLiteral("other alias "), n)}));
            QCOMPARE(quonta::waitFor(api::getSetting(heapText(QStringLiteral("api_args_key_"), n))), std::optional<QString>(heapText(QStringLiteral("value "), n)));
            QVERIFY(!quonta::waitFor(api::getSetting(heapText(QStringLiteral("value "), n))).has_value());
        }
    }

    void streamWrapperTakesItsStructToo()
    {
        // The engine names the asset it could not find: the id went out as the id, not as the path.
        const QString missing = heapText(QStringLiteral("no-such-asset-"), 7);
        const auto stream = api::relinkAssetStream({.assetId = missing, .newFilePath = m_appData.filePath(QStringLiteral("x.png"))});
        QCOMPARE(streamErrorOf(stream), QStringLiteral("Asset not found: ") + missing);
    }
};

QTEST_GUILESS_MAIN(ApiArgsTest)
#include "api_args_test.moc"
