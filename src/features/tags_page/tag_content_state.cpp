/*
 * Turns the tag list chosen on the tags page into positioned tiles and handles the gestures that
 * select them. Control runs downwards: follow connects to the scope, followList picks the
 * provider, rebuild filters and orders its tags into m_shown, and relayout places them in m_layout
 * and the line model. A change enters at the step it affects, so a resize starts at relayout and a
 * search at rebuild. While the status is "data", m_shown, m_shownIds and m_layout.tiles share one
 * index. The selection itself lives in the scope's TagSelectionNotifier, and its changes come back
 * through selectionMoved.
 */
#include "tag_content_state.h"

#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/color_resolver.h"
#include "core/utils/qml_facade.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStyleHints>
#include <QQmlEngine>
#include <cmath>

namespace {

constexpr qreal kTilePadding = 10;
constexpr qreal kStarWidth = 18;   // the glyph and its gap
constexpr qreal kCountGap = 6;
constexpr qreal kScrollBarStrip = 25;
constexpr qreal kDragThreshold = 5;

// Null without a scope, so callers test the result before using it. It is looked up on each use
// and not stored, because the scope can change between calls.
TagSelectionNotifier *selectionOf(AppScope *scope)
{
    return scope ? NavigationScope::of(*scope).tagSelectionProvider() : nullptr;
}

} // namespace

// A line's identity is its row number, so after a new search or resize row 3 is still row 3 and
// only its content differs. relayout relies on this when it updates the lines in place.
TagGridLines::TagGridLines(QObject *parent)
    : ListModel<taggrid::GridLine>({{"header", [](const taggrid::GridLine &l) { return QVariant(l.header); }},
                                    {"sectionKey", [](const taggrid::GridLine &l) { return QVariant(l.key); }},
                                    {"sectionCount", [](const taggrid::GridLine &l) { return QVariant(l.sectionCount); }},
                                    {"first", [](const taggrid::GridLine &l) { return QVariant(l.first); }},
                                    {"tileCount", [](const taggrid::GridLine &l) { return QVariant(l.count); }},
                                    {"lineHeight", [](const taggrid::GridLine &l) { return QVariant(l.height); }}},
                                   [](const taggrid::GridLine &l) { return QString::number(l.row); },
                                   parent)
{
}

TagContentState::TagContentState(QObject *parent) : TagsPageViewState(parent), m_lines(new TagGridLines(this))
{
    m_scrollTimer.setInterval(16);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TagContentState::autoScrollTick);
    m_nameFont.setPixelSize(13);
    m_nameFont.setWeight(QFont::DemiBold);
    m_countFont.setPixelSize(11);
    // Font metrics describe the font as it was when they were made. They have to be built after
    // the sizes are set, and again whenever a family changes.
    m_nameMetrics = QFontMetricsF(m_nameFont);
    m_countMetrics = QFontMetricsF(m_countFont);
    m_notifier.prime(*this);
}

TagContentState::~TagContentState() = default;

// The cached widths belong to the old font family, so all three caches are emptied before rebuild
// measures the tiles again. rebuild also fetches the status message in the new language.
void TagContentState::languageOrThemeChanged()
{
    if (theme()) {
        m_nameFont.setFamily(theme()->current().fontFamily());
        m_countFont.setFamily(theme()->current().fontFamily());
    }
    m_nameMetrics = QFontMetricsF(m_nameFont);
    m_countMetrics = QFontMetricsF(m_countFont);
    m_nameWidths.clear();
    m_countWidths.clear();
    m_charWidths.clear();
    rebuild();
}

