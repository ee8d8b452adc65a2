/*
 * Holds the state of an icon and colour choice and feeds it to a cell model, a chip model, a
 * notifier and an optional callback. Methods that alter the choice set their fields and then call
 * changed(true), which also hands the result to the callback; browsing by query or category uses
 * changed(false) and stays silent there. The colour is kept as hue, saturation, value and alpha,
 * with separate marks for "no colour" and for a theme key. Import, display mode and deletion are
 * coroutines that wait for a dialog or a call and must check that the controller still exists
 * before they go on.
 */
#include "icon_picker_controller.h"

#include "api/icons.h"
#include "core/utils/app_exception.h"
#include "features/icons/icon_registry.h"
#include "features/icons/icon_resolver.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcIconPicker, "quonta.icon_picker")

namespace {

// Lower case and without the dot, because loadCustomIcons compares them with a lowered file
// suffix.
const QStringList &acceptedExtensions()
{
    static const QStringList extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("svg"),
                                           QStringLiteral("apng")};
    return extensions;
}

// Turns empty text into no value, so selecting an empty id or path ends as no icon rather than as
// an empty one.
std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString themeKeyLabel(const AppLocalizations &t, const QString &key)
{
    // The table holds getters, not texts, so it can be built once and still follow the language:
    // each call runs the getter on the strings passed in. A key without an entry is shown as it
    // is.
    static const QHash<QString, QString (AppLocalizations::*)() const> labels = {
        {QStringLiteral("primary"), &AppLocalizations::themeColorPrimary},
        {QStringLiteral("secondary"), &AppLocalizations::themeColorSecondary},
        {QStringLiteral("tertiary"), &AppLocalizations::themeColorTertiary},
        {QStringLiteral("error"), &AppLocalizations::themeColorError},
        {QStringLiteral("primaryContainer"), &AppLocalizations::themeColorPrimaryContainer},
        {QStringLiteral("secondaryContainer"), &AppLocalizations::themeColorSecondaryContainer},
        {QStringLiteral("surface"), &AppLocalizations::themeColorSurface},
        {QStringLiteral("inverseSurface"), &AppLocalizations::themeColorInverseSurface},
        {QStringLiteral("outline"), &AppLocalizations::themeColorOutline},
        {QStringLiteral("canvasColor"), &AppLocalizations::themeColorCanvas},
        {QStringLiteral("sidebarBackgroundColor"), &AppLocalizations::themeColorSidebar},
        {QStringLiteral("cardColor"), &AppLocalizations::themeColorCard},
        {QStringLiteral("dividerColor"), &AppLocalizations::themeColorDivider},
        {QStringLiteral("surfaceContainerHighest"), &AppLocalizations::themeColorSurfaceHighest},
    };
    const auto it = labels.constFind(key);
    return it == labels.constEnd() ? key : (t.*(*it))();
}

} // namespace

// The last function joins kind, id and path into one text per row. Icon cells fill only the id and
// custom cells only the path, and the kind in front keeps the two apart.
IconPickerCellModel::IconPickerCellModel(QObject *parent)
    : ListModel<IconPickerCell>({{"kind", [](const IconPickerCell &c) { return QVariant(c.kind); }},
                                 {"iconId", [](const IconPickerCell &c) { return QVariant(c.iconId); }},
                                 {"path", [](const IconPickerCell &c) { return QVariant(c.path); }},
                                 {"label", [](const IconPickerCell &c) { return QVariant(c.label); }},
                                 {"category", [](const IconPickerCell &c) { return QVariant(c.category); }}},
                                [](const IconPickerCell &c) { return c.kind + QLatin1Char(':') + c.iconId + c.path; }, parent)
{
}

ThemeColorChipModel::ThemeColorChipModel(QObject *parent)
    : ListModel<ThemeColorChip>({{"key", [](const ThemeColorChip &c) { return QVariant(c.key); }},
                                 {"name", [](const ThemeColorChip &c) { return QVariant(c.label); }},
                                 {"swatch", [](const ThemeColorChip &c) { return QVariant(c.color); }}},
                                [](const ThemeColorChip &c) { return c.key; }, parent)
{
}

const QList<QRgb> &IconPickerController::presetColors()
{
    static const QList<QRgb> presets = {0xFFEF4444, 0xFFF97316, 0xFFEAB308, 0xFF22C55E, 0xFF14B8A6, 0xFF3B82F6,
                                        0xFF8B5CF6, 0xFFEC4899, 0xFFFFFFFF, 0xFFD1D5DB, 0xFF6B7280, 0xFF1F2937,
                                        0xFFB45309, 0xFF065F46, 0xFF1E3A5F, 0xFF4C1D95, 0xFF831843, 0xFF000000};
    return presets;
}

