// Small values that describe the running application rather than the library's content.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QProperty>
#include <QString>
#include <optional>

// Starts false, because a bindable property declared without a start value holds a
// default-constructed one. Marking it a second time notifies nobody, since the property compares
// the values before it signals.
class BridgeInitialization : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(bool state READ state NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    bool state() const { return m_state.value(); }
    // The handle refers to m_state itself, so it must not outlive this object.
    QBindable<bool> bindableState() { return &m_state; }
    // Called once by start-up after the engine and its start-up calls are done.
    Q_INVOKABLE void markInitialized() { m_state = true; }

signals:
    void stateChanged();

private:
    // The signal is tied to the property here, so the assignment in markInitialized emits it; an
    // extra emit there would notify twice.
    Q_OBJECT_BINDABLE_PROPERTY(BridgeInitialization, bool, m_state, &BridgeInitialization::stateChanged)
};

// The base address of the engine's loopback HTTP API, once it runs.
class LocalServerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(QString baseUrl READ baseUrlText NOTIFY stateChanged)

public:
    using QObject::QObject;
    // Refers to the member, so the value seen through it changes with the next setPort; copy it to
    // keep the earlier one.
    const std::optional<QString> &state() const { return m_baseUrl; }
    // Flattens "no port yet" to an empty string, which is how QML tells the two states apart.
    QString baseUrlText() const { return m_baseUrl.value_or(QString()); }
    // Emits stateChanged on each call, even for the port already set, because the old and new base
    // address are not compared.
    Q_INVOKABLE void setPort(int port);
    std::optional<QString> getAssetFileUrl(const QString &assetId) const;

signals:
    void stateChanged();

private:
    std::optional<QString> m_baseUrl;
};

// Measured widths that distant views align with.
class LayoutMetrics : public QObject {
    Q_OBJECT
    Q_PROPERTY(double contentAreaWidth READ contentAreaWidth WRITE setContentAreaWidth NOTIFY contentAreaWidthChanged BINDABLE bindableContentAreaWidth)
    Q_PROPERTY(double contentAreaOffset READ contentAreaOffset WRITE setContentAreaOffset NOTIFY contentAreaOffsetChanged BINDABLE bindableContentAreaOffset)
    Q_PROPERTY(double primarySidebarWidth READ primarySidebarWidth WRITE setPrimarySidebarWidth NOTIFY primarySidebarWidthChanged BINDABLE bindablePrimarySidebarWidth)
    Q_PROPERTY(bool forceMacOsUi READ forceMacOsUi WRITE setForceMacOsUi NOTIFY forceMacOsUiChanged BINDABLE bindableForceMacOsUi)

public:
    using QObject::QObject;
    double contentAreaWidth() const { return m_contentAreaWidth.value(); }
    // Like the other setters here, this drops a binding set on the property, and the signal
    // follows only when the value differs, so reporting the same measurement again is silent.
    void setContentAreaWidth(double v) { m_contentAreaWidth = v; }
    QBindable<double> bindableContentAreaWidth() { return &m_contentAreaWidth; }
    double contentAreaOffset() const { return m_contentAreaOffset.value(); }
    void setContentAreaOffset(double v) { m_contentAreaOffset = v; }
    QBindable<double> bindableContentAreaOffset() { return &m_contentAreaOffset; }
    double primarySidebarWidth() const { return m_primarySidebarWidth.value(); }
    void setPrimarySidebarWidth(double v) { m_primarySidebarWidth = v; }
    QBindable<double> bindablePrimarySidebarWidth() { return &m_primarySidebarWidth; }
    bool forceMacOsUi() const { return m_forceMacOsUi.value(); }
    void setForceMacOsUi(bool v) { m_forceMacOsUi = v; }
    QBindable<bool> bindableForceMacOsUi() { return &m_forceMacOsUi; }

signals:
    void contentAreaWidthChanged();
    void contentAreaOffsetChanged();
    void primarySidebarWidthChanged();
    void forceMacOsUiChanged();

private:
    // The offset and the sidebar width both start at 210, so until they are measured the content
    // area begins where the sidebar ends. The content width stays 0 until it is set.
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LayoutMetrics, double, m_contentAreaWidth, 0.0, &LayoutMetrics::contentAreaWidthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LayoutMetrics, double, m_contentAreaOffset, 210.0, &LayoutMetrics::contentAreaOffsetChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LayoutMetrics, double, m_primarySidebarWidth, 210.0, &LayoutMetrics::primarySidebarWidthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LayoutMetrics, bool, m_forceMacOsUi, false, &LayoutMetrics::forceMacOsUiChanged)
};