// Connects the state to the current scope from scratch. The old connections are cut first,
// otherwise notifiers of an earlier scope would go on triggering rebuilds here.
void TagContentState::follow()
{
    languageOrThemeChanged();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_loaded.reset();
    // With no scope, followList drops the provider and rebuild ends in "loading", since m_loaded
    // has just been emptied.
    if (!m_scope) {
        followList();
        return;
    }
    NavigationScope &nav = NavigationScope::of(*m_scope);
    m_connections << connect(nav.tagViewStateProvider(), &TagViewStateNotifier::stateChanged, this, [this] {
        followList();
        // The new entry's grid starts without a selection once it has been drawn.
        QTimer::singleShot(0, this, [this] {
            // The scope is read again when the timer fires, as it may have changed by then.
            // Passing `this` as the timer's context drops the call if the state is destroyed
            // first.
            if (auto *selection = selectionOf(m_scope))
                selection->clear();
        });
    });
    m_connections << connect(nav.searchQueryProvider(), &SearchQuery::stateChanged, this, &TagContentState::rebuild);
    m_connections << connect(nav.tagSelectionProvider(), &TagSelectionNotifier::stateChanged, this, &TagContentState::selectionMoved);
    TagSettingsNotifier *settings = SettingsScope::of(*m_scope).tagSettingsProvider();
    m_connections << connect(settings, &TagSettingsNotifier::stateChanged, this, &TagContentState::rebuild);
    // After a library switch the providers are asked for again and the tags of the earlier library
    // are forgotten, so the page shows "loading" unless the new list already has data.
    m_connections << connect(m_scope, &AppScope::librarySwitched, this, [this] {
        m_loaded.reset();
        followList();
    });
    followList();
    QTimer::singleShot(0, this, [this] {
        if (auto *selection = selectionOf(m_scope))
            selection->clear();
    });
}

// Moves the grid to the list of the chosen entry. The connection to the former list is cut first,
// so a late change there no longer causes a rebuild.
void TagContentState::followList()
{
    if (m_listConnection)
        disconnect(m_listConnection);
    m_groupList.reset();
    m_list = nullptr;
    if (m_scope) {
        TagsScope &tags = TagsScope::of(*m_scope);
        const TagViewSelection &chosen = NavigationScope::of(*m_scope).tagViewStateProvider()->state();
        AsyncProvider<QList<Tag>> *list = nullptr;
        switch (chosen.kind()) {
        case TagViewSelection::Kind::Uncategorized:
            list = tags.uncategorizedTagsProvider();
            break;
        case TagViewSelection::Kind::Starred:
            list = tags.starredTagsProvider();
            break;
        case TagViewSelection::Kind::Group:
            // The group's provider is held through m_groupList for as long as it is followed,
            // because m_list is a QPointer and keeps nothing alive. A selection of kind Group must
            // carry an id, as it is dereferenced unchecked.
            m_groupList = tags.tagsInGroupProvider().get(*chosen.groupId());
            list = m_groupList.get();
            break;
        default:
            list = tags.allTagsProvider();
            break;
        }
        m_list = list;
        // Tags of the former entry must not stand in for the new one: with them still here, a
        // failed load would show the old tags instead of the error.
        m_loaded.reset();
        // Connected before read, so a change that read sets off is heard. Data that is already
        // there is picked up by the rebuild at the end.
        m_listConnection = connect(list, &AsyncProviderBase::stateChanged, this, &TagContentState::rebuild);
        list->read();
    }
    rebuild();
}

