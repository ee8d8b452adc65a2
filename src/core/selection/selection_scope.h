// What the window has selected: the asset in the details panel and the contextual selection the
// side panels follow. Window state, a child of the AppScope; a switch clears the asset.
#pragma once

#include <QObject>

class AppScope;
class ContextualSelectionNotifier;
class SelectedAsset;

class SelectionScope : public QObject {
    Q_OBJECT

public:
    static SelectionScope &of(const AppScope &scope);
    explicit SelectionScope(AppScope &scope);

    SelectedAsset *selectedAssetProvider() const { return m_selectedAsset; }
    ContextualSelectionNotifier *contextualSelectionProvider() const { return m_contextual; }

private:
    ContextualSelectionNotifier *m_contextual = nullptr;
    SelectedAsset *m_selectedAsset = nullptr;
};
