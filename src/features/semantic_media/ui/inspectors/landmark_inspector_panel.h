// The landmark inspector's state: the landmark of the contextual selection with its event, shown
// read-only or in the editor (role, label, time), made or unmade its event's preferred sync
// landmark, and deleted, all through the semantic actions. After a delete the details pane shows
// the landmark's event without it. Results go to the window's queued message bar; an answer that
// comes after the inspector moved on is dropped. English only.
#pragma once

#include "event_inspector_presentation.h"
#include "temporal_inspector_state.h"

#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>


class LandmarkInspectorPanelState : public TemporalInspectorState {
    Q_OBJECT
    QML_ELEMENT
    // The contextual selection is a landmark.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool preferred READ preferred NOTIFY preferredChanged)
    Q_PROPERTY(QList<InspectorRow> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString roleText READ roleText WRITE setRoleText NOTIFY roleTextChanged)
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText NOTIFY labelTextChanged)
    Q_PROPERTY(QString timestampText READ timestampText WRITE setTimestampText NOTIFY timestampTextChanged)

public:
    explicit LandmarkInspectorPanelState(QObject *parent = nullptr);
    ~LandmarkInspectorPanelState() override;


    bool shown() const { return m_selection.has_value(); }
    QString title() const;
    bool preferred() const;
    QList<InspectorRow> rows() const;
    bool editing() const { return m_editing; }
    QString roleText() const { return m_role; }
    void setRoleText(const QString &text);
    QString labelText() const { return m_label; }
    void setLabelText(const QString &text);
    QString timestampText() const { return m_timestamp; }
    void setTimestampText(const QString &text);

    Q_INVOKABLE void edit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    // "Set preferred", or "Clear preferred" while it is the preferred one.
    Q_INVOKABLE void togglePreferred();
    // Asks "Delete Landmark?" first.
    Q_INVOKABLE void deleteLandmark();

signals:
    void shownChanged();
    void titleChanged();
    void preferredChanged();
    void rowsChanged();
    void editingChanged();
    void roleTextChanged();
    void labelTextChanged();
    void timestampTextChanged();

private:
    struct Shown {
        TemporalEventAggregate aggregate;
        TemporalLandmark landmark;
    };

    void followSelection() override;
    void load();
    bool stillShows(const QString &landmarkId) const;
    QCoro::Task<void> saveLandmark(Shown shown, QString role, qint64 timestampUs, QString label);
    QCoro::Task<void> setPreferred(Shown shown);
    QCoro::Task<void> confirmAndDelete(Shown shown);
    void publish() override { m_notifier.publish(*this); }

    std::optional<Shown> m_selection;
    bool m_editing = false;
    QString m_role, m_label, m_timestamp;
    PropertyNotifier m_notifier;
};
