/*
 * Keeps the state behind the export options dialog and turns it into an export. Edits change plain
 * fields, and rebuild() then derives the whole form and its rows from those fields and the
 * controller, and publishes them; the guards in the edit methods read that last form. Submitting
 * passes a recipe to the controller, which first prepares a plan and then starts it as a job. Once
 * the controller reports a running job it is handed to the owner's callback and this object lets
 * go of it. Asset reads and the folder choice are coroutines that can outlive the object, so they
 * check that it still exists before touching it.
 */
#include "export_options_state.h"

#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace ExportConversion {

namespace {

// These names are the ones setResizeMode() parses back, so a change here needs the same change
// there; a mode without a case of its own reads as "none".
QString modeName(ExportResizeMode mode)
{
    switch (mode) {
    case ExportResizeMode::fit: return QStringLiteral("fit");
    case ExportResizeMode::longestEdge: return QStringLiteral("longestEdge");
    case ExportResizeMode::scale: return QStringLiteral("scale");
    case ExportResizeMode::none: break;
    }
    return QStringLiteral("none");
}

// The whole trimmed text has to be one int above zero: " 40 " gives 40, while "", "0", "-3",
// "12px" and a number too large for int give nothing.
std::optional<int> positive(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? std::optional<int>(v) : std::nullopt;
}

// A side that is unset or below 1 makes the whole size unknown, so callers can divide by either
// side without a zero check.
std::optional<QPair<int, int>> sizeOf(const Asset *asset)
{
    if (!asset || !asset->width || !asset->height || *asset->width < 1 || *asset->height < 1)
        return std::nullopt;
    return QPair<int, int>(*asset->width, *asset->height);
}

// A size brought into a box, both sides shrunk by one ratio.
QPair<int, int> fitInto(QPair<int, int> size, int width, int height)
{
    ExportResizeOptions box;
    box.fit = QPair<int, int>(width, height);
    return outputDimensions(box, size.first, size.second);
}

// A type outside the table shows the part after its last slash in capitals, so "image/gif" becomes
// "GIF". Without a slash lastIndexOf gives -1, the cut starts at 0 and the whole text is used.
QString typeName(const QString &mime)
{
    const QString m = mime.toLower();
    static const QHash<QString, QString> names{{QStringLiteral("image/jpeg"), QStringLiteral("JPEG")},
                                               {QStringLiteral("image/png"), QStringLiteral("PNG")},
                                               {QStringLiteral("image/webp"), QStringLiteral("WebP")},
                                               {QStringLiteral("application/pdf"), QStringLiteral("PDF")},
                                               {QStringLiteral("video/mp4"), QStringLiteral("MP4")},
                                               {QStringLiteral("audio/mpeg"), QStringLiteral("MP3")}};
    if (const auto it = names.find(m); it != names.end())
        return *it;
    return m.mid(m.lastIndexOf(u'/') + 1).toUpper();
}

} // namespace

// Tries fixed codes first, then the video reasons, then the plan's label keys; a message that
// matches none of them is returned unchanged, so a new code shows up raw until it gets a branch
// here.
QString itemMessageText(const AppLocalizations &texts, const QString &message)
{
    if (message == QLatin1String("encrypted_input_requires_unlock"))
        return texts.exportEncryptedRequiresUnlock();
    if (message == QLatin1String("encrypted_input_size_limit"))
        return texts.exportEncryptedSizeLimit();
    // The table holds member pointers instead of finished texts: it is built once, yet each lookup
    // calls the method on the `texts` passed in, so the wording follows the current language.
    static const QHash<QString, QString (AppLocalizations::*)() const> videoReasons{
        {QStringLiteral("videoHdrUnsupported"), &AppLocalizations::exportVideoHdrUnsupported},
        {QStringLiteral("videoRotationUnsupported"), &AppLocalizations::exportVideoRotationUnsupported},
        {QStringLiteral("videoInterlacedUnsupported"), &AppLocalizations::exportVideoInterlacedUnsupported},
        {QStringLiteral("videoExtraStreamsUnsupported"), &AppLocalizations::exportVideoExtraStreamsUnsupported},
        {QStringLiteral("videoEncoderMissing"), &AppLocalizations::exportVideoEncoderMissing}};
    if (const auto it = videoReasons.find(message); it != videoReasons.end())
        return (texts.*(*it))();
    // The plan's label keys for its own reasons; any other reason is the engine's text.
    if (message == QLatin1String("missingSource") || message == QLatin1String("animatedUnsupported")
        || message == QLatin1String("notConvertible"))
        return texts.exportConversionLabel(message);
    return message;
}

