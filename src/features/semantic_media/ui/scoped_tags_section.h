// The tags of one semantic record inside an asset (a region, a clip, an event, a landmark): the
// chips in the engine's order, the picker that assigns to the record instead of the asset, and
// the removal of a chip's assignment. It keeps no copy of its own beyond the last list shown, so
// the chips stay in place while the list reloads after a change.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "widgets/asset_view_state.h"
#include "engine_types_semantic_media.h"
#include "engine_types_tags.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class DialogHost;
class QQuickItem;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")
Q_MOC_INCLUDE("QQuickItem")

// One chip: an assignment and the tag it names.
struct ScopedTagChip {
    QString assignmentId;
    QString tagId;
    QString name;
    QString color; // the stored colour text, possibly a theme role
    bool starred = false;
    bool operator==(const ScopedTagChip &) const = default;
};

class ScopedTagChipRows : public ListModel<ScopedTagChip> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the scoped tags section")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ScopedTagChipRows(QObject *parent = nullptr);
};

namespace scopedtags {
// The chips of `assignments` in their order, for the tags `tags` holds (an assignment whose tag
// is gone shows nothing).
QList<ScopedTagChip> chipsFor(const QList<ScopedTagAssignment> &assignments, const QList<Tag> &tags);
// The assignment a choice of `tagId` in the picker removes: the latest of that tag, if any.
std::optional<ScopedTagAssignment> assignmentToToggle(const QList<ScopedTagAssignment> &assignments, const QString &tagId);
} // namespace scopedtags

class ScopedTagsSectionState : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    // What kind of record, and its id; no id: no record, nothing is read.
    Q_PROPERTY(ScopeKind scopeKind READ scopeKind WRITE setScopeKind NOTIFY scopeKindChanged)
    Q_PROPERTY(QString scopeId READ scopeId WRITE setScopeId NOTIFY scopeIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(ScopedTagChipRows *chips READ chips CONSTANT)

public:
    enum class ScopeKind { SpatialSelection, TemporalSelection, TemporalEvent, TemporalLandmark };
    Q_ENUM(ScopeKind)
    // Loading: nothing shown yet; Failed: the assignments could not be read; Ready: the chips.
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit ScopedTagsSectionState(QObject *parent = nullptr);
    ~ScopedTagsSectionState() override;

    ScopeKind scopeKind() const { return m_kind; }
    void setScopeKind(ScopeKind kind);
    QString scopeId() const { return m_scopeId; }
    void setScopeId(const QString &id);
    Status status() const { return m_status; }
    ScopedTagChipRows *chips() const { return m_chips; }
    std::optional<SemanticScopeRef> scopeRef() const;
    // The assignments the chips and the picker go by: the engine's last list, with what this
    // section added or removed since.
    const QList<ScopedTagAssignment> &assignments() const { return m_assignments; }

    // Removes the first assignment of the chip's tag.
    Q_INVOKABLE void removeTag(const QString &tagId);
    // The tag picker, opened to the left of `section`'s top-right corner; each choice adds the
    // tag to the record or takes back its assignment.
    Q_INVOKABLE void openPicker(QQuickItem *section);
    // A choice in the picker (what the popup calls); a tag whose write is under way ignores it.
    void choose(const Tag &tag);
    // What the picker draws as selected: assigned, or being added, and not being removed.
    bool pickedInPicker(const QString &tagId) const;
    // The colour a chip takes: the stored text against the window's theme, else `fallback`.
    Q_INVOKABLE QColor tagColor(const QString &text, const QColor &fallback) const;

signals:
    void scopeKindChanged();
    void scopeIdChanged();
    void statusChanged();
    // Every message the section shows, also without a window.
    void messageShown(const QString &message);

private:
    void follow() override;
    // The asset only names the record's owner: the record's kind and id decide what is read.
    void assetChanged() override {}
    void rebuild();
    void addTag(const QString &tagId);
    void removeAssignment(const ScopedTagAssignment &assignment);
    void showError(const QString &message);
    void closePicker();

    ScopeKind m_kind = ScopeKind::SpatialSelection;
    QString m_scopeId;
    Status m_status = Status::Loading;
    ScopedTagChipRows *m_chips;
    std::shared_ptr<AsyncProvider<QList<ScopedTagAssignment>>> m_source;
    QList<ScopedTagAssignment> m_assignments;
    QList<Tag> m_tags;
    QHash<QString, bool> m_inFlight; // tag id: true while adding, false while removing
    PropertyNotifier m_notifier;
};
