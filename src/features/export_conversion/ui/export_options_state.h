// The export options dialog without its drawing: the chosen format, resize, quality, target
// size, background, library save and destination; the plan it asks the engine for, its review,
// and the start. Once the engine runs the job, the controller is handed to `onStarted` and the
// dialog closes (`handedOff`); an export never stays behind in a closed dialog.
#pragma once

#include "application/export_controller.h"
#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppLocalizations;
class AppScope;
class AssetThumbnailSources;

Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")

namespace ExportConversion {

enum class ExportResizeMode { none, fit, longestEdge, scale };

// One asset of the export as the dialog lists it.
struct ExportAssetRow {
    Q_GADGET
    QML_VALUE_TYPE(exportAssetRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool known MEMBER known)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(bool missing MEMBER missing)
    Q_PROPERTY(QString mimeType MEMBER mimeType)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString typeLine MEMBER typeLine)
    Q_PROPERTY(QString proposedLine MEMBER proposedLine)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(bool noteIsError MEMBER noteIsError)
    Q_PROPERTY(int sourceWidth MEMBER sourceWidth)
    Q_PROPERTY(int sourceHeight MEMBER sourceHeight)
    Q_PROPERTY(int outputWidth MEMBER outputWidth)
    Q_PROPERTY(int outputHeight MEMBER outputHeight)
    Q_PROPERTY(bool draggable MEMBER draggable)
public:
    QString id;
    bool known = false;
    bool active = false;
    bool missing = false;
    QString mimeType;
    QString name;
    QString typeLine;
    QString proposedLine;
    // "Unavailable", "Animated image" or "Unsupported format"; "Loading..." or "Needs review"
    // for an asset not known.
    QString note;
    bool noteIsError = false;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    // The preview's handle resizes it.
    bool draggable = false;
    bool operator==(const ExportAssetRow &) const = default;
};

// One item of a plan or job as a dense row.
struct ExportResultRow {
    Q_GADGET
    QML_VALUE_TYPE(exportResultRow)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString saveError MEMBER saveError)
    Q_PROPERTY(QString outputPath MEMBER outputPath)
public:
    QString title;
    QString summary;
    QString message;
    QString saveError;
    QString outputPath;
    bool operator==(const ExportResultRow &) const = default;
    static ExportResultRow of(const AppLocalizations &texts, const ExportEntry &entry);
};

// A job item's message with the engine's fixed codes told in the user's language.
QString itemMessageText(const AppLocalizations &texts, const QString &message);

// Everything the form shows, replaced whole on each change.
struct ExportFormView {
    Q_GADGET
    QML_VALUE_TYPE(exportFormView)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool converting MEMBER converting)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(int unavailableCount MEMBER unavailableCount)
    Q_PROPERTY(QList<QString> formats MEMBER formats)
    Q_PROPERTY(QString format MEMBER format)
    Q_PROPERTY(bool videoFormat MEMBER videoFormat)
    Q_PROPERTY(bool originalOnly MEMBER originalOnly)
    Q_PROPERTY(QString destination MEMBER destination)
    Q_PROPERTY(QString destinationError MEMBER destinationError)
    Q_PROPERTY(bool choosingDestination MEMBER choosingDestination)
    Q_PROPERTY(bool editable MEMBER editable)
    Q_PROPERTY(bool showScopeMenu MEMBER showScopeMenu)
    Q_PROPERTY(bool perAsset MEMBER perAsset)
    Q_PROPERTY(bool thisAssetEnabled MEMBER thisAssetEnabled)
    Q_PROPERTY(QString resizeMode MEMBER resizeMode)
    Q_PROPERTY(QString widthText MEMBER widthText)
    Q_PROPERTY(QString heightText MEMBER heightText)
    Q_PROPERTY(QString edgeText MEMBER edgeText)
    Q_PROPERTY(QString scaleText MEMBER scaleText)
    Q_PROPERTY(QString targetText MEMBER targetText)
    Q_PROPERTY(int widthLimit MEMBER widthLimit)
    Q_PROPERTY(int heightLimit MEMBER heightLimit)
    Q_PROPERTY(int edgeLimit MEMBER edgeLimit)
    Q_PROPERTY(int quality MEMBER quality)
    Q_PROPERTY(bool showQuality MEMBER showQuality)
    Q_PROPERTY(bool showAddToLibrary MEMBER showAddToLibrary)
    Q_PROPERTY(bool addToLibrary MEMBER addToLibrary)
    Q_PROPERTY(bool jpeg MEMBER jpeg)
    Q_PROPERTY(bool advancedExpanded MEMBER advancedExpanded)
    Q_PROPERTY(bool targetEnabled MEMBER targetEnabled)
    Q_PROPERTY(bool mayHaveTransparency MEMBER mayHaveTransparency)
    Q_PROPERTY(bool whiteBackground MEMBER whiteBackground)
    Q_PROPERTY(QString formError MEMBER formError)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(bool hasPlan MEMBER hasPlan)
    Q_PROPERTY(bool planHasExclusions MEMBER planHasExclusions)
    Q_PROPERTY(bool allowExcluded MEMBER allowExcluded)
    Q_PROPERTY(QString error MEMBER error)
    Q_PROPERTY(bool statusVisible MEMBER statusVisible)
    Q_PROPERTY(bool canSubmit MEMBER canSubmit)
    Q_PROPERTY(bool closable MEMBER closable)
