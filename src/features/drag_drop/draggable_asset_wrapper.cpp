/*
 * Runs a Qt drag for a grid card, carrying asset ids and, where it exists on disk, the card's own
 * file. startDrag defers to runDrag, which takes its data from payload, draws a picture from a
 * window grab and stays in exec until the drag ends. The window's DragState is switched on before
 * exec and off after it, while m_pending and m_dragging keep a second start out. Card and scope
 * can both be destroyed during exec, so both are watched through QPointer.
 */
#include "draggable_asset_wrapper.h"

#include "asset_action_rules.h"
#include "core/assets/assets_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/asset_filter_ext.h"
#include "core/utils/qml_facade.h"
#include "drag_state.h"
#include "draggable_asset_data.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"

#include <QDrag>
#include <QQmlEngine>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDrag, "quonta.drag")

DraggableAssetWrapper::DraggableAssetWrapper(QQuickItem *parent) : QQuickItem(parent) {}

void DraggableAssetWrapper::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    emit assetIdChanged();
}

void DraggableAssetWrapper::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

std::optional<DraggableAssetWrapper::Payload> DraggableAssetWrapper::payload() const
{
    if (!m_scope || m_assetId.isEmpty())
        return std::nullopt;
    AppScope &scope = *m_scope;
    // Only a loaded list can refuse the card: while the provider has no value, the drag goes
    // ahead.
    const auto &missing = AssetsScope::of(scope).missingAssetsProvider()->peek();
    if (missing.hasValue() && missing.value().contains(m_assetId))
        return std::nullopt;
    const QStringList ids = idsForAction(GridScope::of(scope).gridSelectionProvider()->selectedIds(), m_assetId);
    Payload out{DraggableAssetData::of(ids, AssetFilterExt::folderId(NavigationScope::of(scope).filterProvider()->state())), std::nullopt};
    // Only the card's own asset is offered as a file, and only while the grid holds it.
    const AssetGridState &grid = GridScope::of(scope).assetGridProvider()->state();
    if (!grid.assets)
        return out;
    for (const Asset &asset : *grid.assets) {
        if (asset.id != m_assetId)
            continue;
        const QString folder = RuntimeScope::of(scope).libraryPathSyncProvider()->state().value_or(QString());
        // The path is checked on disk; when the file is absent the ids are still carried, so drops
        // inside the window keep working.
        const QString path = absoluteAssetPath(folder, asset);
        if (QFileInfo::exists(path))
            out.file = DragFile{path, asset.mimeType};
        else
            qCDebug(lcDrag).noquote() << "External drag source missing for" << m_assetId;
        break;
    }
    return out;
}

QImage DraggableAssetWrapper::preview(const QImage &card, int count)
{
    // A null card gets a half-transparent grey 96 by 96 square, so there is always a picture to
    // drag.
    QImage image = card.isNull() ? QImage(96, 96, QImage::Format_ARGB32_Premultiplied) : card.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (card.isNull())
        image.fill(QColor(128, 128, 128, 160));
    // Scaled before the badge is drawn, so the count does not shrink with the card: 480 by 360
    // becomes 240 by 180.
    if (image.width() > 240 || image.height() > 240)
        image = image.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (count <= 1)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString label = QString::number(count);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    // The label gets 18 of padding but at least 32 of width: an advance of 10 gives 28, raised to
    // 32, which with the radius of 16 is a circle; 30 gives 48, a pill.
    const int width = std::max(32, painter.fontMetrics().horizontalAdvance(label) + 18);
    const QRectF badge((image.width() - width) / 2.0, (image.height() - 32) / 2.0, width, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE5, 0x39, 0x35));
    painter.drawRoundedRect(badge, 16, 16);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, label);
    return image;
}

void DraggableAssetWrapper::startDrag()
{
    // A drag of a card cannot join one already running.
    if (m_pending || m_dragging)
        return;
    m_pending = true;
    // With this item as the context, the timer's call is dropped if the card is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        runDrag();
    });
}

void DraggableAssetWrapper::runDrag()
{
    if (!m_scope)
        return;
    QPointer<AppScope> scope = m_scope;
    DragState &state = DragState::of(*scope);
    std::optional<Payload> carried;
    try {
        carried = payload();
    } catch (const std::exception &e) {
        qCDebug(lcDrag).noquote() << "Error building the drag of" << m_assetId << ":" << e.what();
        state.endDrag();
        return;
    }
    if (!carried) {
        state.endDrag();
        if (auto *toasts = quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)))
            toasts->showMessage(Localization::textsFor(this).dragMissingFile());
        return;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(new AssetDragMimeData(carried->data, carried->file));
    QImage card;
    if (QQuickWindow *w = window()) {
        const QRectF box = mapRectToScene(boundingRect());
        const QImage whole = w->grabWindow();
        const qreal ratio = whole.devicePixelRatio();
        // The grab is in device pixels, the box in scene units: at ratio 2, a card at (10, 20)
        // sized 100 by 80 is cut from (20, 40) at 200 by 160.
        card = whole.copy(QRectF(box.topLeft() * ratio, box.size() * ratio).toRect());
    }
    const QImage picture = preview(card, carried->data.count);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    m_dragging = true;
    emit draggingChanged();
    state.startDrag();
    QPointer<DraggableAssetWrapper> self(this);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The local scope pointer still names the scope the drag began in, even if setScope ran
    // meanwhile. This comes before the self check so the flag is cleared even when the card is
    // gone.
    if (scope)
        DragState::of(*scope).endDrag();
    if (!self)
        return;
    m_dragging = false;
    emit draggingChanged();
    drag->deleteLater();
}

AppScope *DraggableAssetWrapper::scope() const { return m_scope; }
