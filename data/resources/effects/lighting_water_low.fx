@effect 1
// The site's water at the "Low" quality in one pass: the water's colour lit by the sun (its
// diffuse light left out where the shadow map puts the water in shadow), the sky's tint and a
// faint caustic shimmer. tex0 the caustic frame, tex1 the mask. Without a shadow map
// (g_shadow_mapSize 0) the water is lit everywhere.
@param float g_currentTime = 0
@prelude
const vec3 deepWater = vec3(0.05, 0.19, 0.24);
const vec3 shallowWater = vec3(0.20, 0.38, 0.33);
const vec3 skyColour = vec3(0.58, 0.70, 0.82);
// 1 lit, 0 in shadow: the shadow map looked up through the shadower's transform.
float waterShadow(vec3 worldPos) {
    if (g_shadow_mapSize <= 0.0) return 1.0;
    vec4 s = g_shadowerTransform * vec4(worldPos, 1.0);
    vec3 p = s.xyz / s.w;
    vec2 uv = vec2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y) + 0.5 * g_shadow_mapTexelSize;
    if (uv.x <= 0.0 || uv.x >= 1.0 || uv.y <= 0.0 || uv.y >= 1.0) return 1.0;
    float stored = texture(shadowMapTex, uv).r;
    return (stored >= 1.0 || p.z <= stored + 0.004) ? 1.0 : 0.0;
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

@technique tech_lighting_water_low_20_20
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
    float lit = waterShadow(worldPosition);
    bool dry;
    float depth = maskDepth(maskUV, dry);
    vec3 light = g_light_ambient.rgb + g_light_diffuse.rgb * (0.25 + 0.45 * lit);
    vec3 body = mix(shallowWater, deepWater, depth) * light;
    vec3 colour = mix(body, skyColour * (0.6 + 0.4 * lit), 0.35);
    colour += texture(tex0, causticUV).rgb * 0.05 * lit * (1.0 - 0.6 * depth);
    fragColour = dry ? vec4(0.0) : vec4(clamp(colour, 0.0, 1.0), 1.0);
}

@technique tech_lighting_water_low_11_11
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
    vec3 body = mix(shallowWater, deepWater, maskDepth(maskUV, dry));
    fragColour = dry ? vec4(0.0) : vec4(mix(body, skyColour, 0.35) + texture(tex0, causticUV).rgb * 0.05, 1.0);
}
