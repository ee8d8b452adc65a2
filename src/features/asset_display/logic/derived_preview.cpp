/*
 * Chooses how a derived asset is shown by checks in a fixed order: the load state, the source, the
 * saved selection and, for a region, its image. The first check that fails supplies the title and
 * message, so its place in the order decides which reason the user reads.
 */
#include "derived_preview.h"

namespace {
DerivedPreview unavailable(const char *title, const char *message)
{
    return {DerivedPreview::Mode::unavailable, QString::fromUtf8(title), QString::fromUtf8(message)};
}
} // namespace

DerivedPreview derivedPreviewFor(const DerivedPreviewInputs &in)
{
    using P = DerivedPreviewInputs::Presentation;
    using A = DerivedPreviewInputs::Availability;
    switch (in.presentation) {
    case P::failed:
        return {DerivedPreview::Mode::unavailable, QStringLiteral("Derived asset unavailable"), in.failure};
    case P::loading:
    case P::none:
        // An asset without a derived path stays in ordinary mode, even while the presentation
        // loads.
        if (!in.pathIsDerived)
            return {};
        if (in.presentation == P::loading)
            return {DerivedPreview::Mode::loading, {}, {}};
        return unavailable("Region definition missing", "This derived asset has no saved source backing.");
    case P::spatial:
    case P::temporal:
        break;
    }
    // Tested before the source's presence, so a stale source that is also absent reads "Source
    // changed".
    if (in.availability == A::staleSourceChanged)
        return unavailable("Source changed", "The derived asset metadata is still available.");
    if (in.availability == A::sourceMissing)
        return unavailable("Source asset missing", "The derived asset metadata is still available.");
    if (!in.sourcePresent)
        return unavailable("Source asset missing", "The Region or Clip cannot be previewed until its source is available.");
    if (in.presentation == P::spatial) {
        if (!in.hasSelection)
            return unavailable("Region definition missing",
                               "The derived Region asset exists, but its saved Region could not be resolved.");
        // Only a region needs a prepared image; a clip is ready once its selection exists.
        if (!in.hasRegionImage)
            return unavailable("Region preview unavailable", "The source could not be prepared for this Region.");
        return {DerivedPreview::Mode::region, {}, {}};
    }
    if (!in.hasSelection)
        return unavailable("Clip definition missing",
                           "The derived Clip asset exists, but its saved time range could not be resolved.");
    return {DerivedPreview::Mode::clip, {}, {}};
}
