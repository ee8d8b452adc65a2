// The state behind the tags page's grid: the chosen entry's tags narrowed by the library search,
// in A-to-Z sections or chunks, laid out as lines so the view's list makes only the lines in
// view; the selection's clicks, keys and rubber band with its automatic scroll; the selection bar.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "logic/tag_grid_logic.h"
#include "tag_selection_actions.h"
#include "tags_page_view_state.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;

class Localization;
class Theme;

class TagGridLines : public ListModel<taggrid::GridLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tags page grid")
public:
    explicit TagGridLines(QObject *parent);
};

class TagContentState : public TagsPageViewState {
    Q_OBJECT
    QML_ELEMENT
    // The grid viewport's width; the lines are laid out at it.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewWidthChanged)
    Q_PROPERTY(TagGridLines *lines READ lines CONSTANT)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // Changes with every layout, for the lines whose tiles moved without their range changing.
    Q_PROPERTY(int layoutRevision READ layoutRevision NOTIFY layoutRevisionChanged)
    // "loading", "error", "empty" or "data"; `message` is the error or empty line.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownCountChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionRevisionChanged)
    Q_PROPERTY(bool selectionBarShown READ selectionBarShown NOTIFY selectionBarShownChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionTextChanged)
    Q_PROPERTY(bool solid READ solid NOTIFY solidChanged)
    Q_PROPERTY(bool bandVisible READ bandVisible NOTIFY bandVisibleChanged)
    // The band in content coordinates.
    Q_PROPERTY(QRectF band READ band NOTIFY bandChanged)
    // The list's scroll position: the view writes it, automatic scrolling asks for a new one.
    Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY scrollOffsetChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewHeightChanged)
    // How long a click waits to be sure it is no double click.
    Q_PROPERTY(int doubleClickInterval READ doubleClickInterval CONSTANT)

public:
    explicit TagContentState(QObject *parent = nullptr);
    ~TagContentState() override;

    double viewWidth() const { return m_width; }
    void setViewWidth(double width);
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double height);
    TagGridLines *lines() const { return m_lines; }
    double contentHeight() const { return m_layout.contentHeight; }
    int layoutRevision() const { return m_layoutRevision; }
    QString status() const { return m_status; }
    QString message() const { return m_message; }
    int shownCount() const { return int(m_shown.size()); }
    int selectedCount() const;
    int selectionRevision() const { return m_selectionRevision; }
    bool selectionBarShown() const;
    QString selectionText() const;
    bool solid() const { return m_solid; }
    bool bandVisible() const { return m_dragging; }
    QRectF band() const;
    double scrollOffset() const { return m_offset; }
    int doubleClickInterval() const;
    void setScrollOffset(double offset);

    // The tiles of one line: {tagId, name, colorText, assetCount, starred, x, width}.
    // The shown tag at `index` and its place on its line: tagId, name, colorText, assetCount, starred, x, width.
    Q_INVOKABLE QVariantMap tileAt(int index) const;
    Q_INVOKABLE bool isSelected(const QString &tagId) const;
    // The pill's colours: {text, fill, border, star, shadow, shadowBlur, weight}.
    Q_INVOKABLE QVariantMap pillColors(const QString &colorText, bool hovered, bool selected, bool dragFeedback) const;
    // Ctrl/Cmd adds, Shift spans (Qt::KeyboardModifiers as an int).
    Q_INVOKABLE void clickTag(const QString &tagId, int modifiers);
    Q_INVOKABLE void openTag(const QString &tagId);
    // A press on a tile that is about to be dragged: an unselected one becomes the selection.
    Q_INVOKABLE void beginTileDrag(const QString &tagId);
    // The JSON payload and how many tags it holds.
    Q_INVOKABLE QString dragPayload(const QString &tagId) const;
    Q_INVOKABLE int dragCount(const QString &tagId) const;
    // A right-click or long press on a tile, at `position` in the window.
    Q_INVOKABLE void tileMenu(const QString &tagId, QPointF position);
    Q_INVOKABLE void backgroundClick();
    Q_INVOKABLE void backgroundMenu(QPointF position);
    // Answers whether the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void copySelection();
    Q_INVOKABLE void deleteSelection();
    Q_INVOKABLE void clearSelection();
    // The rubber band, in viewport coordinates; `x` is checked against the scroll bar's strip.
    // Answers whether the press started a band.
    Q_INVOKABLE bool pressBand(QPointF viewportPoint, int modifiers);
    Q_INVOKABLE void moveBand(QPointF viewportPoint);
    Q_INVOKABLE void endBand();
    // One tick of automatic scrolling; a timer runs it every 16 ms while a band is dragged.
    Q_INVOKABLE void autoScrollTick();
    Q_INVOKABLE int tileAt(QPointF contentPoint) const;
    // Where the content pane lies, for the overlays that line up with it.
    Q_INVOKABLE void publishContentArea(double offset, double width);

    // For tests and the page.
    const QList<Tag> &shownTags() const { return m_shown; }
    QStringList shownIds() const { return m_shownIds; }
    // The width of a tag's name in the tiles' face.
    qreal nameWidth(const QString &name) const;
    const taggrid::GridLayout &layout() const { return m_layout; }
    QList<Tag> selectedShownTags() const;
    TagActionContext actionContext();
    void setActionCalls(TagActionCalls calls) { m_calls = std::move(calls); }