ExportResultRow ExportResultRow::of(const AppLocalizations &texts, const ExportEntry &entry)
{
    ExportResultRow row;
    row.title = entry.name.isEmpty() ? QStringLiteral("—") : entry.name;
    QStringList parts{texts.exportConversionLabel(entry.state)};
    if (entry.dimensions)
        parts << QStringLiteral("%1 × %2").arg(entry.dimensions->first).arg(entry.dimensions->second);
    if (entry.outputBytes)
        parts << QString::number(*entry.outputBytes) + QStringLiteral(" B");
    if (const auto change = sizeChangeText(entry))
        parts << *change;
    // A save state that is none of the four known ones adds an empty part, which is removed again
    // below.
    if (entry.saveState != QLatin1String("not_requested")) {
        const QString &s = entry.saveState;
        parts << (s == QLatin1String("importing")   ? texts.exportSaveImporting()
                  : s == QLatin1String("saved")     ? texts.exportSaveSaved()
                  : s == QLatin1String("duplicate") ? texts.exportSaveDuplicate()
                  : s == QLatin1String("failed")    ? texts.exportSaveFailed()
                                                    : QString());
    }
    // Qt compares null and empty strings as equal, so this drops both kinds and the joined summary
    // never shows two separators in a row.
    parts.removeAll(QString());
    row.summary = parts.join(QStringLiteral(" · "));
    row.message = entry.message ? itemMessageText(texts, *entry.message) : QString();
    row.saveError = entry.saveError.value_or(QString());
    row.outputPath = entry.outputPath.value_or(QString());
    return row;
}

// The known assets and the active id have to be in place before the size fields are seeded, since
// the seed comes from the reference asset, and the first rebuild() needs all of them.
ExportOptionsState::ExportOptionsState(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    for (const Asset &a : std::as_const(m_deps.assets))
        m_assets.insert(a.id, a);
    m_destination = m_deps.destination;
    const QStringList all = ids();
    if (!all.isEmpty())
        m_activeId = all.first();
    newController();
    seedSourceDimensions();
    rebuild();
    m_notifier.prime(*this);
    // One unknown id is enough to start loading, because loadMissingAssets() collects the rest
    // itself; hence the break. The loading flag is set and published first, so the form can't be
    // submitted meanwhile. Without a loadAsset callback the unknown ids simply stay unknown.
    for (const QString &id : all)
        if (!m_assets.contains(id) && m_deps.loadAsset) {
            m_loading = true;
            rebuild();
            loadMissingAssets();
            break;
        }
}

ExportOptionsState::~ExportOptionsState()
{
    // Nothing started is left behind: a controller the dialog still holds goes with it.
    if (m_controller) {
        // Disconnected before dispose(), so that no signal sent while it shuts down calls back
        // into an object being destroyed.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->dispose();
        m_controller->deleteLater();
    }
}

// The explicit id list wins and may name assets that were not passed along; only when it is empty
// do the passed assets supply the ids. Both may be empty, which rebuild() shows as one placeholder
// row.
QStringList ExportOptionsState::ids() const
{
    if (!m_deps.ids.isEmpty())
        return m_deps.ids;
    QStringList out;
    for (const Asset &a : m_deps.assets)
        out << a.id;
    return out;
}

// The result points into m_assets, which loadMissingAssets() adds to between its awaits, so use it
// at once and don't keep it across a suspension.
const Asset *ExportOptionsState::known(const QString &id) const
{
    const auto it = m_assets.constFind(id);
    return it == m_assets.constEnd() ? nullptr : &*it;
}

// The answer depends on the chosen format as well as the asset, so it can change with setFormat().
// An asset not loaded yet counts as not convertible.
bool ExportOptionsState::convertible(const QString &id) const
{
    const Asset *a = known(id);
    return a && isConvertibleExportAsset(*a, m_format);
}

// Picks the asset whose size drives the resize fields: the active one if it converts, else the
// first that does, else the active one anyway. The result is null when that last one is unknown or
// nothing is active.
const Asset *ExportOptionsState::referenceAsset() const
{
    if (m_activeId && convertible(*m_activeId))
        return known(*m_activeId);
    for (const QString &id : ids())
        if (convertible(id))
            return known(id);
    return m_activeId ? known(*m_activeId) : nullptr;
}

