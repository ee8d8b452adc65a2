// What a command is: a dotted id and an immutable description that the command palette lists,
// ranks and runs. Descriptors are plain values, rebuilt whenever the list is asked for.
#pragma once

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;

struct QuontaCommandId {
    QString value; // "navigation.library.open"

    friend bool operator==(const QuontaCommandId &, const QuontaCommandId &) = default;
};

inline size_t qHash(const QuontaCommandId &id, size_t seed = 0) noexcept { return qHash(id.value, seed); }

struct QuontaCommandDescriptor {
    // What a command does; its immediate part runs while the palette is still open.
    using Action = std::function<QCoro::Task<void>()>;

    QuontaCommandId id;
    QString title;
    QString category;
    std::optional<QString> description; // searched only
    std::optional<QString> icon;        // an icon id, "material:search_rounded"
    QList<QString> keywords;
    std::optional<QString> shortcut;    // the key label shown as a pill, "Ctrl+F"
    bool enabled = true;
    std::optional<QString> disabledReason;
    Action action;

    bool canExecute() const { return enabled && bool(action); }

    // Runs the action when the command can run, else completes at once. A failing action never
    // escapes: it is logged with "[Commands]" and shown as a toast in the window of `context`
    // (the item the command was chosen in), in the window's language. True when the action ran
    // to its end: the palette closes then, and stays open after a failure.
    QCoro::Task<bool> execute(const QObject *context) const;
};

// Logs a failed command or shortcut (`what` names it) with "[Commands]" and shows `message`
// filled with the error as the toast of `context`'s window; without a window only the log.
void reportCommandFailure(const QObject *context, const QString &what, const QString &error, const QString &message);
