// Ranking commands against what the user typed in the palette.
#pragma once

#include "core/commands/quonta_command.h"

#include <optional>

// The commands that match `query` (trimmed, case ignored), best first: by score, then by the
// lower-cased title, then by id. An empty or blank query returns every command in its order.
QList<QuontaCommandDescriptor> searchQuontaCommands(const QList<QuontaCommandDescriptor> &commands, const QString &query);

// The rank of one command for an already normalised query (lower score ranks higher), or none
// when it does not match: title (0, 10, 20), keywords (30, 35, 40), category (45, 50, 55),
// description (70).
std::optional<int> _score(const QuontaCommandDescriptor &command, const QString &normalizedQuery);
