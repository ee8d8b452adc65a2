#version 440
// The 3D card's depth of field and contrast in one pass over its layer. The layer is drawn at a
// resolution reduced with the blur, so the fixed kernel (sigma of about one step) costs the same
// for every sigma: the 5 × 5 binomial read as 3 × 3 filtered taps, each side pair of weights
// 4 and 1 taken at once 1.2 steps out. Contrast scales each colour about middle grey, on
// premultiplied colour: c × rgb + (1 − c) × 128/255 × alpha.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float contrast;
    vec2 blurStep; // one kernel step in texture coordinates
    vec2 itemSize;
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    const float offsets[3] = float[](-1.2, 0.0, 1.2);
    const float w[3] = float[](5.0, 6.0, 5.0);
    vec4 c = vec4(0.0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            c += texture(source, qt_TexCoord0 + vec2(offsets[i], offsets[j]) * blurStep) * (w[i] * w[j]);
    c /= 256.0;
    c.rgb = clamp(contrast * c.rgb + (1.0 - contrast) * (128.0 / 255.0) * c.a, 0.0, c.a);
    // The card's rounded corners, radius 12 in item pixels.
    vec2 p = qt_TexCoord0 * itemSize;
    vec2 q = abs(p - itemSize * 0.5) - (itemSize * 0.5 - vec2(radius));
    float outside = length(max(q, 0.0)) - radius;
    c *= clamp(0.5 - outside, 0.0, 1.0);
    fragColor = c * qt_Opacity;
}
