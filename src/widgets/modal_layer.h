// The layer behind a dialog or a popup that owns the window's input while it shows. QML draws it
// (ModalBarrier: the dimmed colour and the handlers that take every press); this item tells the
// keyboard layer which one is on top, so keys go to that dialog and never to a view behind it.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class ModalLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Where the keyboard goes while this layer is on top. None: the item stacked just above the
    // layer, which is the popup a dimmer of Qt's overlay lies under.
    Q_PROPERTY(QQuickItem *keyTarget READ keyTarget WRITE setKeyTarget NOTIFY keyTargetChanged)

public:
    explicit ModalLayer(QQuickItem *parent = nullptr);
    ~ModalLayer() override;

    QQuickItem *keyTarget() const { return m_keyTarget; }
    void setKeyTarget(QQuickItem *target);

    // The item that should hold the keyboard of `window` now: the key target of the layer shown
    // last among those showing, or null when no modal layer shows.
    static QQuickItem *keyOwner(QQuickWindow *window);
    // Whether `item` lies in a popup stacked above the popup `owner` in Qt's overlay: one of
    // Qt's own dialogs (the file dialog), which draws no layer of ours, opened over the dialog
    // that owns the keys. The keys stay where that dialog put its focus.
    static bool liesAbove(const QQuickItem *item, const QQuickItem *owner);

signals:
    void keyTargetChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void noteShown();
    QQuickItem *resolvedKeyTarget() const;

    QPointer<QQuickItem> m_keyTarget;
    quint64 m_shownAt = 0; // 0: not showing
};
