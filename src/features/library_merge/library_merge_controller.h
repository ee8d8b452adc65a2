// The merge dialog's state and operations: choose another library, list its assets, choose
// some, then merge it whole or import the chosen ones. The engine does the copying.
#pragma once

#include "core/utils/property_notifier.h"
#include "library_merge_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class DialogHost;

// The source's assets as the asset list shows them, with whether each is chosen.
class LibraryMergeAssetModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through LibraryMergeController.assets")
public:
    enum Role { AssetIdRole = Qt::UserRole + 1, FilenameRole, DetailsRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setAssets(const QList<Asset> &assets, const QSet<QString> &selected);
    void setSelected(const QSet<QString> &selected);

private:
    QList<Asset> m_assets;
    QSet<QString> m_selected;
};

class LibraryMergeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by LibraryMergeDialog::show")
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY hasSourceChanged)
    Q_PROPERTY(QString sourceLibraryPath READ sourceLibraryPathText NOTIFY sourceLibraryPathChanged)
    Q_PROPERTY(QString sourceDisplayName READ sourceDisplayName NOTIFY sourceDisplayNameChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isQueryingAssets READ isQueryingAssets NOTIFY isQueryingAssetsChanged)
    Q_PROPERTY(int sourceAssetCount READ sourceAssetCount NOTIFY sourceAssetCountChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY hasReportChanged)
    Q_PROPERTY(double reportImportedCount READ reportImportedCount NOTIFY reportImportedCountChanged)
    Q_PROPERTY(double reportSkippedCount READ reportSkippedCount NOTIFY reportSkippedCountChanged)
    Q_PROPERTY(QStringList reportErrors READ reportErrors NOTIFY reportErrorsChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(LibraryMergeAssetModel *assets READ assets CONSTANT)

public:
    // Brings every library view in line after the engine copied into the open library.
    using LibraryRefresh = std::function<QCoro::Task<void>()>;

    struct Dependencies {
        // Empty: nothing reloads, the views catch up on the engine's events.
        LibraryRefresh refresh;
        // The window's dialogs, for the source's folder chooser; none: nothing is chosen.
        DialogHost *dialogs = nullptr;
    };

    explicit LibraryMergeController(Dependencies dependencies, QObject *parent = nullptr);

    const LibraryMergeState &state() const { return m_state; }

    Q_INVOKABLE void reset();
    // Sets the source, clears the list, the selection, the report and the error, and starts
    // listing the source's assets without waiting.
    Q_INVOKABLE void selectSourceLibrary(const QString &libraryFolder);
    // Picks an existing library folder in a chooser titled `title` and makes it the source.
    Q_INVOKABLE void pickSource(const QString &title);
    QCoro::Task<void> loadSourceAssets();
    Q_INVOKABLE void toggleAssetSelection(const QString &assetId);
    Q_INVOKABLE void selectAllAssets();
    Q_INVOKABLE void deselectAllAssets();
    QCoro::Task<void> executeMerge();
    QCoro::Task<void> executeImportSelected();

    // The views start the operations above and follow the state.
    Q_INVOKABLE void startLoadingSourceAssets();
    Q_INVOKABLE void startMerge();
    Q_INVOKABLE void startImportSelected();

    bool hasSource() const { return m_state.sourceLibraryPath.has_value(); }
    QString sourceLibraryPathText() const { return m_state.sourceLibraryPath.value_or(QString()); }
    QString sourceDisplayName() const;
    bool isLoading() const { return m_state.isLoading; }
    bool isQueryingAssets() const { return m_state.isQueryingAssets; }
    int sourceAssetCount() const { return int(m_state.sourceAssets.size()); }
    int selectedCount() const { return int(m_state.selectedAssetIds.size()); }
    bool hasReport() const { return m_state.report.has_value(); }
    double reportImportedCount() const { return m_state.report ? m_state.report->importedCount : 0; }
    double reportSkippedCount() const { return m_state.report ? m_state.report->skippedCount : 0; }
    QStringList reportErrors() const { return m_state.report ? QStringList(m_state.report->errors) : QStringList(); }
    bool hasError() const { return m_state.errorMessage.has_value(); }
    QString errorMessageText() const { return m_state.errorMessage.value_or(QString()); }
    LibraryMergeAssetModel *assets() const { return m_assets; }

signals:
    void hasSourceChanged();
    void sourceLibraryPathChanged();
    void sourceDisplayNameChanged();
    void isLoadingChanged();
    void isQueryingAssetsChanged();
    void sourceAssetCountChanged();
    void selectedCountChanged();
    void hasReportChanged();
    void reportImportedCountChanged();
    void reportSkippedCountChanged();
    void reportErrorsChanged();
    void hasErrorChanged();
    void errorMessageChanged();

private:
    void setState(LibraryMergeState next);
    QCoro::Task<void> copyFromSource(bool wholeLibrary);

    LibraryMergeState m_state;
    PropertyNotifier m_notifier;
    QSet<QString> m_selected; // m_state.selectedAssetIds, for lookups
    LibraryMergeAssetModel *m_assets;
    Dependencies m_deps;
    // Raised by every new source and every reset: listings of an earlier one are dropped.
    quint64 m_generation = 0;
};