// Works out status, message and shown tags from the provider, the search and the settings. A value
// replaces m_loaded; without one the last loaded list stays in use, so a refresh that fails after
// 50 tags were loaded still shows those 50. The error appears only when nothing has been loaded.
void TagContentState::rebuild()
{
    const AppLocalizations &texts = Localization::textsFor(this);
    QString status;
    QString message;
    // The cast holds because followList stores only providers of QList<Tag> in m_list. The
    // QPointer reads null once the provider is destroyed.
    auto *list = static_cast<AsyncProvider<QList<Tag>> *>(m_list.data());
    if (list) {
        const auto &state = list->peek();
        if (state.hasValue())
            m_loaded = state.value();
        else if (state.hasError() && !m_loaded) {
            status = QStringLiteral("error");
            message = fillMessage(texts.tagsPageError(), {{QStringLiteral("error"), state.errorMessage()}});
        }
    }
    const TagSettingsState settings = m_scope ? SettingsScope::of(*m_scope).tagSettingsProvider()->state() : TagSettingsState{};
    m_solid = settings.visualMode == TagVisualMode::solid;
    m_chips = settings.displayStyle == TagDisplayStyle::chips;
    const QString query = m_scope ? NavigationScope::of(*m_scope).searchQueryProvider()->state() : QString();
    if (status.isEmpty()) {
        if (!m_loaded) {
            status = QStringLiteral("loading");
        } else {
            QList<Tag> shown = taggrid::filterBySearch(*m_loaded, query);
            // Chips keep the order of the provider's list. The sectioned style needs the
            // alphabetical order, because relayout takes neighbouring tags with the same key as
            // one section.
            if (!m_chips)
                shown = taggrid::orderAlphabetically(shown);
            // m_shownIds and m_indexOf are derived from m_shown and are only valid if they are
            // refilled together with it.
            m_shown = shown;
            m_shownIds.clear();
            m_shownIds.reserve(m_shown.size());
            m_indexOf.clear();
            m_indexOf.reserve(m_shown.size());
            for (int i = 0; i < m_shown.size(); ++i) {
                m_shownIds.append(m_shown.at(i).id);
                m_indexOf.insert(m_shown.at(i).id, i);
            }
            if (m_shown.isEmpty()) {
                status = QStringLiteral("empty");
                // A query of nothing but spaces counts as no search here, so the message says
                // there are no tags instead of quoting blanks.
                message = query.trimmed().isEmpty() ? texts.tagsPageNoTags()
                                                    : fillMessage(texts.tagsPageNoMatch(), {{QStringLiteral("query"), query}});
            } else {
                status = QStringLiteral("data");
            }
            // A selected tag the grid no longer shows leaves the selection after this frame.
            if (TagSelectionNotifier *selection = selectionOf(m_scope)) {
                const auto &ids = selection->state().selectedIds();
                // The selection is changed later, not in the middle of this rebuild. The shown ids
                // are read again at that time, since another rebuild may have run in between.
                if (std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return !m_indexOf.contains(id); }))
                    QTimer::singleShot(0, this, [this] {
                        if (TagSelectionNotifier *s = selectionOf(m_scope)) {
                            const QStringList shown = shownIds();
                            s->retain(QSet<QString>(shown.cbegin(), shown.cend()));
                        }
                    });
            }
        }
    }
    // Has to be stored before relayout, which reads m_status to decide whether there is a layout
    // at all.
    m_status = status;
    m_message = message;
    relayout();
    m_notifier.publish(*this);
}

// Adds up the parts of a pill. A starred tag with a name 40.2 wide and a count 12.5 wide gives 2 *
// 10 + 40.2 + 18 + 6 + 12.5 = 96.7, rounded up to 97 so the content is never wider than its tile.
// A count of zero takes no room, not even the gap.
qreal TagContentState::tileWidth(const Tag &tag) const
{
    // Names and counts are measured once each: many tags share a count, none its name and star.
    auto name = m_nameWidths.constFind(tag.name);
    if (name == m_nameWidths.cend())
        name = m_nameWidths.insert(tag.name, nameWidth(tag.name));
    qreal w = 2 * kTilePadding + *name;
    if (tag.isStarred)
        w += kStarWidth;
    if (tag.assetCount > 0) {
        auto count = m_countWidths.constFind(tag.assetCount);
        if (count == m_countWidths.cend())
            count = m_countWidths.insert(tag.assetCount, m_countMetrics.horizontalAdvance(QString::number(tag.assetCount)));
        w += kCountGap + *count;
    }
    return std::ceil(w);
}

qreal TagContentState::nameWidth(const QString &name) const
{
    // A name of Latin letters, digits and signs is the sum of its characters' advances, each
    // measured once: shaping thousands of names would hold up the page's first frame. Anything
    // that combines or joins (accents as marks, other scripts) is shaped whole.
    qreal sum = 0;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // "Café" with é as the single character U+00E9 is summed; written as e followed by the
        // mark U+0301 it goes to the font whole, as does a Japanese name at its first character.
        // Control characters below 0x20 are left to the font too.
        if (u < 0x20 || u >= 0x0300)
            return m_nameMetrics.horizontalAdvance(name);
        auto advance = m_charWidths.constFind(u);
        if (advance == m_charWidths.cend())
            advance = m_charWidths.insert(u, m_nameMetrics.horizontalAdvance(c));
        sum += *advance;
    }
    return sum;
}

void TagContentState::relayout()
{
    // The shown tags are already in the sectioned order: their runs of one key are the sections.
    const QList<taggrid::SectionSpan> sections = m_chips ? taggrid::chunkSpans(m_shown.size()) : taggrid::sectionSpans(m_shown);
    // The callback's index is a position in m_shown, which ties each tile to its tag. tileAt and
    // the rubber band depend on that pairing.
    m_layout = taggrid::layoutSpans(sections, m_width, [this](int i) { return tileWidth(m_shown.at(i)); });
    // m_shown can still hold earlier tags while the status is "loading" or "error". The empty
    // layout makes tileAt turn their indices down.
    if (m_status != QLatin1String("data"))
        m_layout = {};
    ++m_layoutRevision;
    // Lines keep their place in the list, so a new layout (a keystroke of the search, a resize)
    // changes the lines in view in place and their tiles take the new tags instead of being made
    // again.
    m_lines->updateInPlace(m_layout.lines);
    m_notifier.publish(*this);
}

