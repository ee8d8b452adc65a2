/*
 * Turns a box's logical size and pixel ratio into a decode size, a preview size and a filter. The
 * free function computes this from its arguments alone; the plan object keeps the inputs, follows
 * the mode of its scope and recomputes when one of them changes, telling views when the result
 * differs.
 */
#include "widgets/thumbnails/thumbnail_rendition.h"

#include "core/settings/settings_scope.h"
#include "core/providers/app_scope.h"

#include <algorithm>
#include <cmath>

namespace {
int clampSide(double value)
{
    // Clamp would pass NaN through, and converting that to int is undefined, so non-finite values
    // are settled here: +infinity gives 768, NaN and -infinity give 1.
    if (!std::isfinite(value))
        return value > 0 ? kThumbnailMaxDecodeSide : 1;
    return int(std::clamp(value, 1.0, double(kThumbnailMaxDecodeSide)));
}
} // namespace

ThumbnailRendition thumbnailRenditionFor(ThumbnailRenderingMode mode, double width, double height, double dpr)
{
    const bool quality = mode == ThumbnailRenderingMode::quality;
    // A little oversampling keeps edges crisp where the picture is scaled down to the box.
    const double factor = quality ? 1.2 : 1.0;
    const int targetW = clampSide(std::ceil(width * dpr * factor));
    const int targetH = clampSide(std::ceil(height * dpr * factor));
    const int longest = std::max(targetW, targetH);
    // The longer side is rounded up to a bucket and the other scaled with it. In quality mode a
    // 100 x 50 box at ratio 2 targets 240 x 120; the bucket is 256, so it decodes to 256 x 128
    // with the medium preview. A 0 x 0 box targets 1 x 1 and gets 96 x 96.
    int bucket = kThumbnailMaxDecodeSide;
    for (int b : kThumbnailDecodeBuckets)
        if (b >= longest) {
            bucket = b;
            break;
        }
    const double scale = double(bucket) / longest;
    ThumbnailRendition r;
    r.decodeWidth = clampSide(std::round(targetW * scale));
    r.decodeHeight = clampSide(std::round(targetH * scale));
    r.previewSize = bucket <= 200 ? PreviewSize::small : bucket <= 500 ? PreviewSize::medium : PreviewSize::large;
    r.filterQuality = quality ? ThumbnailFilterQuality::medium : ThumbnailFilterQuality::low;
    return r;
}

ThumbnailRenditionPlan::ThumbnailRenditionPlan(QObject *parent) : QObject(parent) {}

void ThumbnailRenditionPlan::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // Without this the previous scope's notifier could go on triggering updates.
    disconnect(m_modeConnection);
    // Asking for the mode is what sets the image cache's budget for it (the settings scope keeps
    // it following the mode).
    m_mode = scope ? SettingsScope::of(*scope).thumbnailRenderingModeProvider() : nullptr;
    if (m_mode)
        m_modeConnection = connect(m_mode, &ThumbnailRenderingModeNotifier::stateChanged, this, &ThumbnailRenditionPlan::update);
    emit scopeChanged();
    update();
}

// The signal goes out before the plan is recomputed, so directly connected handlers still see the
// old rendition.
#define QUONTA_PLAN_SETTER(Name, field, signal)                                                                             \
    void ThumbnailRenditionPlan::Name(qreal value)                                                                         \
    {                                                                                                                      \
        if (field == value)                                                                                                \
            return;                                                                                                        \
        field = value;                                                                                                     \
        emit signal();                                                                                                     \
        update();                                                                                                          \
    }
QUONTA_PLAN_SETTER(setBoxWidth, m_width, boxWidthChanged)
QUONTA_PLAN_SETTER(setBoxHeight, m_height, boxHeightChanged)
QUONTA_PLAN_SETTER(setDevicePixelRatio, m_dpr, devicePixelRatioChanged)
#undef QUONTA_PLAN_SETTER

void ThumbnailRenditionPlan::update()
{
    const ThumbnailRenderingMode mode = m_mode ? m_mode->state() : ThumbnailRenderingMode::quality;
    const ThumbnailRendition next = thumbnailRenditionFor(mode, m_width, m_height, m_dpr > 0 ? m_dpr : 1);
    // Nearby sizes often share a bucket: square boxes of 100 and 105 in quality mode at ratio 1
    // both give 128, and the views are not told.
    if (next == m_rendition)
        return;
    m_rendition = next;
    emit renditionChanged();
}

AppScope *ThumbnailRenditionPlan::scope() const { return m_scope; }
