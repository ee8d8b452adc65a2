// Loading the engine, the reply protocol and streams, against scripted stand-in engines.
#include "bridge/engine_lib.h"
#include "engine_generated.h"
#include "engine_content_hash.h"
#include "engine_types.h"
#include "bridge/wait_for.h"
#include "api/init.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <dlfcn.h>

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Builds an action byte, a four-byte length and the text. textReply(0, "lib-1") gives 00, 05000000
// and the five letters, ten bytes in all.
QByteArray textReply(quint8 action, const QByteArray &utf8)
{
    QByteArray out(1, char(action));
    // The length counts UTF-8 bytes, not characters, so non-ASCII text still decodes to its end.
    const quint32 n = quint32(utf8.size());
    // Copies the length in the machine's own byte order, which matches the little-endian hex
    // literals in these tests on a little-endian machine.
    out.append(reinterpret_cast<const char *>(&n), 4);
    return out + utf8;
}

struct Fake {
    EngineLibraryHandle handle = EngineLibraryHandle::openFrom(QStringLiteral(FAKE_ENGINE_DIR "/libbridge.so"));
    EngineNativeBinding binding{handle};
    EngineCallHandler handler{binding};
    EngineApiImpl api{handler};

    template<class Fn> Fn fn(const char *name) { return reinterpret_cast<Fn>(dlsym(handle.handle, name)); }
    void setAsyncReply(const QByteArray &b)
    {
        fn<void (*)(const uint8_t *, int32_t)>("fake_set_async_reply")(reinterpret_cast<const uint8_t *>(b.constData()), int32_t(b.size()));
    }
    void setSyncReply(const QByteArray &b)
    {
        fn<void (*)(const uint8_t *, int32_t)>("fake_set_sync_reply")(reinterpret_cast<const uint8_t *>(b.constData()), int32_t(b.size()));
    }
    // Asks for the size with a null buffer first, then fills a buffer of that size with a second
    // call.
    QByteArray lastArgs()
    {
        auto f = fn<int32_t (*)(uint8_t *, int32_t)>("fake_last_args");
        QByteArray out(f(nullptr, 0), 0);
        f(reinterpret_cast<uint8_t *>(out.data()), int32_t(out.size()));
        return out;
    }
    // A running total kept by the library, so tests compare the difference around a call instead
    // of the absolute number.
    int syncFrees() { return fn<int32_t (*)()>("fake_sync_frees")(); }
    // Sends a message to a port as the engine would. The result is false when no post function is
    // stored or when the stored one refuses the message.
    bool post(qint64 port, const QByteArray &b)
    {
        return fn<bool (*)(int64_t, const uint8_t *, int32_t)>("fake_post")(port, reinterpret_cast<const uint8_t *>(b.constData()), int32_t(b.size()));
    }
    void connect() { binding.storePostObject(&HostRuntime::postObject); }
};

// Runs `fn` and returns the text form of what it threw, prefixed with its kind.
template<class Fn> QString failureOf(Fn &&fn)
{
    // Handlers are tried from top to bottom, so EngineError has to stay last: there it takes just
    // the errors that no handler above it named.
    try {
        fn();
    } catch (const EngineEndOfStream &) {
        return QStringLiteral("end");
    } catch (const EngineTextError &e) {
        return QStringLiteral("text:") + e.toString();
    } catch (const EngineException &e) {
        return QStringLiteral("engex:") + e.toString();
    } catch (const EnginePanicException &e) {
        return QStringLiteral("panic:") + e.toString();
    } catch (const EngineError &e) {
        return QStringLiteral("bridge:") + e.toString();
    }
    return QStringLiteral("none");
}

// Works because the sink is the first argument on the wire, written as a string holding the port
// number. Text that is not a number would give 0.
qint64 sinkPortOf(const QByteArray &args)
{
    WireReader r(args);
    return WireCoder<QString>::read(r).toLongLong();
}

// Lets messages posted from other threads reach their listeners. It waits for time, not for a
// condition: 20 rounds of at least 5 ms make 100 ms or more, so it also suits tests that expect
// nothing to arrive.
void waitForEvents()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
}
} // namespace

