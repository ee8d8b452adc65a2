// Where the current frame's cell of the sheet goes in a box: the source rectangle in the sheet
// and the destination by the fit, centred. The item draws it in the scene graph (the sheet's
// texture stays, only the rectangles move); `paint` draws the same with a QPainter.
#pragma once

#include "animation_state.h"
#include "sprite_sheet.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

// How a frame fills its box (BoxFit.Contain in QML).
namespace BoxFit {
Q_NAMESPACE
QML_ELEMENT
enum Value { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };
Q_ENUM_NS(Value)
} // namespace BoxFit

// The size `source` takes in `canvas` by `fit`; empty when any side is not above 0.
QSizeF applyBoxFit(BoxFit::Value fit, QSizeF source, QSizeF canvas);

class AnimationPainter {
public:
    AnimationPainter(const SpriteSheet *sheet, const AnimationState *state, BoxFit::Value fit)
        : m_sheet(sheet), m_state(state), m_fit(fit)
    {
    }

    bool canPaint() const { return m_sheet && m_state && !m_sheet->image.isNull(); }
    QRectF sourceRect() const;
    QRectF destinationRect(QSizeF canvas) const;
    void paint(QPainter &painter, QSizeF canvas) const;
    QString toString() const;

private:
    const SpriteSheet *m_sheet;
    const AnimationState *m_state;
    BoxFit::Value m_fit;
};
