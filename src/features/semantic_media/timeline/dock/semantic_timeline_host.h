// Whether the detail view lays the time line under its media: with beta features on (off while
// the switch loads) and a video or a sound shown.
#pragma once

#include "core/utils/property_notifier.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class SemanticTimelineHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType NOTIFY mimeTypeChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit SemanticTimelineHost(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString mimeType() const { return m_mimeType; }
    void setMimeType(const QString &mimeType);
    bool shown() const;

signals:
    void scopeChanged();
    void mimeTypeChanged();
    void shownChanged();

private:
    void publish() { m_notifier.publish(*this); }

    QPointer<AppScope> m_scope;
    QString m_mimeType;
    QMetaObject::Connection m_visibilityWatch;
    PropertyNotifier m_notifier;
};