// The order here is the order of the chips. A key added here also needs an entry in themeKeyLabel,
// or its chip shows the bare key.
const QStringList &IconPickerController::themeKeys()
{
    static const QStringList keys = {
        QStringLiteral("primary"),      QStringLiteral("secondary"),        QStringLiteral("tertiary"),
        QStringLiteral("error"),        QStringLiteral("primaryContainer"), QStringLiteral("secondaryContainer"),
        QStringLiteral("surface"),      QStringLiteral("inverseSurface"),   QStringLiteral("outline"),
        QStringLiteral("canvasColor"),  QStringLiteral("sidebarBackgroundColor"), QStringLiteral("cardColor"),
        QStringLiteral("dividerColor"), QStringLiteral("surfaceContainerHighest")};
    return keys;
}

QString IconPickerController::colorToHex(const QColor &color)
{
    // Alpha comes first, and the padding to eight digits keeps leading zeros: red with alpha 8
    // gives 08FF0000.
    return QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> IconPickerController::parseHex(const QString &text)
{
    QString hex = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    // Six digits mean an opaque colour, so 3B82F6 is read as FF3B82F6. With eight digits the first
    // two are the alpha, as colorToHex writes them.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    // Digits only: toUInt would also take a sign or surrounding blanks.
    for (QChar c : hex) {
        if (!std::isxdigit(c.toLatin1()))
            return std::nullopt;
    }
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(value);
}

IconPickerController::IconPickerController(Dependencies dependencies, Options options, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_colorOnly(options.colorOnly)
    , m_cells(new IconPickerCellModel(this))
    , m_themeChips(new ThemeColorChipModel(this))
{
    // Without a current colour the sliders still need a position, so they start at the default;
    // m_noColor below records that nothing is chosen.
    setHsvFrom(options.currentColor.value_or(QColor::fromRgba(kDefaultColor)));
    m_selectedIconId = options.currentIconId;
    const QString custom = QStringLiteral("custom:");
    if (options.currentIconId && options.currentIconId->startsWith(custom)) {
        // The id has the form custom:mode:path. In custom:c:icons/a.png the second colon is at 8,
        // so the path starts at 9 and the mode is the one character at 7. Later colons belong to
        // the path.
        const qsizetype second = options.currentIconId->indexOf(QLatin1Char(':'), custom.size());
        if (second >= 0) {
            m_customPath = options.currentIconId->mid(second + 1);
            m_isFullColor = options.currentIconId->mid(custom.size(), second - custom.size()) == QLatin1String("c");
        }
    }
    m_themeColorKey = options.currentThemeColorKey;
    // A fully transparent colour counts as no colour, unless a theme key is set.
    m_noColor = (!options.currentColor || options.currentColor->alpha() == 0) && !m_themeColorKey;
    // A custom icon opens the picker on its own category. The list there has only the none and
    // import cells until loadCustomIcons has run.
    if (m_customPath)
        m_category = QStringLiteral("Custom");
    rebuildCells();
    rebuildThemeChips();
    if (m_deps.localization)
        connect(m_deps.localization, &Localization::changed, this, &IconPickerController::rebuildThemeChips);
    m_notifier.prime(*this);
}

QColor IconPickerController::hsvColor() const
{
    // Hue 360 is red again; QColor takes hues below one turn only.
    const double turn = m_hue >= 360.0 ? 0.0 : m_hue / 360.0;
    return QColor::fromHsvF(float(turn), float(m_saturation), float(m_value), float(m_alpha)).toRgb();
}

// Moves the sliders and the hex text only. The callers that make a choice must set m_noColor and
// m_themeColorKey themselves and then call changed().
void IconPickerController::setHsvFrom(const QColor &color)
{
    const QColor hsv = color.toHsv();
    float h = 0, s = 0, v = 0, a = 1;
    hsv.getHsvF(&h, &s, &v, &a);
    // An achromatic colour has no hue; keep the one the sliders show.
    if (h >= 0)
        m_hue = double(h) * 360.0;
    m_saturation = s;
    m_value = v;
    m_alpha = a;
    // Taken from the colour given, not from the HSV values, so rounding in the conversion can't
    // alter the digits.
    m_hexText = colorToHex(color);
}

// A selected id wins over a custom path. After construction with a custom id both are set and the
// id comes back unchanged; once a custom icon is picked, the id is put together in the form the
// constructor reads.
std::optional<QString> IconPickerController::currentIconId() const
{
    if (m_selectedIconId)
        return m_selectedIconId;
    if (m_customPath)
        return QStringLiteral("custom:%1:%2").arg(m_isFullColor ? QStringLiteral("c") : QStringLiteral("m"), *m_customPath);
    return std::nullopt;
}

std::optional<QColor> IconPickerController::currentColor() const
{
    // The sliders keep their values while no colour is chosen, so this mark has to be asked first.
    if (m_noColor)
        return std::nullopt;
    return hsvColor();
}

IconPickerResult IconPickerController::result() const
{
    return IconPickerResult{currentIconId(), currentColor(), m_themeColorKey};
}

// All three keys are present whatever was chosen; a part without a value is an invalid QVariant,
// which QML sees as undefined.
QVariantMap IconPickerController::resultMap() const
{
    const IconPickerResult r = result();
    QVariantMap out;
    out.insert(QStringLiteral("iconId"), r.iconId ? QVariant(*r.iconId) : QVariant());
    out.insert(QStringLiteral("color"), r.color ? QVariant(*r.color) : QVariant());
    out.insert(QStringLiteral("themeColorKey"), r.themeColorKey ? QVariant(*r.themeColorKey) : QVariant());
    return out;
}

QList<IconEntry> IconPickerController::entries() const
{
    if (m_category == QLatin1String("Custom"))
        return {};
    // An empty category means all icons. The query then matches any part of the label or the id,
    // ignoring case.
    const QList<IconEntry> all = m_category.isEmpty() ? IconRegistry::_all() : IconRegistry::byCategory(m_category);
    const QString q = m_query.toLower();
    QList<IconEntry> out;
    for (const IconEntry &e : all) {
        if (q.isEmpty() || e.label.toLower().contains(q) || e.id.toLower().contains(q))
            out.append(e);
    }
    return out;
}

void IconPickerController::rebuildCells()
{
    QList<IconPickerCell> cells;
    if (m_category == QLatin1String("Custom")) {
        // The custom cells ignore the query. For the other categories a search without a match
        // leaves the model empty, with no none cell either.
        cells = {IconPickerCell{.kind = QStringLiteral("none")}, IconPickerCell{.kind = QStringLiteral("import")}};
        for (const QString &path : m_customIcons)
            cells.append(IconPickerCell{.kind = QStringLiteral("custom"), .path = path});
    } else if (const QList<IconEntry> matching = entries(); !matching.isEmpty()) {
        cells.append(IconPickerCell{.kind = QStringLiteral("none")});
        for (const IconEntry &e : matching)
            cells.append(IconPickerCell{.kind = QStringLiteral("icon"), .iconId = e.id, .label = e.label, .category = e.category});
    }
    m_cells->setItems(std::move(cells));
}

QColor IconPickerController::themeColor(const QString &key) const
{
    return ColorResolver::roleColor(key, m_deps.themeColors ? m_deps.themeColors() : ThemeColorRoles{});
}

void IconPickerController::rebuildThemeChips()
{
    // Read once for the whole loop, so that all chips come from the same set of roles. Without a
    // supplier the default roles are used.
    const ThemeColorRoles roles = m_deps.themeColors ? m_deps.themeColors() : ThemeColorRoles{};
    QList<ThemeColorChip> chips;
    for (const QString &key : themeKeys()) {
        const QString label = m_deps.localization ? themeKeyLabel(m_deps.localization->current(), key) : key;
        chips.append(ThemeColorChip{key, label, ColorResolver::roleColor(key, roles)});
    }
    m_themeChips->setItems(std::move(chips));
}

QVariantList IconPickerController::presets() const
{
    QVariantList out;
    for (QRgb rgba : presetColors())
        out.append(QColor::fromRgba(rgba));
    return out;
}

// The models and properties are brought up to date before the callback runs, so a receiver that
// reads back from the picker finds the new state.
void IconPickerController::changed(bool live)
{
    rebuildCells();
    rebuildThemeChips();
    m_notifier.publish(*this);
    if (live && m_deps.onChanged)
        m_deps.onChanged(result());
}

void IconPickerController::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    changed(false);
}

void IconPickerController::setCategory(const QString &category)
{
    m_category = category;
    // A search belongs to the category it was typed in. Choosing the current category again clears
    // it as well.
    m_query.clear();
    changed(false);
}

void IconPickerController::selectIcon(const QString &iconId)
{
    m_selectedIconId = present(iconId);
    m_customPath.reset();
    changed(true);
}

void IconPickerController::selectNoIcon()
{
    m_selectedIconId.reset();
    m_customPath.reset();
    changed(true);
}

void IconPickerController::selectCustomIcon(const QString &path, bool fullColor)
{
    // Must be cleared, since currentIconId prefers it: the old id would otherwise hide the new
    // path.
    m_selectedIconId.reset();
    m_customPath = present(path);
    m_isFullColor = fullColor;
    changed(true);
}

void IconPickerController::setHsv(double hue, double saturation, double value, double alpha)
{
    // 360 is kept as it is, so a slider at its far end stays there; hsvColor maps it to 0 when the
    // colour is made.
    m_hue = std::clamp(hue, 0.0, 360.0);
    m_saturation = std::clamp(saturation, 0.0, 1.0);
    m_value = std::clamp(value, 0.0, 1.0);
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    m_noColor = false;
    // A colour mixed by hand no longer follows the theme, so the key goes.
    m_themeColorKey.reset();
    m_hexText = colorToHex(hsvColor());
    changed(true);
}

void IconPickerController::setColor(const QColor &color)
{
    setHsvFrom(color);
    m_noColor = false;
    m_themeColorKey.reset();
    changed(true);
}

void IconPickerController::selectThemeColor(const QString &key)
{
    // The role is resolved now, so the result carries both the key and the colour it had at this
    // moment.
    setHsvFrom(themeColor(key));
    m_noColor = false;
    m_themeColorKey = key;
    changed(true);
}

// Leaves the hue, the other sliders and the hex text alone, so a later slider move starts from
// where they were.
void IconPickerController::clearColor()
{
    m_noColor = true;
    m_themeColorKey.reset();
    changed(true);
}

bool IconPickerController::submitHex(const QString &text)
{
    const std::optional<QColor> color = parseHex(text);
    if (!color)
        return false;
    setColor(*color);
    return true;
}

// Reports the current choice again without changing or rebuilding anything.
void IconPickerController::tabSwitched()
{
    if (m_deps.onChanged)
        m_deps.onChanged(result());
}

void IconPickerController::dismissImportError()
{
    if (m_importError.isEmpty())
        return;
    m_importError.clear();
    m_notifier.publish(*this);
}

void IconPickerController::importIcon()
{
    // The task is not awaited: this returns as soon as the coroutine first waits, and the outcome
    // shows up later through the state.
    importIconInteractively();
}

void IconPickerController::chooseCustomIcon(const QString &path)
{
    askDisplayMode(path);
}

void IconPickerController::deleteCustomIcon(const QString &path)
{
    deleteCustomIconConfirmed(path);
}

// Lists the image files under the icon folder as paths relative to the library, with forward
// slashes. Without a library the old list stays; a missing folder gives an empty one.
QCoro::Task<void> IconPickerController::loadCustomIcons()
{
    if (!m_deps.libraryPath)
        co_return;
    const QDir library(*m_deps.libraryPath);
    const QString folder = IconResolver::iconFolder(*m_deps.libraryPath);
    QStringList found;
    if (QFileInfo(folder).isDir()) {
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (acceptedExtensions().contains(QFileInfo(file).suffix().toLower()))
                found.append(library.relativeFilePath(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
    }
    // A stable order: the file system lists in no particular one.
    std::sort(found.begin(), found.end());
    m_customIcons = found;
    changed(false);
}

QCoro::Task<void> IconPickerController::importIconInteractively()
{
    // The controller may be destroyed while the dialog is open. The QPointer lives in the
    // coroutine's frame and turns null then, so it is tested after each wait before any member is
    // used.
    QPointer<IconPickerController> self(this);
    if (!m_deps.dialogs)
        co_return;
    QVariantMap properties;
    auto choose = m_deps.dialogs->choosePath(QStringLiteral("Quonta.IconPicker"), QStringLiteral("IconFileDialog"), properties, false);
    const std::optional<QString> chosen = co_await choose;
    if (!self || !chosen)
        co_return;
    co_await importIconFile(*chosen);
}

// The path is taken by value because the coroutine outlives the call: a reference could dangle
// after the first wait.
QCoro::Task<void> IconPickerController::importIconFile(QString path)
{
    QPointer<IconPickerController> self(this);
    QString stored;
    try {
        auto call = api::importCustomIcon(path);
        stored = co_await call;
    } catch (const std::exception &e) {
        // A failed call has also been waited for, so the controller may be gone here too.
        if (!self)
            co_return;
        const QString pattern = m_deps.localization ? m_deps.localization->current().iconPickerImportFailed()
                                                    : QStringLiteral("Failed to import icon: {error}");
        m_importError = fillMessage(pattern, {{QStringLiteral("error"), errorText(e)}});
        m_notifier.publish(*this);
        co_return;
    }
    if (!self)
        co_return;
    // Gives the stored path the same slashes as the listed ones, so that the two can be compared
    // as text.
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The list is refreshed before the question, so the new icon already has its cell when the
    // mode is asked. If the question is dismissed, the icon stays in the list unselected.
    co_await loadCustomIcons();
    if (!self)
        co_return;
    co_await askDisplayMode(stored);
}

QCoro::Task<void> IconPickerController::askDisplayMode(QString path)
{
    QPointer<IconPickerController> self(this);
    if (!m_deps.dialogs)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("path"), path);
    // The slider colour, not currentColor(), so the dialog has a colour to work with even when
    // none is chosen.
    properties.insert(QStringLiteral("maskColor"), hsvColor());
    auto ask = m_deps.dialogs->show(QStringLiteral("Quonta.IconPicker"), QStringLiteral("CustomIconModeDialog"), properties);
    const QVariant answer = co_await ask;
    // Only a bool is an answer. False is a real choice, the mode written as m, while anything else
    // leaves the selection as it was.
    if (!self || answer.typeId() != QMetaType::Bool)
        co_return;
    selectCustomIcon(path, answer.toBool());
}

QCoro::Task<void> IconPickerController::deleteCustomIconConfirmed(QString path)
{
    QPointer<IconPickerController> self(this);
    if (!m_deps.dialogs)
        co_return;
    QVariantMap properties;
    if (m_deps.localization) {
        const AppLocalizations &t = m_deps.localization->current();
        properties.insert(QStringLiteral("title"), t.iconPickerDeleteTitle());
        properties.insert(QStringLiteral("message"), t.iconPickerDeleteMessage());
        properties.insert(QStringLiteral("confirmLabel"), t.iconPickerDeleteConfirm());
        properties.insert(QStringLiteral("cancelLabel"), t.iconPickerCancel());
    }
    properties.insert(QStringLiteral("isDestructive"), true);
    auto ask = m_deps.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    const QVariant answer = co_await ask;
    if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool() || !m_deps.libraryPath)
        co_return;
    // Only a file of the icon folder is ever removed, whatever the path says ("..", a link's
    // target elsewhere): the test is on the folder that holds the entry, links not followed.
    const QString folder = QFileInfo(IconResolver::iconFolder(*m_deps.libraryPath)).canonicalFilePath();
    const QFileInfo file(QDir(*m_deps.libraryPath).filePath(path));
    // Resolves ".." and linked folders in the part before the file name, and the name is added
    // back unresolved. It is empty when the folder does not exist, which the check below turns
    // down.
    const QString parent = file.dir().canonicalPath();
    const QString entry = parent + QLatin1Char('/') + file.fileName();
    if (folder.isEmpty() || parent.isEmpty() || !IconResolver::staysInside(folder, entry)) {
        qCWarning(lcIconPicker).noquote() << "Error deleting icon: not in the icon folder:" << path;
        co_return;
    }
    // exists() follows links and is false for one whose target is missing; isSymLink() lets such a
    // link be removed as well.
    if (file.exists() || file.isSymLink()) {
        if (!QFile::remove(file.filePath()))
            qCWarning(lcIconPicker).noquote() << "Error deleting icon:" << file.filePath();
    }
    const QDir dir(parent);
    // Clears away the subfolder that held the icon once nothing is left in it, hidden and system
    // entries included. The icon folder itself and any folder named icons stay, and no level above
    // is tried.
    if (dir.dirName() != QLatin1String("icons") && parent != folder && IconResolver::staysInside(folder, parent)
        && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!QDir().rmdir(parent))
            qCWarning(lcIconPicker).noquote() << "Error deleting icon: cannot remove" << parent;
    }
    // The deleted icon was the chosen one, so the choice falls back to no icon and the callback
    // hears of it before the list is read again.
    if (m_customPath == path)
        selectNoIcon();
    co_await loadCustomIcons();
}