// Width affects only where the tiles go, so filtering and ordering are not repeated.
void TagContentState::setViewWidth(double width)
{
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    relayout();
}

// Answers in the grid's order, not the order of selecting. Selected tags that the search hides are
// left out, so copying and deleting act on what the user can see.
QList<Tag> TagContentState::selectedShownTags() const
{
    QList<Tag> tags;
    const TagSelectionNotifier *selection = selectionOf(m_scope);
    if (!selection)
        return tags;
    for (const Tag &t : shownTags())
        if (selection->state().contains(t.id))
            tags.append(t);
    return tags;
}

int TagContentState::selectedCount() const
{
    return int(selectedShownTags().size());
}

// During a band drag the answer is the one taken at the press, so the bar does not come and go as
// the band passes over tiles.
bool TagContentState::selectionBarShown() const
{
    return m_dragging ? m_keepBar : selectedCount() > 0;
}

QString TagContentState::selectionText() const
{
    return Localization::textsFor(this).tagsPageSelectedCount(selectedCount());
}

void TagContentState::selectionMoved()
{
    // QML does not track what an invokable such as isSelected reads. A binding that also reads
    // this number is evaluated again when the selection changes.
    ++m_selectionRevision;
    m_notifier.publish(*this);
}

bool TagContentState::isSelected(const QString &tagId) const
{
    const TagSelectionNotifier *selection = selectionOf(m_scope);
    return selection && selection->state().contains(tagId);
}

QVariantMap TagContentState::tileAt(int index) const
{
    if (index < 0 || index >= m_shown.size() || index >= m_layout.tiles.size())
        return {};
    const Tag &t = m_shown.at(index);
    const QRectF &r = m_layout.tiles.at(index);
    return {{QStringLiteral("tagId"), t.id},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("colorText"), t.color.value_or(QString())},
            {QStringLiteral("assetCount"), int(t.assetCount)},
            {QStringLiteral("starred"), t.isStarred},
            {QStringLiteral("x"), r.x()},
            {QStringLiteral("width"), r.width()}};
}

QVariantMap TagContentState::pillColors(const QString &colorText, bool hovered, bool selected, bool dragFeedback) const
{
    const ThemeColorRoles roles = themeColorRoles(theme());
    taggrid::PillInputs in;
    // tileAt reports a tag without a colour as empty text, which is turned back into "no colour"
    // here.
    in.color = ColorResolver::resolve(colorText.isEmpty() ? std::nullopt : std::optional<QString>(colorText), roles);
    in.solid = m_solid || dragFeedback;
    in.darkTheme = theme() && theme()->isDark();
    in.hovered = hovered;
    in.selected = selected;
    in.dragFeedback = dragFeedback;
    in.primary = roles.primary;
    const taggrid::PillColors c = taggrid::pillColors(in);
    return {{QStringLiteral("text"), c.text},     {QStringLiteral("fill"), c.fill},
            {QStringLiteral("border"), c.border}, {QStringLiteral("star"), c.star},
            {QStringLiteral("shadow"), c.shadow}, {QStringLiteral("shadowBlur"), c.shadowBlur},
            {QStringLiteral("weight"), c.nameWeight}};
}

void TagContentState::clickTag(const QString &tagId, int modifiers)
{
    if (TagSelectionNotifier *selection = selectionOf(m_scope)) {
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // Shift spans between two tags, so the ids are passed in the order the grid shows them.
        // The Meta key counts as Ctrl.
        selection->select(tagId, shownIds(), mods & (Qt::ControlModifier | Qt::MetaModifier), mods & Qt::ShiftModifier);
    }
}

void TagContentState::openTag(const QString &tagId)
{
    if (m_scope)
        NavigationScope::of(*m_scope).filterProvider()->filterByTag(tagId);
}

// Dragging a tile that is already selected leaves the selection alone, so the whole selection
// travels with it.
void TagContentState::beginTileDrag(const QString &tagId)
{
    if (!isSelected(tagId))
        clickTag(tagId, 0);
}

