pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme

// The calendar of the window: a month at a time between `firstDate` and `lastDate`, opened on
// `initialDate`; a click on a day answers `picked(date)` and closes, Cancel, Escape or a click
// outside answer nothing.
Popup {
    id: picker
    property date firstDate: new Date(2000, 0, 1)
    property date lastDate: new Date()
    property date initialDate: new Date()
    property int shownMonth: initialDate.getMonth()
    property int shownYear: initialDate.getFullYear()
    readonly property var texts: Localization.current
    signal picked(date day)

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 300
    padding: 0
    Overlay.modal: ModalBarrier { color: Colors.shade(0.25) }
    background: Rectangle {
        radius: 12
        color: Theme.colorScheme.surfaceContainerHighest
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.4)
    }
    onAboutToShow: {
        shownMonth = initialDate.getMonth()
        shownYear = initialDate.getFullYear()
    }

    function step(months: int) {
        let m = shownMonth + months
        let y = shownYear
        while (m < 0) { m += 12; y -= 1 }
        while (m > 11) { m -= 12; y += 1 }
        const first = new Date(y, m, 1)
        const lastOfMonth = new Date(y, m + 1, 0)
        if (lastOfMonth < firstDate || first > lastDate)
            return
        shownMonth = m
        shownYear = y
    }

    contentItem: Column { // qmllint disable deferred-property-id
        padding: 12
        spacing: 6
        Text {
            text: picker.texts.text("datePickerTitle")
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.current.secondaryTextColor
        }
        Row {
            width: 276
            height: 32
            QuontaHoverable {
                objectName: "datePickerPrevious"
                width: 32
                height: 32
                borderRadius: 16
                tapAction: () => picker.step(-1)
                Item {
                    width: 32
                    height: 32
                    MaterialIcon { anchors.centerIn: parent; name: "chevron_left"; size: 18; color: Theme.colorScheme.onSurface }
                }
            }
            Text {
                objectName: "datePickerMonth"
                width: 276 - 64
                height: 32
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Qt.locale(picker.texts.localeName).standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            QuontaHoverable {
                objectName: "datePickerNext"
                width: 32
                height: 32
                borderRadius: 16
                tapAction: () => picker.step(1)
                Item {
                    width: 32
                    height: 32
                    MaterialIcon { anchors.centerIn: parent; name: "chevron_right"; size: 18; color: Theme.colorScheme.onSurface }
                }
            }
        }
        DayOfWeekRow {
            width: 276
            delegate: Text {
                required property int day
                text: Qt.locale(picker.texts.localeName).dayName(day, Locale.ShortFormat)
                horizontalAlignment: Text.AlignHCenter
                font.family: Typography.family
                font.pixelSize: 11
                color: Theme.current.secondaryTextColor
            }
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            width: 276
            month: picker.shownMonth
            year: picker.shownYear
            delegate: Rectangle {
                id: cell
                required property var model
                readonly property bool inMonth: model.month === grid.month
                readonly property bool allowed: {
                    const d = new Date(model.year, model.month, model.day)
                    const first = new Date(picker.firstDate.getFullYear(), picker.firstDate.getMonth(), picker.firstDate.getDate())
                    return d >= first && d <= picker.lastDate
                }
                readonly property bool chosen: model.year === picker.initialDate.getFullYear()
                                               && model.month === picker.initialDate.getMonth()
                                               && model.day === picker.initialDate.getDate()
                implicitWidth: 276 / 7
                implicitHeight: 32
                radius: 16
                color: chosen ? Theme.colorScheme.primary : "transparent"
                border.width: model.today && !chosen ? 1 : 0
                border.color: Theme.colorScheme.primary
                Text {
                    anchors.centerIn: parent
                    text: cell.model.day
                    font.family: Typography.family
                    font.pixelSize: 12
                    opacity: cell.inMonth && cell.allowed ? 1 : 0.3
                    color: cell.chosen ? Theme.colorScheme.onPrimary : Theme.colorScheme.onSurface
                }
            }
            onClicked: day => {
                const d = new Date(day.getFullYear(), day.getMonth(), day.getDate())
                const first = new Date(picker.firstDate.getFullYear(), picker.firstDate.getMonth(), picker.firstDate.getDate())
                if (d < first || d > picker.lastDate)
                    return
                picker.picked(d)
                picker.close()
            }
        }
        Item {
            width: 276
            height: 32
            QuontaButton {
                anchors.right: parent.right
                variant: QuontaButton.Variant.Text
                label: picker.texts.text("datePickerCancel")
                action: () => picker.close()
            }
        }
    }
}
