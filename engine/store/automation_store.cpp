#include "store/automation_store.h"

#include "core/failure.h"
#include "engine_codec_automations.h"

namespace qe {

std::vector<AutomationRule> automationRules(Library &lib)
{
    std::vector<AutomationRule> rules;
    auto q = lib.db().prepare("SELECT id, rule FROM automation_rules ORDER BY position, id");
    while (q.step()) {
        const std::vector<uint8_t> bytes = q.blob(1);
        try {
            Reader reader(bytes.data(), bytes.size());
            rules.push_back(Coder<AutomationRule>::read(reader));
        } catch (const std::exception &) {
            throw Failure("An automation rule cannot be read: " + q.text(0));
        }
    }
    return rules;
}

void storeAutomationRule(Library &lib, const AutomationRule &rule)
{
    Writer writer;
    Coder<AutomationRule>::write(writer, rule);
    const std::vector<uint8_t> &bytes = writer.bytes();
    lib.db().transaction([&] {
        auto existing = lib.db().prepare("SELECT position FROM automation_rules WHERE id = ?");
        existing.bind(1, rule.id);
        int64_t position = 0;
        if (existing.step()) {
            position = existing.int64(0);
        } else {
            auto last = lib.db().prepare("SELECT coalesce(max(position), -1) + 1 FROM automation_rules");
            last.step();
            position = last.int64(0);
        }
        existing.reset();
        lib.db()
            .prepare("INSERT OR REPLACE INTO automation_rules (id, position, rule) VALUES (?, ?, ?)")
            .bind(1, rule.id)
            .bind(2, position)
            .bindBlob(3, bytes.data(), bytes.size())
            .run();
    });
}

} // namespace qe