public:
    bool loading = false;
    bool converting = false;
    int count = 1;
    int unavailableCount = 0;
    QList<QString> formats;
    QString format;
    bool videoFormat = false;
    bool originalOnly = false;
    QString destination;
    QString destinationError;
    bool choosingDestination = false;
    // No plan and the controller idle: the options may change.
    bool editable = true;
    bool showScopeMenu = false;
    bool perAsset = false;
    bool thisAssetEnabled = false;
    QString resizeMode;
    QString widthText;
    QString heightText;
    QString edgeText;
    QString scaleText;
    QString targetText;
    int widthLimit = 20000;
    int heightLimit = 20000;
    int edgeLimit = 20000;
    int quality = 90;
    bool showQuality = false;
    bool showAddToLibrary = false;
    bool addToLibrary = false;
    bool jpeg = false;
    bool advancedExpanded = false;
    bool targetEnabled = false;
    bool mayHaveTransparency = false;
    bool whiteBackground = true;
    QString formError;
    bool busy = false;
    bool hasPlan = false;
    bool planHasExclusions = false;
    bool allowExcluded = false;
    QString error;
    bool statusVisible = false;
    bool canSubmit = false;
    bool closable = true;
    bool operator==(const ExportFormView &) const = default;
};

class ExportOptionsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the export flow")
    Q_PROPERTY(ExportConversion::ExportFormView form READ form NOTIFY formChanged)
    Q_PROPERTY(QList<ExportConversion::ExportAssetRow> assets READ assets NOTIFY assetsChanged)
    // The asset the preview shows: the active one, else the first.
    Q_PROPERTY(ExportConversion::ExportAssetRow focused READ focused NOTIFY focusedChanged)
    // The plan's items while some cannot be exported.
    Q_PROPERTY(QList<ExportConversion::ExportResultRow> planRows READ planRows NOTIFY planRowsChanged)
    Q_PROPERTY(bool handedOff READ handedOff NOTIFY handedOffChanged)
