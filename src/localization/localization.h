// The language of the window and its texts, as C++ and QML read them. Views bind to
// `Localization.current`, so a change of language re-evaluates every text at once. The window's
// composition root makes one, hands it to QML with quonta::provideToQml and to C++ code through
// its dependencies.
#pragma once

#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

// One language's texts for QML.
class LocalizedTexts {
    Q_GADGET
    QML_VALUE_TYPE(localizedTexts)
    Q_PROPERTY(QString localeName READ localeName)
public:
    LocalizedTexts() = default;
    explicit LocalizedTexts(std::shared_ptr<const AppLocalizations> texts) : m_texts(std::move(texts)) {}

    QString localeName() const;
    Q_INVOKABLE QString text(const QString &name) const;
    // `args` fills "{name}" places.
    Q_INVOKABLE QString plural(const QString &name, double count, const QVariantMap &args = {}) const;
    // Any key is looked up by its text form.
    Q_INVOKABLE QString select(const QString &message, const QVariant &key, const QVariantMap &args = {}) const;

    friend bool operator==(const LocalizedTexts &a, const LocalizedTexts &b) { return a.m_texts == b.m_texts; }

private:
    std::shared_ptr<const AppLocalizations> m_texts;
};

class Localization : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(LocalizedTexts current READ texts NOTIFY changed)
public:
    // No default arguments: QML then takes the window's object from create() instead of making
    // its own. Starts in the system's language.
    explicit Localization(QObject *parent);

    static Localization *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<Localization>(engine); }

    // The texts of the Localization `object` was handed through its QML engine (see
    // quonta::provideToQml); English for an object made outside any window.
    static const AppLocalizations &textsFor(const QObject *object);

    const AppLocalizations &current() const { return *m_current; }
    std::shared_ptr<const AppLocalizations> shared() const { return m_current; }
    QString localeName() const { return m_current->localeName(); }
    LocalizedTexts texts() const { return LocalizedTexts(m_current); }

    // The "app.locale" setting (absent or empty: the system language) decides; see
    // chooseLocaleName. The same language again changes nothing.
    void apply(const std::optional<QString> &setting, const QLocale &system = QLocale::system());

signals:
    void changed();

private:
    std::shared_ptr<const AppLocalizations> m_current;
};
