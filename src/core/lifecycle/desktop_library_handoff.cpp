/*
 * Brings a library's window forward through the engine, or starts this executable again as a new
 * window process. The parent packs the library id and, if a hint was stored for it, the folder
 * into command-line arguments, and the child reads them back with the matching functions. A hint
 * must therefore be stored before the launch that is to use it. Each launch also prepares an
 * environment with the engine switches renumbered, and a caller can replace both the hand-off and
 * the process start with its own function.
 */
#include "core/lifecycle/desktop_library_handoff.h"

#include "api/api_server.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>

Q_LOGGING_CATEGORY(lcHandoff, "quonta.lifecycle.handoff")

bool DesktopChildProcessLauncher::startDetached(const QString &program, const QStringList &arguments,
                                               const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserting replaces an existing entry, so a variable present in both sets takes the given
    // value.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    // The detached child gets an empty input instead of sharing the parent's.
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

namespace {
const QString kSwitchCount = QStringLiteral("UI_ENGINE_SWITCHES");
const QString kSwitchPrefix = QStringLiteral("UI_ENGINE_SWITCH_");
} // namespace

// ---- coordinator client

QCoro::Task<DesktopCoordinatorRestoreOutcome> DesktopLifecycleCoordinatorClient::restoreLibrary(QString libraryId, Handoff handoff)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    // An id that does not normalize never reaches the engine.
    if (!id)
        co_return DesktopCoordinatorRestoreOutcome::unavailable;
    try {
        // Spelled out: GCC 12 does not evaluate a co_await inside ?: as a conditional.
        bool noOwner = false;
        if (handoff)
            noOwner = co_await handoff(*id);
        else
            noOwner = co_await api::handoffLibraryOwnerToUi(*id);
        // The answer reads inverted: true means that nobody owns the library, so a window has to
        // be launched; false means that the owner was told to come forward.
        co_return noOwner ? DesktopCoordinatorRestoreOutcome::launchRequired : DesktopCoordinatorRestoreOutcome::restored;
    } catch (const std::exception &e) {
        qCDebug(lcHandoff) << "Library hand-off failed:" << e.what();
        // Failures become a result instead of an exception, which lets waitForLibraryOwner keep
        // polling through a passing engine error.
        co_return DesktopCoordinatorRestoreOutcome::unavailable;
    }
}

// Each poll is a real hand-off request, so the owner is also told to come forward once it is
// found. `launchRequired` and `unavailable` both mean trying again, so an invalid id uses up the
// whole timeout. With the defaults of 150 ms and 30 s, that is at most about 200 attempts.
QCoro::Task<bool> DesktopLifecycleCoordinatorClient::waitForLibraryOwner(QString libraryId, std::chrono::milliseconds interval,
                                                                         std::chrono::milliseconds timeout, Handoff handoff)
{
    // The steady clock is not affected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (co_await restoreLibrary(libraryId, handoff) == DesktopCoordinatorRestoreOutcome::restored)
            co_return true;
        co_await QCoro::sleepFor(interval);
        // Tested after the sleep, so at least one request is made even with a zero timeout.
        if (std::chrono::steady_clock::now() >= deadline)
            co_return false;
    }
}

// ---- child processes

QStringList DesktopChildProcessLauncher::childArguments(const std::optional<QString> &libraryId, const std::optional<QString> &libraryPath)
{
    QStringList arguments{kNewWindowSwitch};
    if (libraryId) {
        // Hexadecimal leaves only digits and the letters a to f, so spaces, quotes and non-ASCII
        // characters need no escaping. The id "ab" becomes "6162".
        arguments.append(kLibraryIdHexPrefix + QString::fromLatin1(libraryId->toUtf8().toHex()));
        if (libraryPath && !libraryPath->isEmpty())
            arguments.append(kLibraryPathHexPrefix + QString::fromLatin1(libraryPath->toUtf8().toHex()));
    }
    return arguments;
}

namespace {
// The first argument with the prefix decides: if its value is malformed the result is none, and
// later arguments are not tried.
std::optional<QString> hexArgument(const QStringList &arguments, const QString &prefix)
{
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefix))
            continue;
        const QString hex = argument.mid(prefix.size());
        // Requires one or more full pairs: "6162" passes, "616" and an empty value do not. The
        // check comes first because QByteArray::fromHex skips invalid characters instead of
        // failing.
        static const QRegularExpression valid(QStringLiteral("^(?:[0-9a-fA-F]{2})+$"));
        if (!valid.match(hex).hasMatch())
            return std::nullopt;
        return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
    }
    return std::nullopt;
}

