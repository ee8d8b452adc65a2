// The detail viewer's shared state, a window domain made on first use under the AppScope:
// `DisplayAssetId` (the shown id and the three moves: open, move in place, leave), the
// `ImageDisplaySettings` of the shown image, `AssetDragging`, the web links' chosen and saved captures,
// and `syncDetailNavigation`, the one place that moves the grid selection, the details panel
// and the viewer together.
#pragma once

#include "core/utils/property_notifier.h"
#include "image_display_state.h"
#include "url_captures_provider.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("core/providers/app_scope.h")
#include <optional>

class AppScope;
struct Asset;

class DisplayAssetId : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AssetDisplayScope")
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
public:
    explicit DisplayAssetId(AppScope &scope, QObject *parent = nullptr);
    QString assetId() const { return m_assetId.value_or(QString()); }
    const std::optional<QString> &state() const { return m_assetId; }

    // Opens the viewer on the asset: a new history entry (none when it already shows it).
    Q_INVOKABLE void setDetailAssetId(const QString &assetId);
    // Moves the open viewer in place: Back still returns to where it was opened from.
    Q_INVOKABLE void navigateToAsset(const QString &assetId);
    // Leaves the viewer; in Recently Used the grid reloads so the asset shows in its new place.
    Q_INVOKABLE void clearDetailView();

signals:
    void assetIdChanged();

private:
    void setState(std::optional<QString> id);
    AppScope &m_scope;
    std::optional<QString> m_assetId;
};

class ImageDisplaySettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AssetDisplayScope")
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(bool flipX READ flipX NOTIFY flipXChanged)
    Q_PROPERTY(bool flipY READ flipY NOTIFY flipYChanged)
    Q_PROPERTY(bool fitScreen READ fitScreen NOTIFY fitScreenChanged)
    // The zoom viewer's starting scale for the fit.
    Q_PROPERTY(double startScale READ startScale NOTIFY startScaleChanged)
    // Every operation publishes, also an equal value.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    explicit ImageDisplaySettings(QObject *parent = nullptr) : QObject(parent) { m_notifier.prime(*this); }
    const ImageDisplayState &state() const { return m_state; }
    double rotation() const { return m_state.rotation; }
    bool flipX() const { return m_state.flipX; }
    bool flipY() const { return m_state.flipY; }
    bool fitScreen() const { return m_state.fitScreen; }
    double startScale() const { return startScaleFor(m_state.fitScreen); }
    int revision() const { return m_revision; }

    Q_INVOKABLE void rotateLeft() { publish(m_state.rotatedLeft()); }
    Q_INVOKABLE void rotateRight() { publish(m_state.rotatedRight()); }
    Q_INVOKABLE void toggleFlipX() { publish(m_state.flippedX()); }
    Q_INVOKABLE void toggleFlipY() { publish(m_state.flippedY()); }
    Q_INVOKABLE void toggleFitScreen() { publish(m_state.fitToggled()); }
    Q_INVOKABLE void reset() { publish(ImageDisplayState{}); }
    Q_INVOKABLE void resetTransform() { publish(m_state.transformReset()); }

signals:
    void rotationChanged();
    void flipXChanged();
    void flipYChanged();
    void fitScreenChanged();
    void startScaleChanged();
    void revisionChanged();

private:
    void publish(ImageDisplayState next);
    ImageDisplayState m_state;
    int m_revision = 0;
    PropertyNotifier m_notifier;
};

class AssetDragging : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AssetDisplayScope")
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY draggingChanged)
public:
    using QObject::QObject;
    bool dragging() const { return m_dragging; }
    void setDragging(bool on)
    {
        if (on == m_dragging)
            return;
        m_dragging = on;
        emit draggingChanged();
    }
signals:
    void draggingChanged();

private:
    bool m_dragging = false;
};

// The shown PDF's page (from 1) and page count (0 until known), and the handle through which
// the heads-up bar pages and zooms it. The preview registers while it shows; with none
// registered the requests do nothing, and leaving puts the page information back to (1, 0).
class PdfDisplayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AssetDisplayScope")
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
    Q_PROPERTY(bool registered READ registered NOTIFY registeredChanged)
public:
    using QObject::QObject;
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    bool registered() const { return m_viewer != nullptr; }

    // The preview's side.
    Q_INVOKABLE void attach(QObject *viewer);
    Q_INVOKABLE void detach(QObject *viewer);
    Q_INVOKABLE void setPageInfo(int currentPage, int pageCount);
    // The bar's side.
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void zoomUp();
    Q_INVOKABLE void zoomDown();

signals:
    void currentPageChanged();
    void pageCountChanged();
    void registeredChanged();
    void pageRequested(int page);
    void zoomUpRequested();
    void zoomDownRequested();

private:
    QPointer<QObject> m_viewer;
    int m_currentPage = 1;
    int m_pageCount = 0;
};

// The capture chosen per web-link asset, kept for the whole run (none: no explicit choice), so a
// link opened again shows the capture last chosen.
class UrlArchiveSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<QString> chosen(const QString &assetId) const { return m_chosen.value(assetId); }
    void choose(const QString &assetId, const std::optional<QString> &captureId)
    {
        if (m_chosen.value(assetId) == captureId)
            return;
        m_chosen.insert(assetId, captureId);
        emit changed(assetId);
    }

signals:
    void changed(const QString &assetId);

private:
    QHash<QString, std::optional<QString>> m_chosen;
};

class AssetDisplayScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AssetDisplayScope::of")
    Q_PROPERTY(DisplayAssetId *displayAssetId READ displayAssetIdProvider CONSTANT)
    Q_PROPERTY(ImageDisplaySettings *imageDisplaySettings READ imageDisplaySettingsProvider CONSTANT)
    Q_PROPERTY(AssetDragging *assetDragging READ assetDraggingProvider CONSTANT)
    Q_PROPERTY(PdfDisplayState *pdfDisplayState READ pdfDisplayStateProvider CONSTANT)
public:
    static AssetDisplayScope &of(AppScope &scope);

    DisplayAssetId *displayAssetIdProvider() const { return m_displayAssetId; }
    ImageDisplaySettings *imageDisplaySettingsProvider() const { return m_imageSettings; }
    AssetDragging *assetDraggingProvider() const { return m_dragging; }
    PdfDisplayState *pdfDisplayStateProvider() const { return m_pdf; }
    UrlArchiveSelection *urlArchiveSelectionProvider() const { return m_urlArchiveSelection; }
    UrlCapturesProvider *urlCapturesProvider() const { return m_urlCaptures; }

private:
    explicit AssetDisplayScope(AppScope &scope);
    DisplayAssetId *m_displayAssetId;
    ImageDisplaySettings *m_imageSettings;
    AssetDragging *m_dragging;
    PdfDisplayState *m_pdf;
    UrlArchiveSelection *m_urlArchiveSelection;
    UrlCapturesProvider *m_urlCaptures;
};

struct DetailNavigationOptions {
    bool pushHistory = false;
    bool loadFullAsset = false;
};
// Selects the asset in the grid and the details panel, then opens (pushHistory) or moves the
// viewer. `caller` going away after the optional full load stops it. A failing engine fetch
// fails the task before the selection and history steps.
QCoro::Task<void> syncDetailNavigation(AppScope &scope, QPointer<QObject> caller, QString assetId,
                                       std::optional<Asset> asset, DetailNavigationOptions options = {});

// What views outside the viewer call: opening an asset in the detail view.
class AssetDisplayActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The grid card's double click: the viewer opens on the asset with a new history entry.
    Q_INVOKABLE void open(AppScope *scope, const QString &assetId) const;
};
