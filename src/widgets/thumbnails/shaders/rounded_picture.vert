#version 440

layout(location = 0) in vec4 qt_VertexPosition;
layout(location = 1) in vec2 qt_VertexTexCoord;
// The point from the box's centre, and the box's half size and corner radius, in the item's units:
// attributes rather than uniforms, so pictures of any size merge into one batch.
layout(location = 2) in vec2 fromCentre;
layout(location = 3) in vec3 box;

layout(location = 0) out vec2 uv;
layout(location = 1) out vec2 offset;
layout(location = 2) out vec3 shape;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};

void main()
{
    uv = qt_VertexTexCoord;
    offset = fromCentre;
    shape = box;
    gl_Position = qt_Matrix * qt_VertexPosition;
}
