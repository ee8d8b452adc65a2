// The links field of the details form: the asset's links text read as chips, and every add,
// edit and delete answered as the whole new text for the form to store. A stored text that is
// neither links JSON nor a web address is shown as an error and never rewritten.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/asset_details/logic/details_rules.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AssetLinksEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString linksText READ linksText WRITE setLinksText NOTIFY linksTextChanged)
    // {label, url, downloadUrl, iconHost, openable}
    Q_PROPERTY(QVariantList links READ links NOTIFY linksChanged)
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY unreadableChanged)

public:
    using QObject::QObject;

    QString linksText() const { return m_text; }
    void setLinksText(const QString &text);
    QVariantList links() const;
    bool unreadable() const { return m_parsed.unreadable; }

    // Each answers the new links text; the list shown changes at once.
    Q_INVOKABLE QString add(const QString &label, const QString &url, const QString &downloadUrl);
    Q_INVOKABLE QString replace(int index, const QString &label, const QString &url, const QString &downloadUrl);
    Q_INVOKABLE QString remove(int index);

    // The editor: the label it fills in ("" for none), the check of an address ("" when
    // fine; the codes "required" and "http"), and where it opens.
    Q_INVOKABLE QString autoLabel(const QString &url) const;
    Q_INVOKABLE QString urlProblem(const QString &url, bool required) const;
    Q_INVOKABLE QPointF editorPosition(const QRectF &anchor, const QSizeF &window) const;
    Q_INVOKABLE bool isOpenable(const QString &url) const;

signals:
    void linksTextChanged();
    void unreadableChanged();
    void linksChanged();

private:
    QString publish();

    QString m_text;
    asset_details::ParsedLinks m_parsed;
    PropertyNotifier m_notifier;
};
