// QML snippets of the kit test; in a file of their own because moc trips over them.
#include <QByteArray>
#include <cstring>

// Hands out QML snippets by exact, case-sensitive name for the kit test to build its window, items
// and dialogs from. Only "host" brings its own imports; for the others the caller has to put the
// import lines in front. Some snippets hold the upper-case markers SELECTED, VARIANT or TARGET_X,
// which the caller must replace with a real value before compiling.
QByteArray piece(const char *name)
{
    // Built once and kept for the whole run. Several snippets add properties of their own, such as
    // taps, presses or answer, that the tests read back; answer starts as "open", so a dialog that
    // has not answered differs from one dismissed without a choice.
    static const struct { const char *name; const char *qml; } pieces[] = {
        {"host", R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Quonta.Widgets
            ApplicationWindow {
                width: 720; height: 480; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
                Item { objectName: "stage"; anchors.fill: parent }
            })"},
        {"hoverableLook", R"(
            QuontaHoverable {
                x: 100; y: 100
                isSelected: SELECTED
                hoverColor: "#336699"; selectedColor: "#993366"
                activeColor: "#00ff00"; idleColor: "#0000ff"
                border: ({ width: 1, color: "#111111" }); hoverBorder: ({ width: 2, color: "#222222" })
                selectedBorder: ({ width: 3, color: "#333333" })
                hoverScale: 1.1; hoverPadding: 6
                Rectangle { width: 120; height: 40; color: "transparent" }
            })"},
        {"hoverableTaps", R"(
            QuontaHoverable {
                x: 100; y: 100
                property int taps: 0
                property var press: null
                tapAction: () => taps++
                secondaryTapAction: (details) => press = details
                Rectangle { width: 80; height: 30; color: "grey" }
            })"},
        {"hoverablePlain", R"(QuontaHoverable { x: 300; y: 100; Rectangle { width: 80; height: 30 } })"},
        {"button", R"(
            QuontaButton {
                x: 100; y: 100
                property int presses: 0
                label: "Export"; icon: "\u2605"
                action: () => presses++
                variant: QuontaButton.Variant.VARIANT
            })"},
        {"tooltip", R"(
            QuontaTooltip {
                x: 300; y: 200
                message: "Open in the viewer"; icon: "\u2605"; preferBelow: true
                Rectangle { width: 60; height: 30; color: "grey" }
            })"},
        {"confirmation", R"(
            GlassConfirmationDialog {
                property var answer: "open"
                title: "Delete folder?"
                message: "The folder and its 12 assets leave the library.\nThe files stay on disk."
                confirmLabel: "Delete"
                onAnswered: (result) => answer = result
            })"},
        {"confirmationPrimary", R"(GlassConfirmationDialog { title: "Forget library?"; message: "x"; confirmLabel: "Forget"; isDestructive: false })"},
        {"input", R"(
            GlassInputDialog {
                property var answer: "open"
                title: "Rename folder"; initialValue: "Holidays"; hintText: "Folder name"
                onAnswered: (result) => answer = result
            })"},
        {"inputEmpty", R"(GlassInputDialog { title: "Rename smart folder"; hintText: "Smart folder name" })"},
        {"windowControls", R"(WindowControls { x: parent ? parent.width - width : 0; y: 0 })"},
        {"sideTooltip", R"(
            QuontaTooltip {
                x: TARGET_X; y: 300
                message: "Add to the favourites of this library"; side: QuontaTooltip.Side.Right
                Rectangle { width: 40; height: 40; radius: 8; color: "grey" }
            })"},
    };
    // The first match wins, so a second entry with the same name would not be reached. The
    // returned array is a copy of the text, and replacing markers in it leaves the table as it
    // was.
    for (const auto &p : pieces)
        if (std::strcmp(p.name, name) == 0)
            return QByteArray(p.qml);
    // An unknown name gives an empty array, not an error here. The caller is then left with
    // nothing but import lines, which create no object.
    return {};
}
