import QtQuick

// How an item's layer is drawn when every pixel of it is opaque: without blending. The scene
// graph then draws it among the opaque pictures, front to back, so what lies under it is never
// shaded, and the layer itself writes its pixels without reading the ones beneath. A layer is
// otherwise blended whole, a full pass over its area each frame. Not for the software scene
// graph, which runs no shaders.
ShaderEffect {
    blending: false
}
