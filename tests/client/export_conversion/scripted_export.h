// Scripted engine calls for the export tests: each call waits until the test answers it, and
// the poll's clock fires only when the test says so; plans and jobs built from a few items.
#pragma once

#include "application/export_controller.h"
#include "engine_types_assets.h"

#include <QObject>
#include <deque>
#include <qcorosignal.h>

namespace ExportConversion::Scripted {


// One engine call waiting for its answer.
class PendingCall : public QObject {
    Q_OBJECT
public:
    // The call as one line of text, its verb first: retrySave("j", "a", true) is kept as "retry j
    // a duplicate".
    QString what;
    std::optional<ExportSnapshot> answer;
    QString failure;
    bool answered = false;
    // The answer is stored before done() goes out, because the coroutine waiting in call() reads
    // it as soon as it resumes. fail() keeps the same order.
    void reply(ExportSnapshot s)
    {
        answer = std::move(s);
        answered = true;
        emit done();
    }
    void fail(QString text)
    {
        failure = std::move(text);
        answered = true;
        emit done();
    }
signals:
    void done();
};

class ScriptedRepository final : public ExportRepository {
public:
    // Entries are added at the back and stay after they are answered, so asked() gives the whole
    // history in call order. Each sits behind its own pointer, so its address holds while a
    // coroutine waits on it.
    std::deque<std::unique_ptr<PendingCall>> calls;

    // Only the ids go into the text: for "a" and "b" it is "prepare a,b". The second string and
    // the recipe are not recorded.
    QCoro::Task<ExportSnapshot> prepare(QStringList ids, QString, ExportRecipe) override { return call("prepare " + ids.join(',')); }
    QCoro::Task<ExportSnapshot> start(QString id, bool allow) override
    {
        return call("start " + id + (allow ? " allow" : ""));
    }
    QCoro::Task<ExportSnapshot> read(QString id) override { return call("read " + id); }
    QCoro::Task<ExportSnapshot> cancel(QString id) override { return call("cancel " + id); }
    QCoro::Task<ExportSnapshot> retrySave(QString id, QString asset, bool duplicate) override
    {
        return call("retry " + id + " " + asset + (duplicate ? " duplicate" : ""));
    }
    // Needs at least one call made before; back() on an empty deque is undefined.
    PendingCall &last() { return *calls.back(); }
    QStringList asked() const
    {
        QStringList out;
        for (const auto &c : calls)
            out << c->what;
        return out;
    }

private:
    // A QCoro task runs at once up to its first wait, so the entry is already in `calls` when the
    // public method returns to its caller.
    QCoro::Task<ExportSnapshot> call(QString what)
    {
        calls.push_back(std::make_unique<PendingCall>());
        PendingCall *pending = calls.back().get();
        pending->what = what;
        if (!pending->answered) {
            auto answered = qCoro(pending, &PendingCall::done);
            co_await answered;
        }
        // An empty `answer` after done() means fail() was used; its text reaches the caller as an
        // exception from the awaited task.
        if (!pending->answer)
            throw std::runtime_error(pending->failure.toStdString());
        co_return *pending->answer;
    }
};

class ManualClock final : public PollClock {
public:
    std::function<void()> armed;
    int armedFor = 0;
    void arm(int ms, std::function<void()> expired) override
    {
        // One handler at a time: arming again replaces the one before.
        armedFor = ms;
        armed = std::move(expired);
    }
    void stop() override { armed = {}; }
    bool fire()
    {
        if (!armed)
            return false;
        // The handler is taken out before it runs, since it may call arm() itself. Clearing after
        // the call would wipe that new handler.
        auto f = std::move(armed);
        armed = {};
        f();
        return true;
    }
};

inline ExportEntry entry(const char *state, const char *assetId = nullptr, const char *saveState = "not_requested")
{
    ExportEntry e;
    e.name = QStringLiteral("x");
    e.state = QString::fromUtf8(state);
    // A null id leaves the entry's own default in place.
    if (assetId)
        e.assetId = QString::fromUtf8(assetId);
    e.saveState = QString::fromUtf8(saveState);
    return e;
}

inline ExportSnapshot plan(QList<ExportEntry> items)
{
    ExportSnapshot s;
    s.id = QStringLiteral("plan");
    s.stage = QStringLiteral("review");
    s.items = std::move(items);
    return s;
}

inline ExportSnapshot job(QList<ExportEntry> items, bool finished = false, bool cancelRequested = false)
{
    ExportSnapshot s;
    s.id = QStringLiteral("job");
    s.isJob = true;
    // The stage text and the `finished` flag come from the same argument, so they cannot disagree.
    s.stage = finished ? QStringLiteral("finished") : QStringLiteral("processing");
    s.finished = finished;
    s.cancelRequested = cancelRequested;
    s.items = std::move(items);
    return s;
}


// An asset as the export sees it: its file name, type and size.
inline Asset exportAsset(const char *id, const QString &name, const char *mime, std::optional<int> w, std::optional<int> h,
                         bool animated = false, bool missing = false)
{
    Asset a;
    a.id = QString::fromUtf8(id);
    a.filename = name;
    a.mimeType = QString::fromUtf8(mime);
    a.width = w;
    a.height = h;
    a.isAnimated = animated;
    a.isMissing = missing;
    return a;
}

} // namespace ExportConversion::Scripted
