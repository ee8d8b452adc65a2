// Whether each titled section of the details panel is folded, by section key, kept in the open
// library's settings ("panel_section_collapsed_" + key, "true" folds). One set per window; a
// library switch forgets it and reads the new library's, so a fold never crosses libraries.
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class SettingsStore;

class PanelSectionStates : public QObject {
    Q_OBJECT

public:
    static PanelSectionStates &of(AppScope &scope);
    explicit PanelSectionStates(AppScope &scope);

    // Unfolded until the stored value has been read.
    bool isCollapsed(const QString &key);
    void toggle(const QString &key);
    static QString settingKey(const QString &key) { return QStringLiteral("panel_section_collapsed_") + key; }

signals:
    void changed(const QString &key);

private:
    QCoro::Task<void> load(QString key, quint64 generation);

    AppScope &m_scope;
    QHash<QString, bool> m_collapsed;
    QSet<QString> m_asked;
    quint64 m_generation = 0;
};

// The QML face of one section's fold.
class PanelSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString sectionKey READ sectionKey WRITE setSectionKey NOTIFY sectionKeyChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)

public:
    using QObject::QObject;
    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString sectionKey() const { return m_key; }
    void setSectionKey(const QString &key);
    bool collapsed() const { return m_collapsed; }
    Q_INVOKABLE void toggle();

signals:
    void scopeChanged();
    void sectionKeyChanged();
    void collapsedChanged();

private:
    void follow();
    void read();

    QPointer<AppScope> m_scope;
    QString m_key;
    bool m_collapsed = false;
    QMetaObject::Connection m_connection;
};
