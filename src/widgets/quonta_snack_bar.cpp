/*
 * Shows one toast card at a time in the window's overlay and feeds it from a queue of waiting
 * messages. Requests from C++, QML and the queue meet in the themed showMessage, which records the
 * action and emits shown before showCard replaces the card. The timer's expiry goes through
 * dismiss, which removes the card and moves on to the next queued message. m_card, m_action and
 * the timer belong together: removeCard resets all three before showCard fills them again.
 */
#include "widgets/quonta_snack_bar.h"

#include "theme/theme.h"
#include "theme/theme_notifier.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSnackBar, "quonta.widgets.snackbar")

QuontaSnackBar::QuontaSnackBar(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_theme(m_deps.theme)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QuontaSnackBar::dismiss);
}

AppThemeData QuontaSnackBar::currentTheme() const
{
    // m_theme clears itself when the theme is destroyed, so the default colours serve a deleted
    // theme as well as one never given.
    return m_theme ? m_theme->current() : ThemeNotifier::defaultTheme();
}

void QuontaSnackBar::showMessage(const QString &message, SnackBarOptions options)
{
    showMessage(message, currentTheme(), std::move(options));
}

void QuontaSnackBar::showMessage(const QString &message, const AppThemeData &theme, SnackBarOptions options)
{
    // Copied here because the options are moved on below. onAction wins over onUndo, the same
    // choice showCard makes for the button.
    m_lastAction = options.onAction ? options.onAction : options.onUndo;
    emit shown(message);
    showCard(message, theme, std::move(options));
}

void QuontaSnackBar::hide()
{
    removeCard();
}

void QuontaSnackBar::dismiss()
{
    removeCard();
    // Cleared before the next message is tried: showNextQueued sets it again if a card appears,
    // and with an empty queue it stays false, so the next enqueue shows at once.
    m_queueShowing = false;
    showNextQueued();
}

void QuontaSnackBar::enqueue(const QString &message)
{
    m_queue.append(message);
    if (!m_queueShowing)
        showNextQueued();
}

void QuontaSnackBar::showNextQueued()
{
    // Without a window nothing shows, so nothing holds the rest back either.
    while (!m_queue.isEmpty()) {
        const QString message = m_queue.takeFirst();
        SnackBarOptions options;
        options.duration = m_deps.queuedDuration;
        showMessage(message, std::move(options));
        // With A and B queued, a card made for A ends the loop and B waits for dismiss; if A got
        // no card, B is tried straight away.
        if (m_card) {
            m_queueShowing = true;
            return;
        }
    }
}

void QuontaSnackBar::removeCard()
{
    m_timer->stop();
    m_action = nullptr;
    if (m_card) {
        QQuickItem *card = m_card;
        m_card = nullptr;
        card->setVisible(false);
        card->setParentItem(nullptr);
        // Deletion is put off because the call can come from the card's own button handler, which
        // must be able to return first.
        card->deleteLater();
        emit showingChanged();
    }
}

void QuontaSnackBar::showCard(const QString &message, const AppThemeData &theme, SnackBarOptions options)
{
    // Done before the overlay is looked up, so the old toast goes even when the new one cannot be
    // shown.
    removeCard();
    QQuickItem *overlay = m_deps.overlay ? m_deps.overlay() : nullptr;
    QQmlEngine *engine = overlay ? qmlEngine(overlay) : nullptr;
    if (!overlay || !engine)
        return;

    std::function<void()> callback = options.onAction ? options.onAction : options.onUndo;
    const QString label = options.actionLabel.value_or(options.undoLabel);

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Quonta/Widgets/QuontaSnackBarCard.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("theme"), QVariant::fromValue(theme)},
         {QStringLiteral("message"), message},
         {QStringLiteral("actionLabel"), label},
         {QStringLiteral("hasAction"), bool(callback)}},
        qmlContext(overlay));
    auto *card = qobject_cast<QQuickItem *>(object);
    if (!card) {
        qCWarning(lcSnackBar) << "The toast could not be made:" << component.errorString();
        delete object;
        return;
    }
    card->setParentItem(overlay);
    card->setParent(overlay);
    m_card = card;
    m_action = std::move(callback);
    m_timer->start(std::max<qint64>(0, options.duration.count()));
    emit showingChanged();
}

void QuontaSnackBar::triggerAction()
{
    // Copied first, since hide clears m_action; a second press then finds nothing to run.
    std::function<void()> action = m_action;
    hide();
    if (action)
        action();
}

void QuontaSnackBar::show(const QString &message, const QJSValue &options)
{
    SnackBarOptions o;
    AppThemeData theme = currentTheme();
    if (options.isObject()) {
        // An actionLabel given as undefined counts as absent; converted, it would become the text
        // "undefined" instead of leaving the undo label in use.
        if (options.hasProperty(QStringLiteral("actionLabel")) && !options.property(QStringLiteral("actionLabel")).isUndefined())
            o.actionLabel = options.property(QStringLiteral("actionLabel")).toString();
        if (options.hasProperty(QStringLiteral("undoLabel")))
            o.undoLabel = options.property(QStringLiteral("undoLabel")).toString();
        if (options.hasProperty(QStringLiteral("duration")))
            o.duration = std::chrono::milliseconds(options.property(QStringLiteral("duration")).toInt());
        const auto wrap = [](QJSValue fn) -> std::function<void()> {
            if (!fn.isCallable())
                return {};
            return [fn]() mutable { fn.call(); };
        };
        o.onAction = wrap(options.property(QStringLiteral("onAction")));
        o.onUndo = wrap(options.property(QStringLiteral("onUndo")));
        const QVariant given = options.property(QStringLiteral("theme")).toVariant();
        if (given.canConvert<AppThemeData>() && given.metaType() == QMetaType::fromType<AppThemeData>())
            theme = given.value<AppThemeData>();
    }
    showMessage(message, theme, std::move(o));
}
