// The web-link viewer's state: the link's target (its page and, from its links, a screenshot
// route), its saved captures from the engine's children list, the mode (the live page or a
// saved capture), the chosen capture shared through `UrlArchiveSelection`, and the zoom and pan
// of a screenshot. The live page and saved HTML or MHTML copies go to a web view: a copy is
// fetched here with the library's headers and handed over from memory, so no page ever sees an
// address that carries credentials. A saved PDF goes to the PDF preview from memory the same
// way. Other captures end in the failure view.
#pragma once

#include "core/utils/property_notifier.h"
#include "archive_zoom.h"
#include "loopback_get.h"
#include "url_asset_data.h"
#include "url_captures.h"
#include "viewer_following_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QNetworkAccessManager;

class UrlAssetPreviewState : public ViewerFollowingState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY hasTargetChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString sourceUrl READ sourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(bool isEmbed READ isEmbed NOTIFY isEmbedChanged)
    Q_PROPERTY(QUrl faviconUrl READ faviconUrl NOTIFY faviconUrlChanged)
    Q_PROPERTY(bool hasArchive READ hasArchive NOTIFY hasArchiveChanged)
    Q_PROPERTY(bool archiveMode READ archiveMode NOTIFY archiveModeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool showsCapture READ showsCapture NOTIFY showsCaptureChanged)
    Q_PROPERTY(QUrl captureSource READ captureSource NOTIFY captureSourceChanged)
    Q_PROPERTY(int captureCount READ captureCount NOTIFY captureCountChanged)
    // The web view's page: the live address (http or https), or a saved copy held in memory; an
    // HTML file without links shows its own file that way.
    Q_PROPERTY(QUrl livePage READ livePage NOTIFY livePageChanged)
    Q_PROPERTY(QUrl capturePage READ capturePage NOTIFY capturePageChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY hasPageChanged)
    Q_PROPERTY(bool hasCapturePage READ hasCapturePage NOTIFY hasCapturePageChanged)
    // A saved PDF, held in memory for the PDF preview.
    Q_PROPERTY(QUrl capturePdf READ capturePdf NOTIFY capturePdfChanged)
    Q_PROPERTY(int chosenIndex READ chosenIndex NOTIFY chosenIndexChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(int zoomPercent READ zoomPercent NOTIFY zoomPercentChanged)
    Q_PROPERTY(double imageLeft READ imageLeft NOTIFY imageLeftChanged)
    Q_PROPERTY(double imageTop READ imageTop NOTIFY imageTopChanged)
    Q_PROPERTY(double imageWidth READ imageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(bool takesDrags READ takesDrags NOTIFY takesDragsChanged)

public:
    explicit UrlAssetPreviewState(QObject *parent = nullptr);
    ~UrlAssetPreviewState() override;

    bool hasTarget() const { return m_target.has_value(); }
    QString title() const;
    QString sourceUrl() const { return m_target ? m_target->sourceUrl : QString(); }
    bool isEmbed() const { return m_target && m_target->isEmbed; }
    // The site's icon from the favicon service the build names (QUONTA_FAVICON_HOST, over
    // HTTPS); empty without one, and the link icon shows.
    QUrl faviconUrl() const;
    bool hasArchive() const { return m_target && m_target->archiveUrl; }
    bool archiveMode() const { return m_archiveMode; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool showsCapture() const;
    QUrl captureSource() const;
    int captureCount() const { return int(m_captures.size()); }
    QUrl livePage() const { return m_livePage; }
    QUrl capturePage() const { return m_capturePage; }
    bool hasPage() const { return !m_livePage.isEmpty() || !m_capturePage.isEmpty(); }
    bool hasCapturePage() const { return !m_capturePage.isEmpty(); }
    QUrl capturePdf() const { return m_capturePdf; }
    int chosenIndex() const;
    const std::optional<UrlPreviewTarget> &target() const { return m_target; }
    const QList<UrlCapture> &captures() const { return m_captures; }

    double zoom() const { return m_zoom.zoom; }
    int zoomPercent() const { return m_zoom.percent(); }
    double imageLeft() const;
    double imageTop() const { return m_zoom.pan.y(); }
    double imageWidth() const { return std::max(1.0, m_zoom.viewport.width() * m_zoom.zoom); }
    bool takesDrags() const { return m_zoom.takesDrags(); }

    // The capture rows of the picker: the localised label's key, its icon, and its save date in
    // `locale` ("" when it has none that reads as a date).
    Q_INVOKABLE QString captureLabelKey(int index) const;
    Q_INVOKABLE QString captureIcon(int index) const;
    Q_INVOKABLE QString captureDate(int index, const QString &locale) const;

    Q_INVOKABLE void showLive() { setMode(false); }
    Q_INVOKABLE void showArchive() { setMode(true); }
    Q_INVOKABLE void chooseCapture(int index);
    Q_INVOKABLE void retry();
    // The web view loaded its page, or could not.
    Q_INVOKABLE void pageLoaded();
    Q_INVOKABLE void pageFailed();
    Q_INVOKABLE void copyLink() const;
    // Only an http(s) address goes to the browser.
    Q_INVOKABLE void openInBrowser() const;

    Q_INVOKABLE void setViewport(double width, double height);
    Q_INVOKABLE void zoomIn() { setZoom(m_zoom.zoom + ArchiveZoom::kButtonStep); }
    Q_INVOKABLE void zoomOut() { setZoom(m_zoom.zoom - ArchiveZoom::kButtonStep); }
    Q_INVOKABLE void resetZoom() { setZoom(1.0); }
    Q_INVOKABLE void wheel(double dx, double dy, bool control, double x, double y);
    Q_INVOKABLE void drag(double dx, double dy);
    Q_INVOKABLE void measured(double width, double height);

    // Tests answer the children list themselves.
    void setSend(LoopbackSend send) { m_send = std::move(send); }

signals:
    void hasTargetChanged();
    void titleChanged();
    void sourceUrlChanged();
    void isEmbedChanged();
    void faviconUrlChanged();
    void hasArchiveChanged();
    void archiveModeChanged();
    void loadingChanged();
    void failedChanged();
    void showsCaptureChanged();
    void captureSourceChanged();
    void captureCountChanged();
    void livePageChanged();
    void capturePageChanged();
    void hasPageChanged();
    void hasCapturePageChanged();
    void capturePdfChanged();
    void chosenIndexChanged();
    void zoomPercentChanged();
    void imageLeftChanged();
    void imageTopChanged();
    void imageWidthChanged();
    void takesDragsChanged();
    void zoomChanged();
    // After "Copy link", for the toast.
    void linkCopied();

private:
    void assetShown() override;
    void serverStateChanged() override;
    void followed() override;
    void selectionChanged(const QString &assetId);
    void resetFor(std::optional<UrlPreviewTarget> target);
    std::optional<UrlPreviewTarget> resolve() const;
    std::optional<QString> fileUrlFor(const QString &assetId) const;
    void setMode(bool archive);
    void setZoom(double z);
    void takeCapture(const UrlCapture &capture);
    void publishSelection();
    QCoro::Task<void> load();
    QCoro::Task<QList<UrlCapture>> loadCaptures(QString serverUrl, QString assetId);
    QCoro::Task<LoopbackReply> fetch(QUrl url);
    QCoro::Task<void> showPage(quint64 generation);
    QCoro::Task<void> showOwnFile();
    void dropHeldPage();

    std::optional<QString> m_links;
    QString m_serverUrl;
    std::optional<UrlPreviewTarget> m_target;
    QList<UrlCapture> m_captures;
    std::optional<QString> m_chosenId;
    bool m_archiveMode = false;
    bool m_autoSwitched = false;
    bool m_loading = true;
    bool m_failed = false;
    QUrl m_livePage;
    QUrl m_capturePage;
    QUrl m_capturePdf;
    quint64 m_generation = 0;
    ArchiveZoom m_zoom;
    LoopbackSend m_send;
    QPointer<QNetworkAccessManager> m_network;
    PropertyNotifier m_notifier;
};
