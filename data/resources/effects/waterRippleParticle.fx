@effect 1
// Ripple rings as particles lying flat on the water (the corner offset in texture pair 1, the
// size in texture pair 2, x), faded by the water's mask (tex1, over the 200 m square around the
// pilot) so that rings end at the shore. Colour = vertex colour x texture 0.

@technique tech_waterRippleParticle_20_20
@pass
@vertex
out vec4 tint;
out vec2 uv;
out vec2 maskUV;
void main() {
    float halfSize = inTex2.x * 0.5;
    vec3 corner = inPosition + vec3(inTex1.x, 0.0, -inTex1.y) * halfSize;
    tint = inColour;
    uv = inTex0;
    maskUV = corner.xz / 20000.0 + 0.5;
    gl_Position = gfxClipPosition(g_viewProjMatrix * vec4(corner, 1.0));
}
@fragment
in vec4 tint;
in vec2 uv;
in vec2 maskUV;
out vec4 fragColour;
void main() {
    vec4 c = tint * texture(tex0, uv);
    c.a *= clamp(texture(tex1, clamp(maskUV, 0.0, 1.0)).r * 4.0, 0.0, 1.0);
    if (c.a <= 1.0 / 255.0) discard;
    fragColour = c;
}

@technique tech_waterRippleParticle_11_11
@pass
@vertex
out vec4 tint;
out vec2 uv;
void main() {
    float halfSize = inTex2.x * 0.5;
    tint = inColour;
    uv = inTex0;
    gl_Position = gfxClipPosition(g_viewProjMatrix * vec4(inPosition + vec3(inTex1.x, 0.0, -inTex1.y) * halfSize, 1.0));
}
@fragment
in vec4 tint;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = tint * texture(tex0, uv);
    if (c.a <= 1.0 / 255.0) discard;
    fragColour = c;
}
