@effect 1
// The light on the water drawn over it at the "High" and "Medium" qualities, blended: where
// the shadow map puts the water in shadow it is darkened, in the sun the caustics add a soft
// shimmer. tex0 the caustic frame, tex1 the mask. Without a shadow map (g_shadow_mapSize 0) only the shimmer.
@param float g_currentTime = 0
@prelude
float waterShadow(vec3 worldPos) {
    if (g_shadow_mapSize <= 0.0) return 1.0;
    vec4 s = g_shadowerTransform * vec4(worldPos, 1.0);
    vec3 p = s.xyz / s.w;
    vec2 uv = vec2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y) + 0.5 * g_shadow_mapTexelSize;
    if (uv.x <= 0.0 || uv.x >= 1.0 || uv.y <= 0.0 || uv.y >= 1.0) return 1.0;
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) {
            float stored = texture(shadowMapTex, uv + vec2(float(x), float(y)) * g_shadow_mapTexelSize).r;
            lit += (stored >= 1.0 || p.z <= stored + 0.004) ? 1.0 : 0.0;
        }
    return lit / 9.0;
}
// The mask at a point of its square; beyond the square the mask's edge goes on. Where that edge
// is dry (black) there is no water beyond it: the caller draws the fragment with alpha 0 (the
// water is alpha-blended, so the pixel keeps its colour, and the depth it writes is the
// surface's own, already there), so a pond does not spread its plane past the site's ground.
// The fragment is not discarded: without a discard the rasteriser tests the depth before it
// runs the program, and the water behind the ground costs nothing.
float maskDepth(vec2 uv, out bool dryBeyond) {
    vec2 inset = 0.5 / vec2(textureSize(tex1, 0));
    float depth = texture(tex1, clamp(uv, inset, 1.0 - inset)).r;
    dryBeyond = (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) && depth < 0.002;
    return depth;
}

@technique tech_lighting_water_high_20_20
@pass
@vertex
out vec3 worldPosition;
out vec2 causticUV;
out vec2 maskUV;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    worldPosition = (g_worldMatrix * p).xyz;
    causticUV = inTex0;
    maskUV = inTex1;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec3 worldPosition;
in vec2 causticUV;
in vec2 maskUV;
out vec4 fragColour;
void main() {
    bool dry;
    maskDepth(maskUV, dry);
    float lit = waterShadow(worldPosition);
    float shimmer = texture(tex0, causticUV).r * 0.10;
    fragColour = dry ? vec4(0.0) : vec4(vec3(lit), mix(0.4, shimmer, lit));
}

@technique tech_lighting_water_high_11_11
@pass
@vertex
out vec2 causticUV;
out vec2 maskUV;
void main() {
    causticUV = inTex0;
    maskUV = inTex1;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
in vec2 causticUV;
in vec2 maskUV;
out vec4 fragColour;
void main() {
    bool dry;
    maskDepth(maskUV, dry);
    fragColour = dry ? vec4(0.0) : vec4(1.0, 1.0, 1.0, texture(tex0, causticUV).r * 0.10);
}
