@effect 1
// One half of the glow blur: a nine-tap Gaussian across the quarter-size glow map. The
// rectangle comes in screen pixels; g_pixelRatio_x and g_pixelRatio_y are one over the size
// of the map that is read, which is also the size of the target.
@prelude
const float weights[5] = float[](0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162);

@technique tech_glowBlur_x_20_20
@pass
@vertex
out vec2 uv;
void main() {
    uv = inTex0;
    vec2 clip = vec2(inPosition.x * 2.0 * g_pixelRatio_x - 1.0, 1.0 - inPosition.y * 2.0 * g_pixelRatio_y);
    gl_Position = gfxClipPosition(vec4(clip, 0.0, 1.0));
}
@fragment
in vec2 uv;
out vec4 fragColour;
void main() {
    vec2 step = vec2(g_pixelRatio_x, 0.0);
    vec3 sum = texture(tex0, uv).rgb * weights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(tex0, uv + step * float(i)).rgb * weights[i];
        sum += texture(tex0, uv - step * float(i)).rgb * weights[i];
    }
    fragColour = vec4(sum, 1.0);
}