int ExportOptionsState::convertibleCount() const
{
    int n = 0;
    for (const QString &id : ids())
        n += convertible(id) ? 1 : 0;
    return n;
}

// The largest source side among the assets the rule applies to: widths of 4000 and 3000 give 4000.
// A single unknown side lifts the limit to kMaxSide, since the true largest can't be told. In
// per-asset scope only the reference asset counts.
int ExportOptionsState::resizeLimit(bool width) const
{
    QList<const Asset *> candidates;
    if (m_perAsset)
        candidates << referenceAsset();
    else
        for (const QString &id : ids())
            if (convertible(id))
                candidates << known(id);
    if (candidates.isEmpty())
        return kMaxSide;
    int largest = 0;
    for (const Asset *a : candidates) {
        const std::optional<qint32> side = a ? (width ? a->width : a->height) : std::nullopt;
        if (!side || *side < 1)
            return kMaxSide;
        largest = std::max(largest, int(*side));
    }
    return std::clamp(largest, 1, kMaxSide);
}

// An empty optional means the typed text can't be used, while an empty rule means no resizing;
// callers must keep the two apart. Fit needs both sides to be valid.
std::optional<ExportResizeOptions> ExportOptionsState::readResize() const
{
    ExportResizeOptions rule;
    switch (m_mode) {
    case ExportResizeMode::none: return rule;
    case ExportResizeMode::fit:
        if (const auto w = positive(m_width), h = positive(m_height); w && h) {
            rule.fit = QPair<int, int>(*w, *h);
            return rule;
        }
        return std::nullopt;
    case ExportResizeMode::longestEdge:
        if (const auto e = positive(m_edge)) {
            rule.longestEdge = *e;
            return rule;
        }
        return std::nullopt;
    case ExportResizeMode::scale:
        if (const auto s = positive(m_scale)) {
            rule.scalePercent = *s;
            return rule;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// An override replaces the global rule entirely, even when it is empty: choosing "none" for one
// asset in per-asset scope exempts it from a global resize.
ExportResizeOptions ExportOptionsState::ruleFor(const QString &id) const
{
    if (!converting() || !convertible(id))
        return {};
    return m_overrides.value(id, m_globalResize);
}

// Unusable text leaves the last good rule in place while the field keeps what was typed;
// validate() reports it later. An edit in the global scope also discards the per-asset overrides,
// so afterwards one rule holds for all assets.
void ExportOptionsState::storeResize()
{
    const std::optional<ExportResizeOptions> rule = readResize();
    if (!rule)
        return;
    if (m_perAsset && m_activeId) {
        m_overrides.insert(*m_activeId, *rule);
    } else {
        m_globalResize = *rule;
        m_overrides.clear();
    }
}

// Fills every size field from the reference asset, brought within kMaxSide. With no known size the
// fields keep their present text.
void ExportOptionsState::seedSourceDimensions()
{
    const auto size = sizeOf(referenceAsset());
    if (!size)
        return;
    const auto [w, h] = fitInto(*size, kMaxSide, kMaxSide);
    m_width = QString::number(w);
    m_height = QString::number(h);
    m_edge = QString::number(std::max(w, h));
    m_scale = QStringLiteral("100");
}

// Reads a stored rule back into the fields, the reverse of storeResize(). All fields are seeded
// from the source first, so those the rule doesn't use still hold sensible values if the user
// switches method.
void ExportOptionsState::loadResizeControls()
{
    const ExportResizeOptions rule = m_perAsset && m_activeId && m_overrides.contains(*m_activeId) ? m_overrides.value(*m_activeId) : m_globalResize;
    seedSourceDimensions();
    const int count = std::max(1, int(ids().size()));
    if (rule.fit) {
        m_mode = ExportResizeMode::fit;
        QPair<int, int> box = *rule.fit;
        // For a single asset the real output size is shown instead of the box: a 1000 × 1000 box
        // over a 4000 × 3000 picture reads 1000 × 750. With several assets in global scope there
        // is no single result, so the box itself stays.
        if (const auto size = sizeOf(referenceAsset()); size && (m_perAsset || count == 1))
            box = outputDimensions(rule, size->first, size->second);
        m_width = QString::number(std::clamp(box.first, 1, resizeLimit(true)));
        m_height = QString::number(std::clamp(box.second, 1, resizeLimit(false)));
    } else if (rule.longestEdge) {
        m_mode = ExportResizeMode::longestEdge;
        m_edge = QString::number(std::clamp(*rule.longestEdge, 1, std::max(resizeLimit(true), resizeLimit(false))));
    } else if (rule.scalePercent) {
        m_mode = ExportResizeMode::scale;
        m_scale = QString::number(*rule.scalePercent);
    } else {
        m_mode = ExportResizeMode::none;
    }
}

// The flag keeps loadMissingAssets() from seeding the fields again over what the user entered when
// a later batch arrives.
void ExportOptionsState::resizeEdited()
{
    m_resizeEdited = true;
    storeResize();
    rebuild();
}

// Checks the typed text, not the stored rules, because storeResize() silently skips text it can't
// read. With a known source width of 4000, a fit width of "5000" is refused. Nothing is checked
// when the original format is kept, and a failure opens the advanced section, so the call changes
// the form either way.
bool ExportOptionsState::validate()
{
    const AppLocalizations &t = m_deps.texts();
    auto within = [](const QString &text, int limit) {
        const auto v = positive(text);
        return v && *v <= limit && *v <= kMaxSide;
    };
    QString error;
    if (converting()) {
        if (m_mode == ExportResizeMode::fit && (!within(m_width, resizeLimit(true)) || !within(m_height, resizeLimit(false))))
            error = t.exportConversionLabel(QStringLiteral("invalidDimension"));
        else if (m_mode == ExportResizeMode::longestEdge && !within(m_edge, std::max(resizeLimit(true), resizeLimit(false))))
            error = t.exportConversionLabel(QStringLiteral("invalidDimension"));
        else if (m_mode == ExportResizeMode::scale && !within(m_scale, 100))
            error = t.exportConversionLabel(QStringLiteral("invalidPercent"));
        else if (m_format == ExportFormat::jpeg && m_targetEnabled && !within(m_target, kMaxTargetKilobytes))
            error = t.exportConversionLabel(QStringLiteral("invalidTarget"));
    }
    m_formError = error;
    if (!error.isEmpty())
        m_advanced = true;
    rebuild();
    return error.isEmpty();
}

// Resize rules go in only when converting, so rules left from an earlier format choice don't
// affect an export of the originals. The library option is likewise kept in its field but dropped
// for formats that aren't images.
ExportRecipe ExportOptionsState::recipe() const
{
    ExportRecipe r;
    r.format = m_format;
    if (converting()) {
        r.fit = m_globalResize.fit;
        r.longestEdge = m_globalResize.longestEdge;
        r.scalePercent = m_globalResize.scalePercent;
        r.resizeOverrides = m_overrides;
    }
    r.quality = std::clamp(m_quality, 1, 100);
    if (m_format == ExportFormat::jpeg && m_targetEnabled)
        if (const auto kb = positive(m_target))
            r.targetBytes = qint64(*kb) * 1024;
    r.background = m_white ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{0, 0, 0};
    r.saveToLibrary = isImage(m_format) && m_addToLibrary;
    return r;
}

// ---- the controller

void ExportOptionsState::newController()
{
    // Replacing the controller also drops the plan it holds. The old one is disconnected first so
    // that a late signal from it doesn't reach controllerChanged(), which would read the new one.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->dispose();
        m_controller->deleteLater();
    }
    // The factory's controller belongs to this object from here on: it is disposed when replaced
    // or on destruction, unless controllerChanged() hands it over.
    m_controller = m_deps.makeController ? m_deps.makeController() : new ExportController();
    connect(m_controller, &ExportController::changed, this, &ExportOptionsState::controllerChanged);
}

void ExportOptionsState::controllerChanged()
{
    ExportController *c = m_controller;
    if (!c)
        return;
    // The moment the plan turns into a job, ownership passes to onStarted. The flag, the
    // disconnect and the cleared pointer come before the callback, so neither further signals nor
    // the destructor touch a controller that now belongs to someone else. The callback must not
    // delete this object directly, since rebuild() still runs after it.
    if (c->isJob() && !c->hasError() && !m_handedOff) {
        m_handedOff = true;
        disconnect(c, nullptr, this, nullptr);
        m_controller = nullptr;
        if (m_deps.onStarted)
            m_deps.onStarted(c);
        else
            c->deleteLater();
        rebuild();
        return;
    }
    rebuild();
}

// ---- edits

void ExportOptionsState::setFormat(const QString &name)
{
    const auto f = formatFromName(name);
    // The editable flag comes from the last rebuild(), which is why each change of state has to
    // end in one. It is false while a plan is shown or the controller is busy.
    if (!f || *f == m_format || !m_form.editable)
        return;
    m_format = *f;
    rebuild();
}

void ExportOptionsState::setResizeEnabled(bool on)
{
    setResizeMode(on ? QStringLiteral("fit") : QStringLiteral("none"));
}

void ExportOptionsState::setResizeMode(const QString &mode)
{
    ExportResizeMode next = ExportResizeMode::none;
    if (mode == QLatin1String("fit"))
        next = ExportResizeMode::fit;
    else if (mode == QLatin1String("longestEdge"))
        next = ExportResizeMode::longestEdge;
    else if (mode == QLatin1String("scale"))
        next = ExportResizeMode::scale;
    if (next == m_mode || !m_form.editable)
        return;
    // The size the user was looking at carries over to the new method.
    if (const auto size = sizeOf(referenceAsset()))
        if (const auto rule = readResize()) {
            // m_mode still holds the old method here, so readResize() reads the old fields;
            // assigning `next` earlier would break the carry-over. A 4000 × 3000 source at 50
            // percent becomes 2000 × 1500, edge 2000, and scale 2000 / 4000 × 100 = 50, provided
            // kMaxSide is at least 2000.
            const auto out = fitInto(outputDimensions(*rule, size->first, size->second), kMaxSide, kMaxSide);
            m_width = QString::number(out.first);
            m_height = QString::number(out.second);
            m_edge = QString::number(std::max(out.first, out.second));
            m_scale = QString::number(std::clamp(int(std::lround(double(out.first) / size->first * 100)), 1, 100));
        }
    m_mode = next;
    resizeEdited();
}

// Typing one side derives the other from the reference asset's ratio: for 4000 × 3000, a width of
// 1000 gives a height of 750. A derived side never falls below 1. Text that isn't a positive
// number, or an unknown source size, changes only the field being typed in.
void ExportOptionsState::editDimension(const QString &side, const QString &text)
{
    const bool width = side == QLatin1String("width");
    (width ? m_width : m_height) = text;
    const auto v = positive(text);
    if (const auto size = sizeOf(referenceAsset()); v && size) {
        QPair<int, int> pair = width ? QPair<int, int>(*v, std::max(1, int(std::lround(double(size->second) * *v / size->first))))
                                     : QPair<int, int>(std::max(1, int(std::lround(double(size->first) * *v / size->second))), *v);
        // If either side exceeds its limit, both shrink together to keep the ratio: with that same
        // source as the only asset, a width of 5000 gives 5000 × 3750 and ends as 4000 × 3000.
        if (pair.first > resizeLimit(true) || pair.second > resizeLimit(false))
            pair = fitInto(pair, resizeLimit(true), resizeLimit(false));
        m_width = QString::number(pair.first);
        m_height = QString::number(pair.second);
    }
    resizeEdited();
}

void ExportOptionsState::editEdge(const QString &text)
{
    m_edge = text;
    resizeEdited();
}

// Typed text is stored as it is, so validate() can report it; dragResize() clamps instead, because
// a drag has no text to correct.
void ExportOptionsState::editScale(const QString &text)
{
    m_scale = text;
    resizeEdited();
}

void ExportOptionsState::editTarget(const QString &text)
{
    m_target = text;
    rebuild();
}

// Dragging switches to the scale method whatever was chosen before, and the result is stored like
// any typed edit.
void ExportOptionsState::dragResize(int percent)
{
    if (!m_form.editable)
        return;
    m_mode = ExportResizeMode::scale;
    m_scale = QString::number(std::clamp(percent, 1, 100));
    resizeEdited();
}

void ExportOptionsState::setQuality(int quality)
{
    m_quality = std::clamp(quality, 1, 100);
    rebuild();
}

void ExportOptionsState::setTargetEnabled(bool on)
{
    m_targetEnabled = on;
    rebuild();
}

void ExportOptionsState::setAddToLibrary(bool on)
{
    m_addToLibrary = on;
    rebuild();
}

void ExportOptionsState::setWhiteBackground(bool white)
{
    m_white = white;
    rebuild();
}

void ExportOptionsState::toggleAdvanced()
{
    m_advanced = !m_advanced;
    rebuild();
}

// Validation comes first because loadResizeControls() overwrites the fields, and an entry the user
// still has to correct would vanish. The new id is set before the controls load, as they look up
// its override. Moving to an asset that can't be converted falls back to the global scope.
void ExportOptionsState::selectAsset(const QString &id)
{
    if (!m_form.editable || !ids().contains(id) || !validate())
        return;
    m_activeId = id;
    if (m_perAsset && !convertible(id))
        m_perAsset = false;
    loadResizeControls();
    rebuild();
}

// Per-asset scope needs an active, convertible asset; otherwise the scope stays global. Going back
// to global shows the global rule but keeps the overrides until the next resize edit there clears
// them.
void ExportOptionsState::selectResizeScope(bool perAsset)
{
    if (!m_form.editable || !validate())
        return;
    m_perAsset = perAsset && m_activeId && convertible(*m_activeId);
    loadResizeControls();
    rebuild();
}

void ExportOptionsState::setAllowExcluded(bool allow)
{
    if (m_controller && !m_controller->busy())
        m_controller->review(allow);
}

void ExportOptionsState::chooseDestination()
{
    // The returned task is dropped on purpose: a QCoro task starts running when called and carries
    // on without its handle.
    chooseDestinationTask();
}

QCoro::Task<void> ExportOptionsState::chooseDestinationTask()
{
    if (m_choosing || !m_form.editable || !m_deps.chooseDestination)
        co_return;
    // Set before the first suspension, so a second call returns early, and published so that
    // submitting and closing are blocked while the choice is open.
    m_choosing = true;
    rebuild();
    QPointer<ExportOptionsState> self(this);
    try {
        auto choosing = m_deps.chooseDestination(m_destination.value_or(QString()));
        const std::optional<QString> chosen = co_await choosing;
        // The object may be gone by the time the choice returns, so no member is touched before
        // this check; the catch branch repeats it for the same reason. A cancelled or empty choice
        // keeps the earlier folder.
        if (!self)
            co_return;
        if (chosen && !chosen->isEmpty()) {
            m_destination = *chosen;
            m_destinationError.clear();
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_destinationError = QString::fromUtf8(e.what());
    }
    m_choosing = false;
    rebuild();
}

// Works in two steps. Without a plan it validates and prepares one; with a plan on show it starts
// that plan. If one of three assets is excluded, the first submit stops at the plan, and a second
// one starts it after setAllowExcluded(true).
void ExportOptionsState::submit()
{
    if (!m_form.canSubmit || !m_controller)
        return;
    const auto &plan = m_controller->snapshot();
    if (plan && !plan->isJob) {
        m_controller->start();
        return;
    }
    if (!validate())
        return;
    prepareAndStart(recipe());
}

QCoro::Task<void> ExportOptionsState::prepareAndStart(ExportRecipe recipe)
{
    QPointer<ExportOptionsState> self(this);
    QPointer<ExportController> controller(m_controller);
    if (!controller || !m_destination)
        co_return;
    auto preparing = controller->prepare(ids(), *m_destination, std::move(recipe));
    co_await preparing;
    // While preparing was awaited the object may have been destroyed, the dialog closed, or the
    // controller replaced or handed over; in each case starting now would be wrong. `self` is
    // tested first because the later tests read members.
    if (!self || m_closed || !controller || controller != m_controller || controller->hasError())
        co_return;
    const auto &plan = controller->snapshot();
    // A plan that leaves nothing out needs no decision and starts at once; one with exclusions
    // waits for the user.
    if (plan && !plan->isJob && plan->exclusions() == 0) {
        auto starting = controller->start();
        co_await starting;
    }
}

// Leaves the plan for the form by swapping in a fresh controller. The option fields are untouched,
// so the user returns to the same settings.
void ExportOptionsState::editOptions()
{
    if (m_controller && m_controller->busy())
        return;
    newController();
    rebuild();
}

void ExportOptionsState::close()
{
    // Only marks the dialog as closed, so a preparation that finishes later is not started. A job
    // already handed over is unaffected.
    m_closed = true;
}

bool ExportOptionsState::accepts(const QString &text, int maximum) const
{
    return boundedIntegerAccepts(text, maximum);
}

void ExportOptionsState::showThumbnail(AssetThumbnailSources *sources, const QString &id) const
{
    const Asset *a = known(id);
    if (!sources || !a || a->isMissing || !m_deps.scope)
        return;
    sources->setScope(m_deps.scope);
    sources->setAsset(*a);
}

// ---- loading

QCoro::Task<void> ExportOptionsState::loadMissingAssets()
{
    QStringList missing;
    for (const QString &id : ids())
        if (!m_assets.contains(id))
            missing << id;
    QPointer<ExportOptionsState> self(this);
    // Reads go in groups of eight, so 20 missing assets load as 8, 8 and 4. Each group's tasks are
    // all created before the first is awaited, which lets them run side by side. Results gather in
    // a local list, so no member is needed until `self` has been checked.
    for (qsizetype start = 0; start < missing.size(); start += 8) {
        const QStringList batch = missing.mid(start, 8);
        std::vector<QCoro::Task<std::optional<Asset>>> reads;
        for (const QString &id : batch)
            reads.push_back(m_deps.loadAsset(id));
        QList<Asset> found;
        for (auto &read : reads) {
            try {
                if (auto asset = co_await read)
                    found << *asset;
            } catch (const std::exception &) {
                // An asset that cannot be read stays unknown: it is reviewed before export.
            }
        }
        if (!self)
            co_return;
        for (const Asset &a : std::as_const(found))
            m_assets.insert(a.id, a);
        if (!m_resizeEdited)
            seedSourceDimensions();
        rebuild();
    }
    // Cleared only after the last group. Ids still unknown then change their note from loading to
    // needing review, and the form may be submitted again.
    m_loading = false;
    rebuild();
}

// ---- what the dialog shows

ExportAssetRow ExportOptionsState::rowOf(const QString &id) const
{
    const AppLocalizations &t = m_deps.texts();
    ExportAssetRow row;
    row.id = id;
    row.active = m_activeId && *m_activeId == id;
    const Asset *a = known(id);
    if (!a) {
        // An unknown asset gets only its id, active mark and note; the remaining fields keep their
        // defaults.
        row.note = t.exportConversionLabel(m_loading ? QStringLiteral("loadingShort") : QStringLiteral("needsReviewShort"));
        return row;
    }
    row.known = true;
    row.missing = a->isMissing;
    row.mimeType = a->mimeType;
    row.name = a->filename;
    const bool canConvert = isConvertibleExportAsset(*a, m_format);
    QString type = typeName(a->mimeType);
    if (const auto size = sizeOf(a)) {
        row.sourceWidth = size->first;
        row.sourceHeight = size->second;
        const auto out = outputDimensions(ruleFor(id), size->first, size->second, isVideo(m_format));
        row.outputWidth = out.first;
        row.outputHeight = out.second;
        type += QStringLiteral(" · %1 × %2").arg(size->first).arg(size->second);
        // The arrow appears only when converting really changes the size, as in "PNG · 4000 × 3000
        // → 2000 × 1500".
        if (converting() && canConvert && out != *size)
            type += QStringLiteral(" → %1 × %2").arg(out.first).arg(out.second);
    }
    row.typeLine = type;
    if (converting() && canConvert) {
        const QString proposed = proposedExportFilename(a->filename, m_format);
        if (proposed != a->filename)
            row.proposedLine = QStringLiteral("→ ") + proposed;
    }
    // A missing file takes precedence over an unsupported type, so the note names the more basic
    // problem.
    if (a->isMissing)
        row.note = t.exportConversionLabel(QStringLiteral("unavailableShort"));
    else if (converting() && !canConvert)
        row.note = t.exportConversionLabel(a->isAnimated ? QStringLiteral("animatedShort") : QStringLiteral("unsupportedShort"));
    row.noteIsError = converting() && !canConvert;
    row.draggable = converting() && canConvert && m_form.editable;
    return row;
}

void ExportOptionsState::rebuild()
{
    const QStringList all = ids();
    ExportController *c = m_controller;
    const std::optional<ExportSnapshot> snapshot = c ? c->snapshot() : std::nullopt;
    const bool plan = snapshot && !snapshot->isJob;
    const bool busy = c && c->busy();

    ExportFormView f;
    f.loading = m_loading;
    f.converting = converting();
    // An empty id list counts as one asset, matching the single placeholder row made below.
    f.count = all.isEmpty() ? 1 : int(all.size());
    const int convertibles = convertibleCount();
    f.unavailableCount = f.converting ? f.count - convertibles : 0;
    f.formats << formatName(ExportFormat::original);
    if (convertibles > 0 || converting()) {
        for (const QString &id : all) {
            const Asset *a = known(id);
            if (!a)
                continue;
            const QString mime = a->mimeType.toLower();
            const QList<ExportFormat> offered =
                isConvertibleImageMime(mime)   ? QList{ExportFormat::jpeg, ExportFormat::png, ExportFormat::webp}
                : isConvertibleVideoMime(mime) ? QList{ExportFormat::mp4, ExportFormat::mov, ExportFormat::mkv, ExportFormat::webm, ExportFormat::avi}
                                               : QList<ExportFormat>{};
            // Duplicates are skipped, so formats appear in the order the assets first bring them
            // in, after the original.
            for (ExportFormat format : offered)
                if (!f.formats.contains(formatName(format)))
                    f.formats << formatName(format);
        }
        // A format chosen before a reload stays on offer.
        if (!f.formats.contains(formatName(m_format)))
            f.formats << formatName(m_format);
    }
    f.format = formatName(m_format);
    f.videoFormat = isVideo(m_format);
    f.originalOnly = convertibles == 0 && !m_loading && f.formats.size() == 1;
    f.destination = m_destination.value_or(QString());
    f.destinationError = m_destinationError;
    f.choosingDestination = m_choosing;
    f.editable = !plan && !busy;
    f.showScopeMenu = f.converting && f.count > 1 && !all.isEmpty();
    f.perAsset = m_perAsset;
    f.thisAssetEnabled = m_activeId && convertible(*m_activeId);
    f.resizeMode = modeName(m_mode);
    f.widthText = m_width;
    f.heightText = m_height;
    f.edgeText = m_edge;
    f.scaleText = m_scale;
    f.targetText = m_target;
    f.widthLimit = resizeLimit(true);
    f.heightLimit = resizeLimit(false);
    f.edgeLimit = std::max(f.widthLimit, f.heightLimit);
    f.quality = m_quality;
    f.showQuality = m_format == ExportFormat::jpeg || isVideo(m_format);
    f.showAddToLibrary = isImage(m_format);
    f.addToLibrary = m_addToLibrary;
    f.jpeg = m_format == ExportFormat::jpeg;
    f.advancedExpanded = m_advanced;
    f.targetEnabled = m_targetEnabled;
    bool transparency = false;
    int knownCount = 0;
    for (const QString &id : all)
        if (const Asset *a = known(id)) {
            ++knownCount;
            const QString mime = a->mimeType.toLower();
            transparency = transparency || mime == QLatin1String("image/png") || mime == QLatin1String("image/webp");
        }
    // An asset not loaded yet counts as possibly transparent, so the hint errs on the side of
    // showing until every type is known.
    f.mayHaveTransparency = transparency || knownCount < f.count;
    f.whiteBackground = m_white;
    f.formError = m_formError;
    f.busy = busy;
    f.hasPlan = plan;
    f.planHasExclusions = plan && snapshot->exclusions() > 0;
    f.allowExcluded = c && c->allowExcluded();
    if (c && c->hasError())
        f.error = needsUpdatedExportBackend(c->error()) ? m_deps.texts().exportConversionLabel(QStringLiteral("nativeUpdateRequired")) : c->error();
    f.statusVisible = snapshot.has_value() || busy || (c && c->hasError());
    // Any one of these holds back submitting; the handed-off flag keeps a started export from
    // being submitted again. A plan must also be startable, with its exclusions, if it has some,
    // accepted.
    const bool blocked = m_loading || (f.converting && convertibles == 0) || m_choosing || busy || !m_destination || m_handedOff;
    f.canSubmit = !blocked && (!plan || (snapshot->canStart() && (snapshot->exclusions() == 0 || f.allowExcluded)));
    // Closing is allowed during preparation, since close() stops it from starting, but not during
    // other controller work or while a folder is being chosen.
    f.closable = !(busy && !(c && c->preparing())) && !m_choosing;

    QList<ExportResultRow> rows;
    if (f.planHasExclusions)
        for (const ExportEntry &e : snapshot->items)
            rows << ExportResultRow::of(m_deps.texts(), e);

    // Rows are made after the form: a row's handle follows whether the form is editable.
    m_form = f;
    QList<ExportAssetRow> assetRows;
    if (all.isEmpty()) {
        assetRows << rowOf(QStringLiteral("unknown-0"));
    } else {
        for (const QString &id : all)
            assetRows << rowOf(id);
    }
    // The list has at least the placeholder row here, so first() is valid. An active id that
    // matches no row leaves the first row focused.
    const QString focusedId = m_activeId.value_or(assetRows.first().id);
    ExportAssetRow focused = assetRows.first();
    for (const ExportAssetRow &r : std::as_const(assetRows))
        if (r.id == focusedId)
            focused = r;

    m_assetRows = std::move(assetRows);
    m_focused = focused;
    m_planRows = std::move(rows);
    // Published last, once the form, the rows and the focused row are all replaced, so listeners
    // don't see a mix of old and new.
    m_notifier.publish(*this);
}

} // namespace ExportConversion