QString TagContentState::dragPayload(const QString &tagId) const
{
    return QString::fromUtf8(taggrid::tagDragPayload(taggrid::dragIds(tagId, m_shownIds, [this](const QString &id) { return isSelected(id); })));
}

// Takes its ids from the same dragIds call as dragPayload, so the number shown agrees with the
// tags carried.
int TagContentState::dragCount(const QString &tagId) const
{
    return int(taggrid::dragIds(tagId, m_shownIds, [this](const QString &id) { return isSelected(id); }).size());
}

TagActionContext TagContentState::actionContext()
{
    return TagActionContext{.scope = m_scope, .dialogs = m_dialogs, .toasts = m_toasts, .caller = this, .calls = m_calls};
}

// The selection is settled before it is read. A right-click on one of three selected tiles opens
// the menu for all three; on an unselected tile that tile is selected first, and with fewer than
// two tags the single tag's menu is requested.
void TagContentState::tileMenu(const QString &tagId, QPointF position)
{
    if (!isSelected(tagId))
        clickTag(tagId, 0);
    const QList<Tag> selected = selectedShownTags();
    if (selected.size() < 2) {
        emit tagMenuRequested(tagId, position);
        return;
    }
    TagSelectionActions::showContextMenu(actionContext(), position, selected);
}

void TagContentState::backgroundClick()
{
    // The click that follows a band drag would clear what the band has just selected, so it is
    // used up once.
    if (m_swallowTap) {
        m_swallowTap = false;
        return;
    }
    clearSelection();
}

void TagContentState::backgroundMenu(QPointF position)
{
    const QList<Tag> selected = selectedShownTags();
    if (!selected.isEmpty())
        TagSelectionActions::showContextMenu(actionContext(), position, selected);
    else
        emit pageMenuRequested(position);
}

void TagContentState::copySelection()
{
    TagSelectionActions::copy(actionContext(), selectedShownTags());
}

void TagContentState::deleteSelection()
{
    TagSelectionActions::deleteTags(actionContext(), selectedShownTags());
}

void TagContentState::clearSelection()
{
    if (TagSelectionNotifier *selection = selectionOf(m_scope))
        selection->clear();
}

// Answers false for keys it leaves to others. Held keys are refused, so keeping Delete down asks
// once. Copy and delete need a selected tag in view, while Escape looks at the whole selection,
// hidden tags included.
bool TagContentState::handleKey(int key, int modifiers, bool autoRepeat)
{
    TagSelectionNotifier *selection = selectionOf(m_scope);
    if (autoRepeat || !selection)
        return false;
    const bool command = Qt::KeyboardModifiers(modifiers) & (Qt::ControlModifier | Qt::MetaModifier);
    if (key == Qt::Key_A && command) {
        selection->selectAll(shownIds());
        return true;
    }
    const bool anyShown = selectedCount() > 0;
    if (key == Qt::Key_C && command && anyShown) {
        copySelection();
        return true;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && anyShown) {
        deleteSelection();
        return true;
    }
    if (key == Qt::Key_Escape && !selection->state().isEmpty()) {
        selection->clear();
        return true;
    }
    return false;
}

int TagContentState::tileAt(QPointF contentPoint) const
{
    // The lines are in order of y: find the line, then the tile on it.
    const auto &lines = m_layout.lines;
    // upper_bound finds the first line that starts below the point, so the line before it is the
    // candidate. With lines at y 0, 40 and 80, a point at 95 gives the end, and one step back is
    // the line at 80. A point above the first line has no candidate.
    auto it = std::upper_bound(lines.cbegin(), lines.cend(), contentPoint.y(), [](qreal y, const taggrid::GridLine &l) { return y < l.y; });
    if (it == lines.cbegin())
        return -1;
    --it;
    if (it->header)
        return -1;
    for (int i = it->first; i < it->first + it->count; ++i)
        if (m_layout.tiles.at(i).contains(contentPoint))
            return i;
    return -1;
}