public:
    static constexpr int kMaxSide = 20000;
    static constexpr int kMaxTargetKilobytes = 131072;

    struct Dependencies {
        // Distinct, in the order the export was opened with.
        QStringList ids;
        QList<Asset> assets;
        std::optional<QString> destination;
        // Reads an asset the caller did not have; none when it cannot be read.
        std::function<QCoro::Task<std::optional<Asset>>(QString id)> loadAsset;
        // The folder picker, starting at the current destination; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QString current)> chooseDestination;
        // Takes the started export over; called once.
        std::function<void(ExportController *)> onStarted;
        // A fresh controller (tests script its engine); the engine's when unset.
        std::function<ExportController *()> makeController;
        std::function<const AppLocalizations &()> texts;
        // For the pictures of the assets.
        QPointer<AppScope> scope;
    };

    explicit ExportOptionsState(Dependencies dependencies, QObject *parent = nullptr);
    ~ExportOptionsState() override;

    ExportFormView form() const { return m_form; }
    QList<ExportAssetRow> assets() const { return m_assetRows; }
    ExportAssetRow focused() const { return m_focused; }
    QList<ExportResultRow> planRows() const { return m_planRows; }
    bool handedOff() const { return m_handedOff; }
    ExportController *controller() const { return m_controller; }
    QStringList ids() const;
    // The recipe the form describes now.
    ExportRecipe recipe() const;

    Q_INVOKABLE void setFormat(const QString &name);
    Q_INVOKABLE void setResizeEnabled(bool on);
    Q_INVOKABLE void setResizeMode(const QString &mode);
    // "width" or "height": the other side follows the source's proportions.
    Q_INVOKABLE void editDimension(const QString &side, const QString &text);
    Q_INVOKABLE void editEdge(const QString &text);
    Q_INVOKABLE void editScale(const QString &text);
    Q_INVOKABLE void editTarget(const QString &text);
    // The preview's handle: a percentage of the source.
    Q_INVOKABLE void dragResize(int percent);
    Q_INVOKABLE void setQuality(int quality);
    Q_INVOKABLE void setTargetEnabled(bool on);
    Q_INVOKABLE void setAddToLibrary(bool on);
    Q_INVOKABLE void setWhiteBackground(bool white);
    Q_INVOKABLE void toggleAdvanced();
    Q_INVOKABLE void selectAsset(const QString &id);
    Q_INVOKABLE void selectResizeScope(bool perAsset);
    Q_INVOKABLE void setAllowExcluded(bool allow);
    Q_INVOKABLE void chooseDestination();
    // The Export button: asks for the plan, or starts a plan under review.
    Q_INVOKABLE void submit();
    // Back from the review to the options, every choice kept.
    Q_INVOKABLE void editOptions();
    // The dialog was closed: a plan still being checked never starts.
    Q_INVOKABLE void close();
    Q_INVOKABLE bool accepts(const QString &text, int maximum) const;
    // The window's language changed: the rows say it again.
    Q_INVOKABLE void refreshTexts() { rebuild(); }
    Q_INVOKABLE void showThumbnail(AssetThumbnailSources *sources, const QString &id) const;

signals:
    void formChanged();
    void assetsChanged();
    void focusedChanged();
    void planRowsChanged();
    void handedOffChanged();

private:
    const Asset *known(const QString &id) const;
    ExportFormat format() const { return m_format; }
    bool converting() const { return m_format != ExportFormat::original; }
    bool convertible(const QString &id) const;
    const Asset *referenceAsset() const;
    int convertibleCount() const;
    int resizeLimit(bool width) const;
    std::optional<ExportResizeOptions> readResize() const;
    ExportResizeOptions ruleFor(const QString &id) const;
    void storeResize();
    void seedSourceDimensions();
    void loadResizeControls();
    void resizeEdited();
    bool validate();
    void newController();
    void controllerChanged();
    QCoro::Task<void> loadMissingAssets();
    QCoro::Task<void> prepareAndStart(ExportRecipe recipe);
    QCoro::Task<void> chooseDestinationTask();
    ExportAssetRow rowOf(const QString &id) const;
    void rebuild();

    Dependencies m_deps;
    QHash<QString, Asset> m_assets;
    ExportFormat m_format = ExportFormat::original;
    ExportResizeMode m_mode = ExportResizeMode::none;
    bool m_white = true;
    bool m_targetEnabled = false;
    bool m_addToLibrary = false;
    int m_quality = 90;
    bool m_advanced = false;
    bool m_loading = false;
    std::optional<QString> m_activeId;
    bool m_perAsset = false;
    bool m_resizeEdited = false;
    ExportResizeOptions m_globalResize;
    QMap<QString, ExportResizeOptions> m_overrides;
    QPointer<ExportController> m_controller;
    std::optional<QString> m_destination;
    bool m_choosing = false;
    bool m_handedOff = false;
    bool m_closed = false;
    QString m_destinationError;
    QString m_formError;
    QString m_width = QStringLiteral("1920");
    QString m_height = QStringLiteral("1080");
    QString m_edge = QStringLiteral("1920");
    QString m_scale = QStringLiteral("100");
    QString m_target = QStringLiteral("500");

    ExportFormView m_form;
    QList<ExportAssetRow> m_assetRows;
    ExportAssetRow m_focused;
    QList<ExportResultRow> m_planRows;
    PropertyNotifier m_notifier;
};

} // namespace ExportConversion