// One table for the whole process, created on first use. setLibraryPathHint fills it and
// launchLibrary takes entries out, both under the normalized id.
QHash<QString, QString> &pathHints()
{
    static QHash<QString, QString> hints;
    return hints;
}
} // namespace

std::optional<QString> DesktopChildProcessLauncher::libraryIdFromArguments(const QStringList &arguments)
{
    const std::optional<QString> id = hexArgument(arguments, kLibraryIdHexPrefix);
    // Valid hexadecimal may still hold an unusable id, so the decoded text passes the same
    // normalization as ids elsewhere.
    return id ? DesktopLifecycleContract::normalizeLibraryId(*id) : std::nullopt;
}

std::optional<QString> DesktopChildProcessLauncher::libraryPathFromArguments(const QStringList &arguments)
{
    const std::optional<QString> path = hexArgument(arguments, kLibraryPathHexPrefix);
    // Only an absolute folder: the child opens exactly what the parent resolved.
    if (!path || !QDir::isAbsolutePath(*path) || path->contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(*path);
}

void DesktopChildProcessLauncher::setLibraryPathHint(const QString &libraryId, const QString &libraryPath)
{
    // A newer hint for the same id replaces the older one; an id that does not normalize stores
    // nothing.
    if (const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId))
        pathHints().insert(*id, libraryPath);
}

// Collects the numbered switches, sorts them by number, filters them and writes them back numbered
// from 1 without gaps. For example, 1 = "start-paused", 2 = "vm-service-port=8181" and 3 = "x"
// become 1 = "vm-service-port=0" and 2 = "x", with a count of 2.
QMap<QString, QString> DesktopChildProcessLauncher::sanitizedChildEnvironment(const QMap<QString, QString> &environment)
{
    QMap<QString, QString> out = environment;
    // The numbers are kept for sorting, because the map orders its keys as text and would put 10
    // before 2.
    QList<std::pair<qint64, QString>> switches;
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        const QString &key = it.key();
        if (!key.startsWith(kSwitchPrefix))
            continue;
        const QString digits = key.mid(kSwitchPrefix.size());
        // A key with the prefix but without a purely numeric ending is not a numbered switch and
        // stays as it is.
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        // Removed from the copy while the loop walks the original, so the iterator stays valid. A
        // number too large for an int is removed here and not added again.
        out.remove(key);
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (ok)
            switches.append({number, it.value()});
    }
    out.remove(kSwitchCount);
    // Stable, so keys with equal numbers, such as endings "01" and "1", keep the map's order.
    std::stable_sort(switches.begin(), switches.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    int kept = 0;
    for (const auto &[number, value] : switches) {
        Q_UNUSED(number);
        if (value == QLatin1String("start-paused") || value.startsWith(QLatin1String("start-paused=")))
            continue;
        // The parent may still hold its fixed port; port 0 asks the system for a free one.
        const QString next = value.startsWith(QLatin1String("vm-service-port=")) ? QStringLiteral("vm-service-port=0") : value;
        out.insert(kSwitchPrefix + QString::number(++kept), next);
    }
    // Written even when no switch is left, so the count always matches the entries written above.
    out.insert(kSwitchCount, QString::number(kept));
    return out;
}

bool DesktopChildProcessLauncher::launch(const QStringList &arguments, const Starter &start)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // The whole environment is copied, so a custom starter receives a full set and not only the
    // changes.
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));
    const auto sanitized = sanitizedChildEnvironment(environment);
    const bool started = start ? start(program, arguments, sanitized) : startDetached(program, arguments, sanitized);
    if (!started)
        qCWarning(lcHandoff) << "Could not start a new window process:" << program;
    return started;
}

QCoro::Task<bool> DesktopChildProcessLauncher::launchLibrary(QString libraryId, Starter start)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    if (!id)
        co_return false;
    // Taking the hint removes it, so it serves one launch only, even if that launch fails. Without
    // a hint the path is empty and the child gets just the id.
    const QString path = pathHints().take(*id);
    co_return launch(childArguments(id, path.isEmpty() ? std::nullopt : std::optional<QString>(path)), start);
}

QCoro::Task<bool> DesktopChildProcessLauncher::launchStartupWindow(Starter start)
{
    // Without an id the command line holds only the new-window switch.
    co_return launch(childArguments(std::nullopt), start);
}
