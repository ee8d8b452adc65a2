// The 3D scene's settings as the scene fields edit them: the 14 sliders, each with its English
// title (which picks the field), its text keys and its range. Every change goes through
// Gallery3DSettingsController.updateSettings, so it is saved and the gallery follows at once.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/settings/gallery_3d_settings.h"
#include "core/utils/connection_list.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct Gallery3DSceneField {
    const char *title;    // English; what `withValue` is given
    const char *textKey;  // localized title; the description is textKey + "Description"
    double min;
    double max;
    double Gallery3DSettings::*member;     // a field of the settings
    double Spiral3DSettings::*spiralMember; // or of their spiral part
    bool spiralOnly;
};

// The fields in the order the rows show them.
const QList<Gallery3DSceneField> &gallery3DSceneFields();
// `settings` with the field titled `title` set to `value`; any other title changes nothing.
Gallery3DSettings gallery3DWithValue(const Gallery3DSettings &settings, const QString &title, double value);
// The stored value of the field titled `title`, clamped into its slider's range.
double gallery3DSliderValue(const Gallery3DSettings &settings, const QString &title);

class Gallery3DSceneFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)
    // {title, textKey, min, max} for each row the current type shows.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY fieldsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit Gallery3DSceneFields(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    bool loading() const;
    bool failed() const;
    QString type() const;
    QVariantList fields() const;
    int revision() const { return m_revision; }

    Q_INVOKABLE double value(const QString &title) const;
    Q_INVOKABLE void setValue(const QString &title, double value);
    Q_INVOKABLE void setType(const QString &type);

signals:
    void loadingChanged();
    void failedChanged();
    void typeChanged();
    void fieldsChanged();
    void revisionChanged();
    void scopeChanged();

private:
    Gallery3DSettingsController *controller() const;

    QPointer<AppScope> m_scope;
    ConnectionList m_connections;
    int m_revision = 0;
    PropertyNotifier m_notifier;
};
