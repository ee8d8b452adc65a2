/*
 * Walks the window's item tree on a timer and writes the named, visible items to a text file for
 * another process to read. Each tick builds the whole text in memory and then replaces the file,
 * so no state passes from one tick to the next.
 */
#include "scene_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

namespace {

QString itemText(const QQuickItem *item)
{
    // A password field's text is what the user typed: it never leaves the window.
    const QVariant echo = item->property("echoMode");
    // Echo mode 0 is normal, readable text. Any other mode yields an empty text, and items without
    // the property pass on.
    if (echo.isValid() && echo.toInt() != 0)
        return {};
    static const char *const names[] = {"name", "text", "label", "title"};
    for (const char *name : names) {
        const QVariant value = item->property(name);
        // A property that is not a string is skipped, but an empty string counts as found and ends
        // the search.
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString();
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return text;
        }
    }
    return {};
}

void describe(const QQuickItem *item, const QRectF &window, QString &out)
{
    // Returning here drops the children too, since a hidden or fully transparent item hides its
    // whole subtree.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (!item->objectName().isEmpty() && item->width() > 0 && item->height() > 0) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (rect.intersects(window))
            out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                       .arg(item->objectName())
                       .arg(qRound(rect.x()))
                       .arg(qRound(rect.y()))
                       .arg(qRound(rect.width()))
                       .arg(qRound(rect.height()))
                       .arg(itemText(item));
    }
    // Also reached for items that wrote no line, because a child may have a name or lie outside
    // its parent's bounds.
    for (const QQuickItem *child : item->childItems())
        describe(child, window, out);
}

} // namespace

void startSceneProbe(QQuickWindow *window, const QString &directory)
{
    if (!window || directory.isEmpty() || !QDir().mkpath(directory))
        return;
    const QString path = QDir(directory).filePath(QStringLiteral("%1.txt").arg(QCoreApplication::applicationPid()));
    auto *timer = new QTimer(window);
    timer->setInterval(250);
    QObject::connect(timer, &QTimer::timeout, window, [window = QPointer<QQuickWindow>(window), path] {
        if (!window)
            return;
        QString out;
        describe(window->contentItem(), QRectF(0, 0, window->width(), window->height()), out);
        // QSaveFile writes to a temporary file and renames it on commit, so a reader does not meet
        // a half-written list.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(out.toUtf8());
            file.commit();
        }
    });
    timer->start();
}