// Qt Test runs the slots in declaration order, and a slot ending in _data feeds rows to its
// namesake. The loading tests init local EngineLib objects, which leaves the shared instance
// uninitialised for wrappersRefuseBeforeInit.
class BridgeCallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        HostRuntime::instance(); // the runtime is created on the UI thread
    }

    void loadsFromTheNamedFolderOrByPlainName_data()
    {
        QTest::addColumn<QByteArray>("dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named folder") << QByteArray(REAL_ENGINE_DIR) << QStringLiteral("by open(" REAL_ENGINE_DIR "/libbridge.so)");
        // The test runs from the folder the engine is built into, so the loader finds it there
        // through the executable's run path.
        QTest::newRow("folder without the file")
            << QByteArray("/nonexistent-quonta")
            << QStringLiteral("by open(libbridge.so)(after trying /nonexistent-quonta/libbridge.so but it does not exist)");
    }
    void loadsFromTheNamedFolderOrByPlainName()
    {
        QFETCH(QByteArray, dir);
        QFETCH(QString, expected);
        // Has to be set before init, which chooses the library to open.
        qputenv("ENGINE_NATIVE_LIB_DIR", dir);
        EngineLib lib;
        quonta::waitFor(lib.init());
        QVERIFY(lib.isInitialized());
        // Compares just the first six characters, the kind that failureOf puts in front, so the
        // wording of the message may change.
        QCOMPARE(lib.binding().handle().debugText, expected);
        // a second init is refused and the first state keeps working
        QCOMPARE(failureOf([&] { quonta::waitFor(lib.init()); }).left(6), QStringLiteral("bridge"));
        QVERIFY(lib.isInitialized());
    }

    void withoutVariableUsesTheEngineBesideTheExecutable()
    {
        // An engine planted where the development folder would be from the working directory
        // (the stand-in engine, which every init refuses) must never be loaded.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The working directory becomes a/b, two levels down, so this folder is reachable from
        // there as ../../backend/engine/bridge/target/release.
        const QString planted = work.filePath(QStringLiteral("backend/engine/bridge/target/release"));
        QVERIFY(QDir().mkpath(planted));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_ENGINE_DIR "/libbridge.so"), planted + QStringLiteral("/libbridge.so")));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("a/b"))));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.filePath(QStringLiteral("a/b"))));
        // Restores the directory even when a failed check returns early. The guard is destroyed
        // before the temporary folder, so that folder is no longer the working directory when it
        // is removed.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

        // The previous test leaves the variable set in this process, and it would otherwise decide
        // which library is opened.
        qunsetenv("ENGINE_NATIVE_LIB_DIR");
        EngineLib lib;
        quonta::waitFor(lib.init());
        QVERIFY(lib.isInitialized());
        const QString text = lib.binding().handle().debugText;
        QCOMPARE(text, QStringLiteral("by open(") + QCoreApplication::applicationDirPath() + QStringLiteral("/libbridge.so)"));
        QVERIFY(!text.contains(work.path()));
    }

    // An installed copy (the probe program copied into a folder of its own) next to a folder
    // laid out as a development checkout, where someone planted the stand-in engine: the engine
    // beside the program is the one that runs, and without it the planted one still does not
    // (unless this is a development build, which may fall back to it).
    void installedCopyIgnoresAPlantedDevelopmentEngine_data()
    {
        QTest::addColumn<bool>("engineBeside");
        QTest::newRow("engine beside the program") << true;
        QTest::newRow("no engine beside the program") << false;
    }
    void installedCopyIgnoresAPlantedDevelopmentEngine()
    {
        QFETCH(bool, engineBeside);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Two levels below the root, so the planted folder sits at ../../backend from the program,
        // as it would in a checkout.
        const QString bin = root.filePath(QStringLiteral("opt/quonta"));
        const QString planted = root.filePath(QStringLiteral("backend/engine/bridge/target/release"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(planted));
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), bin + QStringLiteral("/bridge_probe")));
        // Sets the execute bit explicitly, since the copy is about to be started as a program.
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/bridge_probe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_ENGINE_DIR "/libbridge.so"), planted + QStringLiteral("/libbridge.so")));
        if (engineBeside)
            QVERIFY(QFile::link(QStringLiteral(REAL_ENGINE_DIR "/libbridge.so"), bin + QStringLiteral("/libbridge.so")));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child would inherit both variables, and either could lead the loader to an engine
        // other than the ones laid out here.
        env.remove(QStringLiteral("ENGINE_NATIVE_LIB_DIR"));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        probe.setProcessEnvironment(env);
        // The probe needs a data folder as its argument and exits with code 2 without one.
        probe.start(bin + QStringLiteral("/bridge_probe"), {root.filePath(QStringLiteral("appdata"))});
        QVERIFY(probe.waitForFinished(30000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        // Three outcomes are possible: the engine beside the program opens, a development build
        // falls back to the planted one, or init fails and the probe prints initError instead of
        // opened.
        if (engineBeside) {
            QVERIFY2(out.contains(QStringLiteral("opened=by open(") + bin + QStringLiteral("/libbridge.so)\n")), qPrintable(out));
        } else if (EngineLibraryHandle::developmentFolderAllowed()) {
            QVERIFY2(out.contains(QStringLiteral("opened=by open(") + planted), qPrintable(out));
        } else {
            QVERIFY2(out.contains(QStringLiteral("initError=")), qPrintable(out));
            QVERIFY2(!out.contains(planted), qPrintable(out));
        }
    }

    void contentHashMismatchFailsBeforeWiring()
    {
        qputenv("ENGINE_NATIVE_LIB_DIR", FAKE_ENGINE_DIR);
        EngineLib lib;
        const QString err = failureOf([&] { quonta::waitFor(lib.init()); });
        QVERIFY2(err.contains(QString::number(kEngineContentHash)) && err.contains(QStringLiteral("4660")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("out of sync")));
        QVERIFY(!lib.isInitialized());
        Fake fake; // the same library: it never received a post function
        // A false result shows that init stopped before storing the post function. This holds only
        // while no earlier test has connected a Fake to the still loaded library, so keep this
        // test ahead of those.
        QVERIFY(!fake.post(1, hex("00")));
    }

    void missingSymbolNamesHowTheLibraryWasOpened()
    {
        qputenv("ENGINE_NATIVE_LIB_DIR", NOSYM_ENGINE_DIR);
        EngineLib lib;
        const QString err = failureOf([&] { quonta::waitFor(lib.init()); });
        // The file itself opens, so the failure comes from the symbol lookup, and the message must
        // still say which path was opened.
        QVERIFY2(err.contains(QStringLiteral("Failed to lookup symbol")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("not loaded correctly")));
        QVERIFY(err.contains(QStringLiteral("by open(" NOSYM_ENGINE_DIR "/libbridge.so)")));
    }

    void wrappersRefuseBeforeInit()
    {
        // Guards the premise: if another test initialised the shared instance, the two checks
        // below would no longer test a refusal.
        QVERIFY(!EngineLib::instance().isInitialized());
        QVERIFY(failureOf([] { api::getCurrentLibraryId(); }).contains(QStringLiteral("not been initialised")));
        // initApp is awaited, so its error surfaces through waitFor, while getCurrentLibraryId
        // above throws straight from the call.
        QVERIFY(failureOf([] { quonta::waitFor(api::initApp()); }).contains(QStringLiteral("not been initialised")));
    }

    // The first byte picks the outcome: 0 a value, 1 an error, 2 the end of a stream, 3 an abort,
    // and 4 stands for any code the client does not know. The expected text starts with the kind
    // added by failureOf, or with value.
    void replyActionCodes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("expected");
        const int text = int(EngineErrorKind::Text), engex = int(EngineErrorKind::EngineException),
                  none = int(EngineErrorKind::None);
        QTest::newRow("success") << textReply(0, "lib-1") << text << QStringLiteral("value:lib-1");
        QTest::newRow("plain error text is bare") << textReply(1, "disk full") << text << QStringLiteral("text:disk full");
        // Same action byte as the row above; the error kind passed with the call decides which
        // exception is raised.
        QTest::newRow("engine exception") << textReply(1, "no backup") << engex << QStringLiteral("engex:EngineException(no backup)");
        QTest::newRow("error without decoder") << hex("0102") << none
                                               << QStringLiteral("bridge:An error reply arrived for an engine function without an error decoder: [1, 2]");
        QTest::newRow("end of stream") << hex("02") << text << QStringLiteral("end");
        QTest::newRow("abort") << (hex("0304000000") + "boom") << text << QStringLiteral("panic:EnginePanicException(boom)");
        QTest::newRow("abort without message") << hex("0300000000") << text << QStringLiteral("panic:EnginePanicException()");
        QTest::newRow("unknown action") << hex("04") << text << QStringLiteral("bridge:Unsupported message (action=4)");
        // Announces 9 bytes of text but carries none. The action byte and the length take 1 + 4 =
        // 5 bytes, hence 9 needed at offset 5 of 5.
        QTest::newRow("truncated success") << hex("0009000000") << text
                                           << QStringLiteral("bridge:Engine reply ended early: 9 byte(s) needed at offset 5 of 5");
    }
    // Sends each reply down both the async and the sync path and expects the same outcome, so the
    // two cannot drift apart.
    void replyActionCodes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, errorKind);
        QFETCH(QString, expected);
        Fake fake;
        fake.connect();
        const auto kind = EngineErrorKind(errorKind);
        auto run = [&](bool sync) {
            QString value;
            const QString err = failureOf([&] {
                if (sync) {
                    value = fake.handler.runSyncCall<QString>(118, [](WireWriter &) {}, kind);
                } else {
                    value = quonta::waitFor(fake.handler.runAsyncCall<QString>(118, [](WireWriter &) {}, kind));
                }
            });
            // Folds a value and a failure into one string, so a single column can hold the
            // expected outcome of either.
            return err == QStringLiteral("none") ? QStringLiteral("value:") + value : err;
        };
        fake.setAsyncReply(reply);
        QCOMPARE(run(false), expected);
        fake.setSyncReply(reply);
        const int freesBefore = fake.syncFrees();
        QCOMPARE(run(true), expected);
        QCOMPARE(fake.syncFrees(), freesBefore + 1); // freed exactly once, even when decoding threw
    }

    // An error reply may carry a four-byte code after its text. The text here is 19 bytes, so the
    // reply is 1 + 4 + 19 = 24 bytes without a code and 28 with one. A missing or unknown code
    // must become unspecified.
    void errorCodesFollowTheText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");
        const auto code = [](qint32 c) { return QByteArray(reinterpret_cast<const char *>(&c), 4); };
        QTest::newRow("with its code") << textReply(1, "LibraryNotFound: /x") + code(2) << int(EngineErrorCode::libraryNotFound);
        QTest::newRow("without a code") << textReply(1, "LibraryNotFound: /x") << int(EngineErrorCode::unspecified);
        QTest::newRow("a code this client does not know") << textReply(1, "LibraryNotFound: /x") + code(99)
                                                           << int(EngineErrorCode::unspecified);
    }
    void errorCodesFollowTheText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        Fake fake;
        fake.connect();
        // The code must be read alike for both error kinds, although they raise different
        // exceptions.
        for (const auto kind : {EngineErrorKind::Text, EngineErrorKind::EngineException}) {
            fake.setAsyncReply(reply);
            try {
                quonta::waitFor(fake.handler.runAsyncCall<QString>(118, [](WireWriter &) {}, kind));
                QFAIL("the error reply was taken for a value");
            } catch (const EngineError &e) {
                // message() gives the engine's bare text for both kinds, without the
                // EngineException(...) wrapping that toString adds to one of them.
                QCOMPARE(e.message(), QStringLiteral("LibraryNotFound: /x"));
                QCOMPARE(int(e.code()), code);
                QCOMPARE(int(engineErrorCode(e)), code);
            }
        }
    }

    void argumentsGoOutInWireOrder()
    {
        Fake fake;
        fake.connect();
        fake.setAsyncReply(textReply(0, "/p/n.quonta"));
        quonta::waitFor(fake.api.engineApiInitCreateLibrary(QStringLiteral("n.quonta"), QStringLiteral("/p")));
        // The wire order differs from the parameter order: the folder, 2 bytes "/p", goes out
        // before the name, 8 bytes "n.quonta".
        QCOMPARE(fake.lastArgs(), hex("020000002f70" "080000006e2e71756f6e7461"));
        // This result is not caught, so the reply has to decode completely; an action byte
        // followed by 20 zero bytes does.
        fake.setAsyncReply(hex("00" "00000000" "0000000000000000" "00000000" "00000000"));
        quonta::waitFor(fake.api.engineApiAssetsGridPageGetAssetGridPage(AssetFilter::all(), 300, 600));
        // Again the order is swapped: 600 is 0x258 and goes first as 58020000, then 300 is 0x12c
        // and follows as 2c010000.
        QCOMPARE(fake.lastArgs(), hex("00000000" "58020000" "2c010000"));
        // status only: id, two absent options, the status, then six absent options
        try {
            quonta::waitFor(fake.api.engineApiFoldersUpdateFolderProperties(std::nullopt, QStringLiteral("f"), std::nullopt, QStringLiteral("review")));
        } catch (const EngineError &) {
            // the scripted reply is not a Folder; only the arguments matter here
        }
        // An absent option is a single 00 byte, and a present one is 01 followed by its value. The
        // arguments were kept at dispatch, so the failed decoding afterwards does not affect them.
        QCOMPARE(fake.lastArgs(), hex("0100000066" "00" "00" "01" "06000000" "726576696577" "000000000000"));
    }

    void streamBuffersUntilListenedAndEndsCleanly()
    {
        Fake fake;
        fake.connect();
        fake.setAsyncReply(hex("00" "00000000")); // final reply: an empty list of assets
        auto stream = fake.api.engineApiImportImportAssetsStream(false, {}, std::nullopt, std::nullopt, ImportMode::managed);
        const qint64 port = sinkPortOf(fake.lastArgs());
        // The port sent to the engine and the one the stream listens on must agree, or items would
        // go elsewhere.
        QCOMPARE(port, stream->port());
        QVERIFY(fake.post(port, textReply(0, "one")));
        QVERIFY(fake.post(port, textReply(0, "two")));
        QVERIFY(fake.post(port, hex("02")));
        // Delivers the posted messages while nobody listens yet, so the stream has to hold them.
        waitForEvents();
        QStringList seen;
        bool done = false;
        QString error;
        stream->listen([&](const QString &s) { seen << s; }, [&](const EngineError &e) { error = e.toString(); }, [&] { done = true; });
        // No event processing happens in between, so listen itself must hand over the held items
        // and the end before it returns.
        QCOMPARE(seen, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(done);
        QVERIFY(error.isEmpty());
        QVERIFY(!HostRuntime::instance().isOpen(port));
    }

    // Here the listener is attached before anything is posted, unlike the buffering test above.
    void streamErrorAfterTwoItems()
    {
        Fake fake;
        fake.connect();
        fake.setAsyncReply(hex("00" "00000000"));
        auto stream = fake.api.engineApiImportImportAssetsStream(false, {}, std::nullopt, std::nullopt, ImportMode::managed);
        QStringList events;
        stream->listen([&](const QString &s) { events << s; }, [&](const EngineError &e) { events << e.toString(); },
                       [&] { events << QStringLiteral("done"); });
        const qint64 port = stream->port();
        fake.post(port, textReply(0, "a"));
        fake.post(port, textReply(0, "b"));
        fake.post(port, textReply(1, "bad file"));
        // The error ends the stream, so this item must be dropped, and done still follows the
        // error.
        fake.post(port, textReply(0, "ignored"));
        waitForEvents();
        QCOMPARE(events, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("EngineException(bad file)"),
                                      QStringLiteral("done")}));
    }

    // Nothing is posted to the stream itself: the error is the final reply of the call that opened
    // it. It arrives as bare text, while an error sent as a stream item is shown as
    // EngineException(...).
    void finalReplyErrorReachesTheStream()
    {
        Fake fake;
        fake.connect();
        fake.setAsyncReply(textReply(1, "library locked"));
        auto stream = fake.api.engineApiImportImportAssetsStream(false, {}, std::nullopt, std::nullopt, ImportMode::managed);
        QString error;
        // The item callback may be empty, and the one for the end may be left out.
        stream->listen({}, [&](const EngineError &e) { error = e.toString(); });
        waitForEvents();
        QCOMPARE(error, QStringLiteral("library locked"));
        QVERIFY(stream->isClosed());
    }

    void cancellingClosesThePort()
    {
        Fake fake;
        fake.connect();
        fake.setAsyncReply(hex("00" "00000000"));
        auto stream = fake.api.engineApiImportImportAssetsStream(false, {}, std::nullopt, std::nullopt, ImportMode::managed);
        QStringList seen;
        stream->listen([&](const QString &s) { seen << s; });
        const qint64 port = stream->port();
        stream->cancel();
        QVERIFY(!HostRuntime::instance().isOpen(port));
        // The host refuses a message for a closed port, and the engine side learns of it through
        // the false result.
        QVERIFY(!fake.post(port, textReply(0, "late")));
        waitForEvents();
        QVERIFY(seen.isEmpty());
    }

    // A name ends in a counter after its last underscore, so a name ending in _7 is followed by
    // one ending in _8. Both sinks are serialised one after the other, so no other sink may take a
    // number in between.
    void sinkPortNamesCount()
    {
        EngineStreamSink a, b;
        a.serialize();
        b.serialize();
        const int first = a.portName().section(QLatin1Char('_'), -1).toInt();
        QVERIFY(a.portName().startsWith(QStringLiteral("__engine_streamsink_EngineStreamSink_")));
        QCOMPARE(b.portName().section(QLatin1Char('_'), -1).toInt(), first + 1);
        QCOMPARE(a.serialize(), a.stream()->port()); // serialising again keeps the port
    }
};

// Creates a QCoreApplication without a GUI, which gives the tests an event loop and the
// application folder without needing a display.
QTEST_GUILESS_MAIN(BridgeCallTest)
#include "bridge_call_test.moc"
