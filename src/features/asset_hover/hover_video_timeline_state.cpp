/*
 * Turns pointer events, together with the progress and duration the owner hands in, into what a
 * timeline draws and into seek requests. The methods change fields and then publish the whole
 * object through the notifier, which the constructor primes. A drag runs from dragStarted through
 * dragUpdated to dragEnded or dragCancelled. None of them writes the progress: the bar moves when
 * the owner hands in a new one.
 */
#include "hover_video_timeline_state.h"

#include "logic/hover_video_timeline.h"

#include <algorithm>

HoverVideoTimelineState::HoverVideoTimelineState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

void HoverVideoTimelineState::setWidth(double width)
{
    m_width = width;
    publish();
}

void HoverVideoTimelineState::setCompact(bool compact)
{
    m_compact = compact;
    publish();
}

void HoverVideoTimelineState::setProgress(double progress)
{
    m_progress = progress;
    publish();
}

void HoverVideoTimelineState::setDuration(double duration)
{
    m_duration = duration;
    publish();
}

double HoverVideoTimelineState::thickness() const
{
    return HoverTimeline::trackThickness(m_hovering || m_dragging, m_compact);
}

double HoverVideoTimelineState::areaHeight() const
{
    return HoverTimeline::areaHeight(m_compact);
}

double HoverVideoTimelineState::barFraction() const
{
    return std::clamp(m_progress, 0.0, 1.0);
}

double HoverVideoTimelineState::labelFraction() const
{
    // During a drag the bubble sits on the bar, so it shows the progress the owner reported rather
    // than the pointer's raw place.
    return m_dragging ? barFraction() : m_pointerProgress;
}

bool HoverVideoTimelineState::bubbleVisible() const
{
    return (m_hovering || m_dragging) && m_duration > 0;
}

double HoverVideoTimelineState::bubbleLeft() const
{
    return HoverTimeline::bubbleLeft(labelFraction(), m_width);
}

QString HoverVideoTimelineState::bubbleText() const
{
    return HoverTimeline::formatDuration(m_duration * labelFraction());
}

void HoverVideoTimelineState::pointerEntered(double x)
{
    m_hovering = true;
    pointerMoved(x);
    // pointerMoved skips its own publish when the pointer is where it was last seen, so the hover
    // change needs this one.
    publish();
}

void HoverVideoTimelineState::pointerMoved(double x)
{
    const double p = HoverTimeline::progressAt(x, m_width);
    // The comparison is with the last stored fraction, so slow small moves add up until they
    // count.
    if (HoverTimeline::pointerMoved(m_pointerProgress, p)) {
        m_pointerProgress = p;
        publish();
    }
}

void HoverVideoTimelineState::pointerExited()
{
    if (m_dragging)
        return;
    m_hovering = false;
    publish();
}

void HoverVideoTimelineState::clicked(double x)
{
    const double p = HoverTimeline::progressAt(x, m_width);
    m_pointerProgress = p;
    // Published before the signals, so a directly connected listener already sees the new pointer
    // fraction.
    publish();
    emit seek(p);
    // A click is a complete scrub of one step; m_dragging is never set for it.
    emit scrubEnded();
}

void HoverVideoTimelineState::dragStarted(double x)
{
    const double p = HoverTimeline::progressAt(x, m_width);
    m_dragging = true;
    m_pointerProgress = p;
    publish();
    emit seek(p);
}

void HoverVideoTimelineState::dragUpdated(double x)
{
    const double p = HoverTimeline::progressAt(x, m_width);
    m_pointerProgress = p;
    publish();
    emit scrub(p);
}

void HoverVideoTimelineState::dragEnded()
{
    // Sent while m_dragging is still true, so a directly connected listener sees the drag as
    // running.
    emit scrubEnded();
    m_dragging = false;
    publish();
}

void HoverVideoTimelineState::dragCancelled()
{
    // Without a running drag there is nothing to end, and no stray scrubEnded goes out.
    if (!m_dragging)
        return;
    dragEnded();
}
