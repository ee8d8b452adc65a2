// The detail view's pinned media tools: the tools the user pinned that the shown asset can use,
// in the pinned order, each started with one press (after the unsaved-region question while
// the regions tool runs) and unpinned from its menu.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "widgets/asset_view_state.h"
#include "features/media_tools/model/media_tool_catalog.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class DialogHost;
template<class T> class AsyncProvider;
struct Asset;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

namespace pinnedtools {
// The pinned ids in their order, mapped to the tools exposed for the asset's kind; unknown,
// hidden and unsupported ids are skipped.
QList<MediaToolDescriptor> barTools(const QStringList &pinnedIds, bool betaFeaturesEnabled, MediaAssetKind kind);
} // namespace pinnedtools

struct PinnedToolButton {
    QString toolId;
    QString title;
    QString icon;
    bool operator==(const PinnedToolButton &) const = default;
};

class PinnedToolButtons : public ListModel<PinnedToolButton> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pinned tools bar")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit PinnedToolButtons(QObject *parent = nullptr);
};

class PinnedMediaToolsBarState : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PinnedToolButtons *buttons READ buttons CONSTANT)

public:
    explicit PinnedMediaToolsBarState(QObject *parent = nullptr);
    ~PinnedMediaToolsBarState() override;

    PinnedToolButtons *buttons() const { return m_buttons; }

    // Starts the tool on the asset (again on its first section when it runs already).
    Q_INVOKABLE void press(const QString &toolId);
    Q_INVOKABLE void unpin(const QString &toolId);

signals:

private:
    void follow() override;
    void rebuild();

    PinnedToolButtons *m_buttons;
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_record;
    PropertyNotifier m_notifier;
};
