import QtQuick

// Holds a Shape that is made again each time this item joins a window. Qt's software Shape
// renderer keeps a pointer to the scene node it last filled. When the shape leaves its window
// (a popup closing) that node is freed; when the shape comes back and its new node lands at the
// same address, the renderer takes it for the old one, skips filling it and writes through its
// empty list on the next frame. A new Shape starts with no node, so it always fills it.
// The Shape is given inline as `sourceComponent` and reads its file's ids through the context
// (Qt 6.4 refuses bound components in Loaders), so each such block excuses "unqualified"; for
// the same reason a file whose components are bound cannot hold one.
Loader {
    active: Window.window !== null
}
