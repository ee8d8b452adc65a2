// How the detail viewer shows a derived asset (a region cut from an image, a clip cut from a
// video or audio file): through its source, or a state saying why it cannot. Decided from what
// the derived-asset presentation holds; the states' texts are English only.
#pragma once

#include <QString>
#include <optional>

struct DerivedPreviewInputs {
    enum class Presentation { loading, none, failed, spatial, temporal };
    enum class Availability { available, sourceMissing, staleSourceChanged };
    Presentation presentation = Presentation::none;
    QString failure;                // the failed load's text
    bool pathIsDerived = false;     // the file path starts with "quonta://derived/"
    Availability availability = Availability::available;
    bool sourcePresent = false;     // a source asset that is not marked missing
    bool hasSelection = false;
    bool hasRegionImage = false;    // the region's cached image matches its backing
};

struct DerivedPreview {
    enum class Mode { ordinary, loading, unavailable, region, clip };
    Mode mode = Mode::ordinary;
    QString title;
    QString message;
    bool operator==(const DerivedPreview &) const = default;
};

DerivedPreview derivedPreviewFor(const DerivedPreviewInputs &in);
