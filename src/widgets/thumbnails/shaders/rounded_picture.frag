#version 440

layout(location = 0) in vec2 uv;
layout(location = 1) in vec2 offset;
layout(location = 2) in vec3 shape;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};
layout(binding = 1) uniform sampler2D picture;

void main()
{
    // The distance to the rounded box's edge, negative inside; a pixel's coverage ramps over one
    // screen pixel whatever the view's zoom, so the corners stay smooth.
    vec2 q = abs(offset) - shape.xy + shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - shape.z;
    float coverage = clamp(0.5 - d / max(fwidth(d), 0.0001), 0.0, 1.0);
    fragColor = texture(picture, uv) * (coverage * qt_Opacity);
}
