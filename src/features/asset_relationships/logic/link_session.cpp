/*
 * Adds links between an anchor and chosen assets and can take back those it made. add() reads the
 * anchor's links once, creates what is lacking and records each new link in m_created; undo()
 * walks that list backwards and removes each entry once its link is gone. Both hold m_busy across
 * their awaits, so a second operation started meanwhile is refused.
 */
#include "link_session.h"

#include "core/utils/app_exception.h"

#include <QSet>
#include <algorithm>

namespace {

// Clears the busy flag however the operation ends.
struct Busy {
    // Refers to the session's own m_busy and is written when the operation ends, so the session
    // must outlive a running add() or undo().
    bool &flag;
    explicit Busy(bool &f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};

void refuseWhileBusy(bool busy)
{
    if (busy)
        throw StateError(QStringLiteral("A relationship operation is already running"));
}

} // namespace

QCoro::Task<RelationshipLinkOutcome> RelationshipLinkSession::add(QString anchorId, QStringList targetIds, bool reverse, QString role,
                                                                  QString relationshipType)
{
    // Outside the try block, so this failure is thrown to the caller and does not land in the
    // outcome.
    refuseWhileBusy(m_busy);
    QStringList targets;
    QSet<QString> seen;
    // Repeats are dropped but the first occurrences keep their order: b, a, b becomes b, a.
    for (const QString &id : std::as_const(targetIds))
        if (!seen.contains(id)) {
            seen.insert(id);
            targets.append(id);
        }
    // Must follow the check above, which would otherwise refuse its own call, and come before the
    // first co_await, where another call can get in.
    Busy busy(m_busy);
    RelationshipLinkOutcome outcome;
    try {
        auto reading = m_store->relationships(anchorId);
        QList<AssetRelation> working = co_await reading;
        for (const QString &target : std::as_const(targets)) {
            if (target == anchorId)
                continue;
            const QString source = reverse ? target : anchorId;
            const QString end = reverse ? anchorId : target;
            // A reference is there whichever way it points; the other kinds have a direction.
            const bool there = std::any_of(working.begin(), working.end(), [&](const AssetRelation &r) {
                // A link without a role does not equal one with an empty role, as r.role is an
                // optional.
                if (r.relationshipType != relationshipType || r.role != role)
                    return false;
                // With A to B asked for, an existing "related" link from B to A counts as there,
                // but a "child" link from B to A does not.
                return (r.sourceAssetId == source && r.targetAssetId == end) ||
                       (relationshipType == QLatin1String("related") && r.sourceAssetId == end && r.targetAssetId == source);
            });
            if (there)
                continue;
            auto creating = m_store->createLink(source, end, relationshipType, role);
            const AssetRelation made = co_await creating;
            working.append(made);
            // Recorded straight after each creation, so if the third target fails, the first two
            // links can still be undone.
            m_created.append(made);
        }
    } catch (const std::exception &e) {
        // The loop stops at the first failure; links already made stay in place.
        outcome.error = std::current_exception();
        outcome.errorText = errorText(e);
    }
    co_return outcome;
}

QCoro::Task<void> RelationshipLinkSession::undo()
{
    refuseWhileBusy(m_busy);
    Busy busy(m_busy);
    // A copy, because the loop removes entries from m_created as it goes.
    const QList<AssetRelation> newestFirst(m_created.rbegin(), m_created.rend());
    for (const AssetRelation &relation : newestFirst) {
        auto reading = m_store->relationships(relation.sourceAssetId);
        const QList<AssetRelation> now = co_await reading;
        const auto it = std::find_if(now.begin(), now.end(), [&](const AssetRelation &r) { return r.id == relation.id; });
        // A link that is already gone counts as undone and is just forgotten.
        if (it != now.end()) {
            // Throwing here keeps this link and the older ones in m_created.
            if (!it->sameLinkAs(relation))
                throw StateError(QStringLiteral("The link has changed since it was added"));
            auto detaching = m_store->detach(*it);
            co_await detaching;
        }
        // Done only after the detach has succeeded, so a later undo() starts again at the link
        // that failed.
        m_created.removeIf([&](const AssetRelation &r) { return r.id == relation.id; });
    }
}
