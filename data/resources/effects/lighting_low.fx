@effect 1
// Lighting by the scene's first light computed at the vertices, without specular: emissive,
// ambient and diffuse colours of the material, texture 0, the range's colour multiplier and
// the material's opacity. With a shadow map the diffuse part is left out where the map puts
// the pixel in shadow.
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
// The shadow map's verdict for a point whose place in the map (g_mShadowMap times the world
// point) is s: 1 lit, 0 in shadow. Without a map (g_shadow_mapSize 0), outside it, or where no
// caster was drawn (the cleared value 1) the point is lit. taps 1 takes one sample, more average
// a square of samples for softer edges. The place is linear in the world point, so a vertex
// program can work it out and let it be interpolated.
// EFFECT_WITHOUT_SHADOW_MAP is defined in the build of the program that draws while
// g_shadow_mapSize is 0: it skips the map's lookup, which the rasteriser would otherwise pay
// for every pixel.
float shadowTermAt(vec4 s, int taps) {
#ifdef EFFECT_WITHOUT_SHADOW_MAP
    return 1.0;
#else
    if (g_shadow_mapSize <= 0.0) return 1.0;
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
vec4 vertexLight(vec3 N) {
    float ndl = max(dot(N, -normalize(g_light_direction.xyz)), 0.0);
    vec3 colour = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb
                + g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    return clamp(vec4(colour, g_currentMaterial_transparency) * gColourMultiplier, 0.0, 1.0);
}

@technique tech_lighting_low_20_20
@pass
@vertex
out vec3 base;
out vec3 diffuse;
out vec4 shadowPlace;
out vec2 uv;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    vec3 N = normalize(mat3(g_worldMatrix) * inNormal);
    float ndl = max(dot(N, -normalize(g_light_direction.xyz)), 0.0);
    base = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb;
    diffuse = g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    shadowPlace = g_mShadowMap * vec4((g_worldMatrix * p).xyz, 1.0);
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec3 base;
in vec3 diffuse;
in vec4 shadowPlace;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec3 colour = base + diffuse * shadowTermAt(shadowPlace, 1);
    vec4 lit = clamp(vec4(colour, g_currentMaterial_transparency) * gColourMultiplier, 0.0, 1.0);
    vec4 c = lit * texel0(uv);
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}

@technique tech_lighting_low_11_11
@pass
@vertex
out vec4 lit;
out vec2 uv;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    lit = vertexLight(normalize(mat3(g_worldMatrix) * inNormal));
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
