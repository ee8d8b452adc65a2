// The writes of tags: tags on assets, starring and deleting (TagOperations), and the tag
// editor's saves (TagEditorOperations). Engine errors reach the caller; the refreshes after a
// failing call do not run.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class AppScope;

class TagOperations {
public:
    explicit TagOperations(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<void> addTagToAsset(QString assetId, QString tagId, QString group);
    QCoro::Task<void> addTagToAssets(QStringList assetIds, QString tagId);
    QCoro::Task<void> removeTagFromAsset(QString assetId, QString tagId);
    QCoro::Task<void> removeTagFromAssets(QStringList assetIds, QString tagId);
    QCoro::Task<void> removeAllTagsFromAssets(QStringList assetIds);
    QCoro::Task<void> toggleTagStarred(QString tagId, bool isStarred);
    QCoro::Task<void> deleteTag(QString tagId);

    // The group the bulk path files tags under.
    static inline const QString kBulkGroup = QStringLiteral("General");

private:
    QCoro::Task<void> refreshRelated(QString assetId);
    AppScope &m_scope;
};

struct TagBasicInfo {
    std::optional<QString> newName;
    std::optional<QString> newColor;
    std::optional<QString> newDescription;
    std::optional<QString> newCoverAssetId;
    std::optional<QString> customData;
};

class TagEditorOperations {
public:
    explicit TagEditorOperations(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<void> updateBasicInfo(QString tagId, TagBasicInfo info);
    QCoro::Task<void> addAliasOnly(QString tagId, QString alias);
    QCoro::Task<void> removeAliasFromTag(QString tagId, QString alias);
    QCoro::Task<void> addParentOnly(QString tagId, QString parentId);
    QCoro::Task<void> removeParentOnly(QString tagId, QString parentId);
    QCoro::Task<void> refreshTags();

    // The editor's writes settle in the engine before the lists read again.
    static constexpr std::chrono::milliseconds kRefreshDelay{100};

private:
    QCoro::Task<void> invalidateTagProviders();
    AppScope &m_scope;
};
