// Shows one animated WebP: decodes it through the engine's `WebpDecoder` (cached), plays it at
// once and in a loop by its frames' delays, and hands each new controller to its owner.
// The sheet becomes one texture when first shown; each displayed frame only moves the source
// rectangle, so nothing is decoded or uploaded while it plays.
#pragma once

#include "animation_painter.h"
#include "animation_state.h"
#include "sprite_sheet.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <memory>

class WebpAnimation : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(BoxFit::Value fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(WebpAnimationController *controller READ controller NOTIFY controllerCreated)

public:
    explicit WebpAnimation(QQuickItem *parent = nullptr);
    ~WebpAnimation() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    BoxFit::Value fit() const { return m_fit; }
    void setFit(BoxFit::Value fit);
    bool ready() const { return m_sheet && m_state; }
    QString error() const { return m_error; }
    WebpAnimationController *controller() const { return m_controller; }
    const SpriteSheet *sheet() const { return m_sheet.get(); }

signals:
    void sourceChanged();
    void fitChanged();
    void readyChanged();
    void errorChanged();
    // A new controller, after every successful load; the previous one is disposed.
    void controllerCreated(WebpAnimationController *controller);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void loadAnimation();
    void clear();
    void retireController();
    void initializeAnimationController();

    QUrl m_source;
    BoxFit::Value m_fit = BoxFit::Contain;
    int m_generation = 0;
    QFutureWatcher<SpriteSheet> *m_pending = nullptr;
    std::shared_ptr<const SpriteSheet> m_sheet;
    std::shared_ptr<AnimationState> m_state;
    QPointer<WebpAnimationController> m_controller;
    QString m_error;
    bool m_textureStale = true;
};
