/*
 * Creates a delegate's item in two steps, so that its values and its parent are set between
 * construction and completion.
 */
#include "delegate_item.h"

#include <QQmlContext>
#include <QQmlEngine>

QQuickItem *makeDelegateItem(QQmlComponent *delegate, QQuickItem *view, const QVariantMap &values, const QLoggingCategory &log)
{
    QQmlContext *context = delegate->creationContext();
    if (!context)
        context = qmlContext(view);
    QObject *made = delegate->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qCWarning(log).noquote() << "the delegate is not an item:" << delegate->errorString();
        // A begun creation has to be completed even when its result is thrown away.
        if (made)
            delegate->completeCreate();
        delete made;
        return nullptr;
    }
    // Given before the item completes, so it may declare them required.
    QVariantMap initial;
    // Undeclared values are left out, so a delegate need declare only those it uses.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (item->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            initial.insert(it.key(), it.value());
    delegate->setInitialProperties(item, initial);
    // The parent item places it in the scene; the QObject parent makes the view its owner.
    item->setParentItem(view);
    item->setParent(view);
    delegate->completeCreate();
    return item;
}