bool TagContentState::pressBand(QPointF point, int modifiers)
{
    // Reset before any refusal below, so a flag left by an earlier drag cannot use up an unrelated
    // click.
    m_swallowTap = false;
    if (m_tracking || m_width <= 0)
        return false;
    // Leaves the scroll bar to itself: in a view 800 wide, presses from x 775 on start no band.
    if (point.x() >= m_width - kScrollBarStrip)
        return false;
    if (tileAt(QPointF(point.x(), point.y() + m_offset)) >= 0)
        return false;
    m_tracking = true;
    m_start = point;
    m_current = point;
    // Keeps the band's starting corner fixed to the content when the list scrolls later; see band.
    m_startOffset = m_offset;
    const bool command = Qt::KeyboardModifiers(modifiers) & (Qt::ControlModifier | Qt::MetaModifier);
    const TagSelectionNotifier *selection = selectionOf(m_scope);
    // With Ctrl or Meta the band adds to the selection as it was at the press; otherwise it starts
    // from nothing.
    m_base = command && selection ? selection->state().selectedIds() : QStringList();
    m_keepBar = selectedCount() > 0;
    return true;
}

void TagContentState::moveBand(QPointF point)
{
    if (!m_tracking)
        return;
    m_current = point;
    if (!m_dragging) {
        // A small movement is still a click. Moving by (3, 3) is about 4.2 and does nothing yet;
        // (3, 4) is exactly 5 and starts the drag.
        if (QLineF(m_start, m_current).length() < kDragThreshold)
            return;
        m_dragging = true;
        m_swallowTap = true;
    }
    updateBand();
    // The timer runs for the whole drag, because scrolling must go on while the pointer rests near
    // an edge and sends no moves.
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

// m_swallowTap stays set here on purpose: backgroundClick takes it when the click of the same
// gesture arrives.
void TagContentState::endBand()
{
    m_scrollTimer.stop();
    const bool was = m_dragging;
    m_tracking = false;
    m_dragging = false;
    m_notifier.publish(*this);
    if (was)
        m_notifier.publish(*this);
}

// Each corner gets the scroll offset of its own moment. A press at y 100 with offset 0 and a
// pointer at y 300 after scrolling to 200 span the content from 100 to 500.
QRectF TagContentState::band() const
{
    return taggrid::bandRect(QPointF(m_start.x(), m_start.y() + m_startOffset), QPointF(m_current.x(), m_current.y() + m_offset));
}

// Works from m_base each time, not from the result of the previous move, so tiles the band no
// longer covers can drop out again.
void TagContentState::updateBand()
{
    if (TagSelectionNotifier *selection = selectionOf(m_scope))
        selection->selectAll(taggrid::bandSelection(m_base, shownIds(), m_layout.tiles, band()));
    m_notifier.publish(*this);
}

void TagContentState::setViewHeight(double height)
{
    if (height == m_viewHeight)
        return;
    m_viewHeight = height;
    m_notifier.publish(*this);
}

void TagContentState::setScrollOffset(double offset)
{
    // qFuzzyCompare is relative and of no use when one side is 0, a normal offset at the top of
    // the list; adding 1 to both avoids that. Returning here also ends the round trip when the
    // view writes back an offset that autoScrollTick has set.
    if (qFuzzyCompare(offset + 1, m_offset + 1))
        return;
    m_offset = offset;
    m_notifier.publish(*this);
    // Scrolling moves the content under a pointer that stands still, so the band covers other
    // tiles and the selection has to follow.
    if (m_dragging)
        updateBand();
}

void TagContentState::autoScrollTick()
{
    if (!m_dragging || m_viewHeight <= 0)
        return;
    const qreal step = taggrid::autoScrollStep(m_current.y(), m_viewHeight);
    // The limit is the furthest offset the list has: content 1000 high in a view of 600 can scroll
    // to 400.
    const qreal next = taggrid::nextScrollOffset(m_offset, step, m_layout.contentHeight - m_viewHeight);
    if (qFuzzyCompare(next + 1, m_offset + 1))
        return;
    setScrollOffset(next);
}

// Writes a metric only when it differs, so repeated calls with the same geometry set nothing. The
// offset may be 0, hence the added 1 in the comparisons.
void TagContentState::publishContentArea(double offset, double width)
{
    if (!m_scope)
        return;
    LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
    if (!qFuzzyCompare(metrics->contentAreaOffset() + 1, offset + 1))
        metrics->setContentAreaOffset(offset);
    if (!qFuzzyCompare(metrics->contentAreaWidth() + 1, width + 1))
        metrics->setContentAreaWidth(width);
}

int TagContentState::doubleClickInterval() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}
