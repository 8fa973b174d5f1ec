@effect 1
// The glow sources, drawn into the glow map with their own texture at full brightness.
@technique tech_glow_20_20
@pass
@vertex
out vec2 uv;
void main() {
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 t = texture(tex0, uv);
    fragColour = vec4(t.rgb * gColourMultiplier.rgb, 1.0);
}

@technique tech_glow_11_11
@pass
@vertex
out vec2 uv;
void main() {
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
in vec2 uv;
out vec4 fragColour;
void main() {
    fragColour = vec4(texture(tex0, uv).rgb, 1.0);
}
