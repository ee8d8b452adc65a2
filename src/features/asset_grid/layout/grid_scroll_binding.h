// The grid's scroll memory bound to its Flickable, for the grid view in QML: give it the
// Flickable and the view key of each build; it keeps and restores offsets per view, says while a
// restore is pending (the content stays transparent), and asks for the next page near the end.
#pragma once

#include "grid_view_key.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AssetGridScrollMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(QString viewKey READ viewKey WRITE setViewKey NOTIFY viewKeyChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(bool hasUserScrolled READ hasUserScrolled NOTIFY hasUserScrolledChanged)

public:
    explicit AssetGridScrollMemory(QObject *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    QString viewKey() const { return m_viewKey; }
    void setViewKey(const QString &key);
    bool restoring() const { return m_memory->isRestoring(); }
    bool hasUserScrolled() const { return m_memory->hasUserScrolled(); }
    GridScrollMemory *memory() const { return m_memory; }

    // A wheel notch without Ctrl or Meta, or a jump the user asked for.
    Q_INVOKABLE void markUserScrolled() { m_memory->markActiveScrollAsUserDriven(); }

signals:
    void flickableChanged();
    void viewKeyChanged();
    void restoringChanged();
    void hasUserScrolledChanged();
    // Less than 1800 px remain below the viewport: the grid's next page is wanted.
    void nextPageWanted();
    // Every scroll, with the content above the viewport: near the top of a window that was
    // jumped into, the page before it is wanted.
    void scrolled(double pixelsAbove);

private slots:
    void contentYChanged();
    void userScrollStarted();

private:
    std::optional<GridScrollMemory::ScrollPosition> position() const;
    void afterFrame(std::function<void()> work);

    QPointer<QQuickItem> m_flickable;
    QString m_viewKey;
    GridScrollMemory *m_memory;
};
