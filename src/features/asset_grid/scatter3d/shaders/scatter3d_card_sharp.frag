#version 440
// A sharp 3D card drawn from its layer: one tap, its contrast about middle grey on premultiplied
// colour (c × rgb + (1 − c) × 128/255 × alpha) and its rounded corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float contrast;
    vec2 blurStep; // unused here: the blurred card's shader shares this block
    vec2 itemSize;
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 c = texture(source, qt_TexCoord0);
    c.rgb = clamp(contrast * c.rgb + (1.0 - contrast) * (128.0 / 255.0) * c.a, 0.0, c.a);
    // The card's rounded corners, radius 12 in item pixels.
    vec2 p = qt_TexCoord0 * itemSize;
    vec2 q = abs(p - itemSize * 0.5) - (itemSize * 0.5 - vec2(radius));
    float outside = length(max(q, 0.0)) - radius;
    c *= clamp(0.5 - outside, 0.0, 1.0);
    fragColor = c * qt_Opacity;
}
