// The one channel through which an import asks the user about a duplicate: the question
// (`DuplicateResolver`), the answer (`DuplicateResolutionResult`) and the notifier whose state is
// the question currently offered. Queue jobs, outside imports and pack imports all publish here;
// the window's duplicate dialog answers each question once.
#pragma once

#include "engine_types.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

enum class DuplicateResolution { replaceExisting, keepBoth, useExisting, cancel };
QString toString(DuplicateResolution resolution);

// Another asset the engine thinks may be the same file, with how sure it is and why.
struct DuplicateMatchCandidate {
    QString assetId;
    int confidence = 0;
    QStringList signals_;

    // The engine's candidate; the confidence's integer part.
    static DuplicateMatchCandidate of(const DuplicateCandidate &candidate);
    bool operator==(const DuplicateMatchCandidate &) const = default;
};

struct DuplicateResolutionResult {
    DuplicateResolution resolution = DuplicateResolution::cancel;
    // The asset the answer is about: the existing one or one of the candidates.
    QString selectedAssetId;
    bool mergeTags = true;
    bool operator==(const DuplicateResolutionResult &) const = default;
};

// Completed once by whoever answers; later answers are ignored.
class DuplicateAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the question was already answered.
    bool complete(DuplicateResolutionResult result);
    bool isCompleted() const { return m_result.has_value(); }
    QCoro::Task<DuplicateResolutionResult> result();

signals:
    void completed();

private:
    std::optional<DuplicateResolutionResult> m_result;
};

struct DuplicateResolver {
    QString existingAssetId;
    QString newFilePath;
    std::optional<QString> newPreviewPath;
    QString fileHash;
    QList<DuplicateMatchCandidate> candidates;
    QStringList requestedFolderIds;
    QStringList requestedFolderNames;
    QStringList requestedTagNames;
    std::shared_ptr<DuplicateAnswer> completer = std::make_shared<DuplicateAnswer>();
};

// The question offered now, or none. Several questions can be open at once: each publication
// replaces the value and whoever shows them has taken the earlier one already.
class DuplicateResolverNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<DuplicateResolver> &state() const { return m_state; }
    void publish(DuplicateResolver resolver);
    void clear();
    // Answers every question still open with cancel (the library they were about is gone).
    void cancelOpen();

signals:
    void stateChanged();

private:
    std::optional<DuplicateResolver> m_state;
    QList<std::weak_ptr<DuplicateAnswer>> m_open;
};
