// QML singletons are facades. The object behind one belongs to the window's composition root
// (start-up, or a test that builds its own window), which hands it to the QML engine before the
// first component loads; the singleton's create() only looks it up. So no object outlives the
// window that made it, and no test sees another test's state.
#pragma once

#include <QByteArray>
#include <QJSEngine>
#include <QObject>
#include <QVariant>
#include <QtGlobal>

namespace quonta {

namespace detail {
template <class T>
QByteArray qmlFacadeKey()
{
    return QByteArrayLiteral("_quontaFacade_") + T::staticMetaObject.className();
}
} // namespace detail

// Hands `object` to `engine` as the instance of T's QML singleton. The object stays owned by the
// caller and must outlive the engine's components.
template <class T>
void provideToQml(QJSEngine &engine, T *object)
{
    engine.setProperty(detail::qmlFacadeKey<T>().constData(), QVariant::fromValue(static_cast<QObject *>(object)));
}

// What `provideToQml` handed to `engine`, or null.
template <class T>
T *providedToQml(const QJSEngine *engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<T *>(engine->property(detail::qmlFacadeKey<T>().constData()).template value<QObject *>());
}

// For a singleton's `static T *create(QQmlEngine *, QJSEngine *engine)`. A missing object is a
// wiring fault of the composition root, so it stops with the type's name rather than letting
// QML run against a default made on the spot.
template <class T>
T *qmlFacade(QJSEngine *engine)
{
    T *object = providedToQml<T>(engine);
    if (!object)
        qFatal("%s was not provided to this QML engine", T::staticMetaObject.className());
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace quonta
