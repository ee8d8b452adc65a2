#include "widgets/qml_dialog.h"

#include "core/utils/preferences_store.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcQmlDialog, "quonta.dialog")

namespace quonta_detail {

// Turns the dialog's answer, or its disappearance without one, into one signal.
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void finished(QVariant result);
public slots:
    void onAnswered(const QVariant &result)
    {
        if (m_done)
            return;
        m_done = true;
        emit finished(result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result);
    }
    void onGone() { onAnswered(QVariant()); }

private:
    bool m_done = false;
};
} // namespace quonta_detail
using quonta_detail::DialogWaiter;

namespace {
QCoro::Task<QVariant> showIn(QQuickItem *overlay, QString module, QString typeName, QVariantMap properties);
}

DialogHost::DialogHost(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies)) {}

QQuickItem *DialogHost::overlay() const
{
    return m_deps.overlay ? m_deps.overlay() : nullptr;
}

DialogFolders DialogHost::folders() const
{
    return DialogFolders(m_deps.preferences);
}

QCoro::Task<QVariant> DialogHost::show(QString module, QString typeName, QVariantMap properties)
{
    if (m_deps.responder) {
        if (std::optional<QVariant> answer = m_deps.responder(typeName, properties))
            co_return *answer;
    }
    co_return co_await showIn(overlay(), std::move(module), std::move(typeName), std::move(properties));
}

QCoro::Task<std::optional<QString>> DialogHost::choosePath(QString module, QString typeName, QVariantMap properties, bool chooseFolder)
{
    const DialogFolders places = folders();
    properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(places.startFolder()));
    const QVariant answer = co_await show(std::move(module), std::move(typeName), properties);
    const QString path = answer.toString();
    if (!answer.isValid() || path.isEmpty())
        co_return std::nullopt;
    places.remember(path, chooseFolder);
    co_return path;
}

QCoro::Task<std::optional<QString>> DialogHost::pickFolder(QString title)
{
    // Built outside the co_await: GCC 12 cannot copy a string literal inside a coroutine's
    // braced argument.
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    co_return co_await choosePath(QStringLiteral("Quonta.Widgets"), QStringLiteral("FolderPickerDialog"), properties, true);
}

namespace {
QCoro::Task<QVariant> showIn(QQuickItem *overlay, QString module, QString typeName, QVariantMap properties)
{
    QQmlEngine *engine = overlay ? qmlEngine(overlay) : nullptr;
    if (!overlay || !engine)
        co_return QVariant();

    // Every module of ours keeps its QML files at the root of its resource path.
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/%1/%2.qml").arg(module.replace(u'.', u'/'), typeName)));
    // Qt 6.4 crashes making an object of a component that did not load.
    if (!component.isReady()) {
        qCWarning(lcQmlDialog) << "The dialog" << typeName << "could not be loaded:" << component.errorString();
        co_return QVariant();
    }
    QObject *object = component.createWithInitialProperties(properties, qmlContext(overlay));
    if (!object) {
        qCWarning(lcQmlDialog) << "The dialog" << typeName << "could not be made:" << component.errorString();
        co_return QVariant();
    }
    if (object->metaObject()->indexOfSignal("answered(QVariant)") < 0) {
        qCWarning(lcQmlDialog) << "The dialog" << typeName << "has no answered(var) signal";
        delete object;
        co_return QVariant();
    }
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(overlay);
    else if (object->property("parent").canConvert<QQuickItem *>())
        // A popup made outside any window cannot find one through its own parent binding:
        // it is placed in the overlay here, which also gives it the window.
        object->setProperty("parent", QVariant::fromValue<QQuickItem *>(overlay));
    object->setParent(overlay);

    auto *waiter = new DialogWaiter();
    QObject::connect(object, SIGNAL(answered(QVariant)), waiter, SLOT(onAnswered(QVariant)));
    QObject::connect(object, &QObject::destroyed, waiter, &DialogWaiter::onGone);
    QPointer<QObject> dialog = object;
    if (object->metaObject()->indexOfMethod("open()") >= 0)
        QMetaObject::invokeMethod(object, "open");
    const QVariant result = co_await qCoro(waiter, &DialogWaiter::finished);
    waiter->deleteLater();
    if (dialog)
        dialog->deleteLater();
    co_return result;
}
} // namespace

namespace {
const QString kLastFolderKey = QStringLiteral("dialogs.lastFolder");
}

namespace {
// A dialog that went into a library (its folder's name ends in ".quonta") must not take the next
// one there: the user's own files are beside the library, never inside it.
QString outsideLibraries(const QString &folder)
{
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].endsWith(QLatin1String(".quonta"), Qt::CaseInsensitive)) {
            const QString holder = parts.mid(0, i).join(QLatin1Char('/'));
            return holder.isEmpty() ? QStringLiteral("/") : holder;
        }
    return folder;
}
} // namespace

QString DialogFolders::startFolder() const
{
    if (!m_preferences)
        return QDir::homePath();
    try {
        if (const std::optional<QString> last = m_preferences->getString(kLastFolderKey))
            if (!last->isEmpty() && QFileInfo(*last).isDir())
                return outsideLibraries(*last);
    } catch (const std::exception &e) {
        qCWarning(lcQmlDialog) << "The last dialog folder could not be read:" << e.what();
    }
    return QDir::homePath();
}

void DialogFolders::remember(const QString &chosenPath, bool isFolder) const
{
    const QString folder = isFolder ? QDir::cleanPath(chosenPath) : QFileInfo(chosenPath).absolutePath();
    if (folder.isEmpty() || !m_preferences)
        return;
    try {
        m_preferences->setString(kLastFolderKey, folder);
    } catch (const std::exception &e) {
        // Only the next dialog's starting place is lost.
        qCWarning(lcQmlDialog) << "The last dialog folder could not be kept:" << e.what();
    }
}

#include "qml_dialog.moc"
