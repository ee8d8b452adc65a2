// The hover video's timeline: thicker while the pointer is on it or drags it, the time under the
// pointer in a bubble, and clicks and drags as seek requests in fractions of the duration. It
// holds no player: the owner hands progress and duration in and hears `seek`, `scrub` and
// `scrubEnded`.
#pragma once

#include "core/utils/property_notifier.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class HoverVideoTimelineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width MEMBER m_width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool compact MEMBER m_compact WRITE setCompact NOTIFY compactChanged)
    Q_PROPERTY(double progress MEMBER m_progress WRITE setProgress NOTIFY progressChanged)
    // Seconds.
    Q_PROPERTY(double duration MEMBER m_duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(double pointerProgress READ pointerProgress NOTIFY pointerProgressChanged)
    Q_PROPERTY(double thickness READ thickness NOTIFY thicknessChanged)
    Q_PROPERTY(double areaHeight READ areaHeight NOTIFY areaHeightChanged)
    // The played part, 0..1.
    Q_PROPERTY(double barFraction READ barFraction NOTIFY barFractionChanged)
    Q_PROPERTY(bool bubbleVisible READ bubbleVisible NOTIFY bubbleVisibleChanged)
    Q_PROPERTY(double bubbleLeft READ bubbleLeft NOTIFY bubbleLeftChanged)
    Q_PROPERTY(QString bubbleText READ bubbleText NOTIFY bubbleTextChanged)

public:
    explicit HoverVideoTimelineState(QObject *parent = nullptr);

    // The setters store what they are given, and limits apply when derived values are read: a
    // progress of 1.3 is kept as it is, while barFraction gives 1.
    void setWidth(double width);
    void setCompact(bool compact);
    void setProgress(double progress);
    void setDuration(double duration);
    bool hovering() const { return m_hovering; }
    bool dragging() const { return m_dragging; }
    // The fraction last seen under the pointer; it keeps its value after the pointer leaves.
    double pointerProgress() const { return m_pointerProgress; }
    double thickness() const;
    double areaHeight() const;
    double barFraction() const;
    // Needs a duration above 0 as well as a hover or a drag, since there is no time to show
    // without one.
    bool bubbleVisible() const;
    double bubbleLeft() const;
    QString bubbleText() const;

    // Here and in the methods below, x is measured from the track's left edge in the same unit as
    // width. Until a width above 0 is set, each position counts as fraction 0.
    Q_INVOKABLE void pointerEntered(double x);
    Q_INVOKABLE void pointerMoved(double x);
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void clicked(double x);
    Q_INVOKABLE void dragStarted(double x);
    Q_INVOKABLE void dragUpdated(double x);
    Q_INVOKABLE void dragEnded();
    // Ends a running drag just as dragEnded does, with scrubEnded; the place the drag reached is
    // not taken back.
    Q_INVOKABLE void dragCancelled();

signals:
    void widthChanged();
    void compactChanged();
    void progressChanged();
    void durationChanged();
    void hoveringChanged();
    void draggingChanged();
    void pointerProgressChanged();
    void thicknessChanged();
    void areaHeightChanged();
    void barFractionChanged();
    void bubbleVisibleChanged();
    void bubbleLeftChanged();
    void bubbleTextChanged();
    // Carries the fraction of a click or of a drag's first point; the later points of a drag go
    // out as scrub, and scrubEnded closes either.
    void seek(double fraction);
    void scrub(double fraction);
    void scrubEnded();

private:
    double labelFraction() const;
    // Has to follow a change to the fields, because one field feeds several properties: m_dragging
    // alone bears on dragging, thickness, bubbleVisible, bubbleLeft and bubbleText.
    void publish() { m_notifier.publish(*this); }

    double m_width = 0;
    bool m_compact = false;
    double m_progress = 0;
    double m_duration = 0;
    // Stays set when the pointer leaves in the middle of a drag, as pointerExited does nothing
    // then.
    bool m_hovering = false;
    bool m_dragging = false;
    double m_pointerProgress = 0;
    PropertyNotifier m_notifier;
};
