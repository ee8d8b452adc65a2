// A rule's health and its recorded executions as the engine's loopback API serves them, decoded
// strictly, and the words the health panel shows them in.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class AppLocalizations;

enum class AutomationReadiness { ready, invalid, unavailable, awaitingPermission, providerMissing, unknown };
enum class AutomationExecutionState {
    queued, running, waitingRetry, succeeded, failed, denied, unavailable, retryable, cancelled, skipped, completedWithIssues, unknown
};

AutomationReadiness readinessFromRecord(const QString &text);
AutomationExecutionState executionFromRecord(const QString &text);

struct AutomationHealth {
    bool enabled = false;
    AutomationReadiness readiness = AutomationReadiness::unknown;
    qint64 checkedAt = 0;
    std::optional<qint64> nextScheduledAt;
    bool operator==(const AutomationHealth &) const = default;
    // The "data" object of the health answer; a value of another type fails (std::runtime_error).
    static AutomationHealth fromJson(const QJsonObject &data);
};

struct AutomationHistoryEntry {
    AutomationExecutionState state = AutomationExecutionState::unknown;
    QString kind;
    qint64 recordedAt = 0;
    std::optional<qint64> startedAt;
    std::optional<qint64> finishedAt;
    std::optional<QString> actionId;
    std::optional<QString> reason;
    bool dryRun = false;
    bool operator==(const AutomationHistoryEntry &) const = default;
    static AutomationHistoryEntry fromJson(const QJsonObject &entry);
};

struct AutomationHistoryPage {
    QList<AutomationHistoryEntry> entries;
    // Sent back as it came to read the next older page.
    std::optional<QJsonObject> nextCursor;
    bool operator==(const AutomationHistoryPage &) const = default;
    static AutomationHistoryPage fromJson(const QJsonObject &data);
};

// The envelope's "data", once it is known to answer that library and rule; fails with
// "stale_library" otherwise, and on a body that is not the envelope.
QJsonObject automationEnvelopeData(const QByteArray &body, const QString &libraryId, const QString &ruleId);

namespace automation {

QString readinessMessage(const AppLocalizations &texts, AutomationReadiness readiness, bool enabled);
QString executionLabel(const AppLocalizations &texts, AutomationExecutionState state);
// None without a reason; a code not known here reads as the privacy text.
std::optional<QString> reasonLabel(const AppLocalizations &texts, const std::optional<QString> &reason);
bool reasonHidden(const std::optional<QString> &reason);
// The locale's medium date and its time of day, in local time.
QString healthTime(const AppLocalizations &texts, qint64 msecsSinceEpoch);

// What the readiness card offers: "extensions", "edit", "run", "enable" or nothing.
QString readinessAction(AutomationReadiness readiness, bool enabled, bool invokesCapability, bool canEnable);

// One row of the history as the panel shows it.
struct HistoryRowTexts {
    bool preview = false;
    QString title;
    QString subtitle;
    QStringList details;
    bool operator==(const HistoryRowTexts &) const = default;
};
HistoryRowTexts historyRowTexts(const AppLocalizations &texts, const AutomationHistoryEntry &entry);

} // namespace automation
