@effect 1
// Lighting at the vertices (as lighting_low.fx) with the environment map: the reflected view
// direction is computed at the vertices and the cube map's colour is blended in by the
// material's reflectivity.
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
vec4 vertexLight(vec3 N) {
    float ndl = max(dot(N, -normalize(g_light_direction.xyz)), 0.0);
    vec3 colour = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb
                + g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    return clamp(vec4(colour, g_currentMaterial_transparency) * gColourMultiplier, 0.0, 1.0);
}

@technique tech_lighting_env_low_20_20
@pass
@vertex
out vec4 lit;
out vec3 reflected;
out vec2 uv;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    vec3 N = normalize(mat3(g_worldMatrix) * inNormal);
    vec3 V = normalize(g_camera_position.xyz - (g_worldMatrix * p).xyz);
    lit = vertexLight(N);
    reflected = reflect(-V, N);
    uv = inTex0;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec4 lit;
in vec3 reflected;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = lit * texel0(uv);
    c.rgb = mix(c.rgb, texture(envMapTex, reflected).rgb, clamp(g_currentMaterial_reflectivity, 0.0, 1.0));
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}
