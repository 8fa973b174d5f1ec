@effect 1
// Lighting by the scene's first light, computed for every pixel: the material's emissive,
// ambient, diffuse and specular colours, texture 0, the colour multiplier of the range and
// the material's opacity; the diffuse and specular parts are left out where the shadow map
// puts the point in shadow. Fragments at or below the alpha reference (2) are discarded, as the
// fixed-function alpha test would.
@prelude
// Texture 0's texel. EFFECT_WHITE_TEXTURE0 is defined in the build of the program that draws
// while stage 0 holds an opaque white texture: every texel is then 1, so the lookup is skipped.
vec4 texel0(vec2 uv) {
#ifdef EFFECT_WHITE_TEXTURE0
    return vec4(1.0);
#else
    return texture(tex0, uv);
#endif
}
// The shadow map's verdict for a world point: 1 lit, 0 in shadow. Without a map
// (g_shadow_mapSize 0), outside it, or where no caster was drawn (the cleared value 1) the point
// is lit. taps 1 takes one sample, more average a square of samples for softer edges.
// EFFECT_WITHOUT_SHADOW_MAP is defined in the build of the program that draws while
// g_shadow_mapSize is 0: it skips the map's lookup, which the rasteriser would otherwise pay
// for every pixel.
float shadowTerm(vec3 worldPos, int taps) {
#ifdef EFFECT_WITHOUT_SHADOW_MAP
    return 1.0;
#else
    if (g_shadow_mapSize <= 0.0) return 1.0;
    vec4 s = g_mShadowMap * vec4(worldPos, 1.0);
    vec3 p = s.xyz / s.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float lit = 0.0;
    float count = 0.0;
    int reach = taps / 2;
    for (int x = -reach; x <= reach; ++x)
        for (int y = -reach; y <= reach; ++y) {
            float stored = texture(shadowMapTex, p.xy + vec2(float(x), float(y)) * g_shadow_mapTexelSize).r;
            lit += (stored >= 1.0 || p.z <= stored + 0.004) ? 1.0 : 0.0;
            count += 1.0;
        }
    return lit / count;
#endif
}
vec3 lightVector() { return -normalize(g_light_direction.xyz); }

vec4 litColour(vec3 N, vec3 worldPos, vec4 texel, float shadow) {
    vec3 L = lightVector();
    float ndl = max(dot(N, L), 0.0) * shadow;
    vec3 colour = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb
                + g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    colour *= texel.rgb;
    if (ndl > 0.0 && g_currentMaterial_eccentricity > 0.0) {
        vec3 H = normalize(L + normalize(g_camera_position.xyz - worldPos));
        float power = 5.0 / g_currentMaterial_eccentricity;
        colour += g_currentMaterial_specular.rgb * g_light_specular.rgb * pow(max(dot(N, H), 0.0), power);
    }
    float alpha = texel.a * g_currentMaterial_transparency;
    return clamp(vec4(colour, alpha) * gColourMultiplier, 0.0, 1.0);
}

@technique tech_lighting_high_20_20
@pass
@vertex
out vec3 worldNormal;
out vec3 worldPosition;
out vec2 uv;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    worldPosition = (g_worldMatrix * p).xyz;
    worldNormal = mat3(g_worldMatrix) * inNormal;
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec3 worldNormal;
in vec3 worldPosition;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = litColour(normalize(worldNormal), worldPosition, texel0(uv), shadowTerm(worldPosition, 3));
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}

// Older devices: the same light, computed at the vertices.
@technique tech_lighting_high_11_11
@pass
@vertex
out vec4 lit;
out vec2 uv;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    lit = litColour(normalize(mat3(g_worldMatrix) * inNormal), (g_worldMatrix * p).xyz, vec4(1.0), 1.0);
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec4 lit;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = lit * texel0(uv);
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}
