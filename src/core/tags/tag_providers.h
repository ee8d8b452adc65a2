// The library's tag groups and the mirrored tag list that the tag editor reads.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_tags.h"

#include <QCoroTask>

// The editable fields of a tag group; absent ones stay as they are.
struct TagGroupEdit {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<QString> icon;
    std::optional<QString> coverAssetId;
    std::optional<QString> customFieldsSchema;
    std::optional<qint32> displayOrder;
    std::optional<bool> showInLibrary;
    std::optional<bool> showInDetails;
    std::optional<bool> alwaysShowInDetails;
    std::optional<bool> mandatoryImage;
    std::optional<bool> mandatoryDescription;
    std::optional<bool> mandatoryLinks;
    std::optional<QString> webKey;
};

class AppScope;

// Tag groups ("Super Tags"). Never throws: a failed call puts the list into its error state
// until the next successful load.
class TagGroupNotifier : public AsyncProvider<QList<TagGroup>> {
public:
    explicit TagGroupNotifier(AppScope &scope, QObject *parent = nullptr);

    QCoro::Task<void> loadTagGroups();
    QCoro::Task<std::optional<TagGroup>> createGroup(QString name, std::optional<QString> color,
                                                     std::optional<QString> coverAssetId);
    QCoro::Task<bool> updateGroup(QString groupId, TagGroupEdit edit);
    QCoro::Task<bool> deleteGroup(QString groupId);
    QCoro::Task<bool> addTagToGroup(QString tagId, QString groupId);
    QCoro::Task<bool> removeTagFromGroup(QString tagId, QString groupId);

private:
    void fail(const std::exception &error);
    // Runs one engine edit, then reloads the groups (and the sectioned tags when tags moved);
    // a failure becomes the error state and answers false.
    QCoro::Task<bool> runEdit(QCoro::Task<void> edit, bool touchesTags);
    AppScope &m_scope;
};

// Mirrors another tag list: loading until it has data, an error shown as loading.
class TagsNotifier : public AsyncProvider<QList<Tag>> {
public:
    TagsNotifier(AsyncProvider<QList<Tag>> *source, QObject *parent = nullptr);

protected:
    void startBuild(quint64 generation) override;

private:
    void mirror();
    AsyncProvider<QList<Tag>> *m_source;
};