signals:
    void viewWidthChanged();
    void contentHeightChanged();
    void layoutRevisionChanged();
    void statusChanged();
    void messageChanged();
    void shownCountChanged();
    void selectedCountChanged();
    void selectionRevisionChanged();
    void selectionBarShownChanged();
    void selectionTextChanged();
    void solidChanged();
    void bandVisibleChanged();
    void bandChanged();
    void scrollOffsetChanged();
    void viewHeightChanged();
    // The menus of other features: one tag's (`tagId`) and the page background's.
    void tagMenuRequested(const QString &tagId, QPointF position);
    void pageMenuRequested(QPointF position);

protected:
    void follow() override;
    void languageOrThemeChanged() override;

private:
    void followList();
    void rebuild();
    void relayout();
    void selectionMoved();
    void updateBand();
    qreal tileWidth(const Tag &tag) const;

    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_listConnection;
    std::shared_ptr<AsyncProvider<QList<Tag>>> m_groupList;
    QPointer<AsyncProviderBase> m_list;

    TagGridLines *m_lines = nullptr;
    std::optional<QList<Tag>> m_loaded; // the last list that had data
    QList<Tag> m_shown;
    QStringList m_shownIds; // the ids of m_shown, made with it: ranges, drags and bands read them often
    QHash<QString, int> m_indexOf;
    taggrid::GridLayout m_layout;
    double m_width = 0;
    double m_viewHeight = 0;
    QString m_status = QStringLiteral("loading");
    QString m_message;
    bool m_solid = false;
    bool m_chips = false;
    int m_selectionRevision = 0;
    int m_layoutRevision = 0;
    QFont m_nameFont;
    QFont m_countFont;
    QFontMetricsF m_nameMetrics{m_nameFont};
    QFontMetricsF m_countMetrics{m_countFont};
    mutable QHash<QString, qreal> m_nameWidths;
    mutable QHash<qint64, qreal> m_countWidths;
    mutable QHash<char16_t, qreal> m_charWidths;

    // The rubber band.
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_keepBar = false;
    bool m_swallowTap = false;
    QPointF m_start;      // viewport coordinates at the press
    QPointF m_current;    // viewport coordinates now
    double m_startOffset = 0;
    double m_offset = 0;
    QStringList m_base;
    QTimer m_scrollTimer;
    TagActionCalls m_calls = TagActionCalls::engine();
    PropertyNotifier m_notifier;
};
