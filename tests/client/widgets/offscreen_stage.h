// A real offscreen window with the kit's backdrop, the window's theme behind the QML singletons,
// and a stage to place QML pieces on and photograph.
#pragma once

#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"
#include "support/screenshots.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

class OffscreenStage {
public:
    // Opens the window; false (with the reason logged) when it could not be made.
    bool open(QSize size = QSize(720, 480))
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        host.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quonta.Widgets\n"
                                       "ApplicationWindow { visible: true\n"
                                       "  QuontaAppBackdrop { anchors.fill: parent }\n"
                                       "  Item { objectName: \"stage\"; anchors.fill: parent } }"),
                     QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        if (!m_window) {
            qWarning().noquote() << host.errorString();
            return false;
        }
        m_window->resize(size);
        m_stage = m_window->findChild<QQuickItem *>(QStringLiteral("stage"));
        return m_stage && QTest::qWaitForWindowExposed(m_window.get());
    }

    // Makes `qml` (a piece without imports) on the stage; null with the errors logged.
    QQuickItem *place(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.Theme\nimport Quonta.Widgets\n" + qml,
                          QUrl(QStringLiteral("qrc:/test/Piece.qml")));
        QObject *object = component.create();
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) {
            qWarning().noquote() << component.errorString();
            delete object;
            return nullptr;
        }
        item->setParentItem(m_stage);
        item->setParent(m_stage);
        return item;
    }

    void clear()
    {
        QTest::mouseMove(m_window.get(), QPoint(1, 1));
        for (QQuickItem *child : m_stage->childItems())
            delete child;
    }

    // Saves the window as <name>.png under QUONTA_SHOT_DIR, when it is set.
    void shoot(const QString &name) { QVERIFY(testsupport::saveShot(m_window.get(), name + QStringLiteral(".png"))); }

    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *stage() const { return m_stage; }
    WindowUi &ui() { return m_ui; }

private:
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_stage = nullptr;
};

inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The item called `name` below `root`, through object children and visual children alike (the
// rows a Repeater makes are only the latter). Null when `root` is null or nothing is found.
inline QQuickItem *childNamed(const QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    if (auto *item = qobject_cast<const QQuickItem *>(root))
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = childNamed(child, name))
                return found;
        }
    return nullptr;
}
