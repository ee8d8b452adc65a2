import QtQml

// One option of a QuontaChoiceList: the value it stands for, its label and a Material icon name.
QtObject {
    property var value
    property string label
    property string icon
}
