#version 440
// The 3D backdrop's vignette: a radial gradient around `centre` (relative to the area) with a
// radius in pixels; clear up to 0.08, the tint at 80 % of the overlay at 0.45 and at the full
// overlay at 1.0, premultiplied.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 centre;
    float radius;
    vec2 areaSize;
    vec4 tint;
    float overlay;
};

void main()
{
    float t = length((qt_TexCoord0 - centre) * areaSize) / max(radius, 1.0);
    float a;
    if (t <= 0.08)
        a = 0.0;
    else if (t <= 0.45)
        a = mix(0.0, overlay * 0.8, (t - 0.08) / 0.37);
    else
        a = mix(overlay * 0.8, overlay, clamp((t - 0.45) / 0.55, 0.0, 1.0));
    fragColor = vec4(tint.rgb * a, a) * qt_Opacity;
}
