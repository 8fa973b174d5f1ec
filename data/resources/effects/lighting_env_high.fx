@effect 1
// Lighting for every pixel (as lighting_high.fx) with the environment map reflected on top:
// the lit colour is blended toward the cube map's colour in the reflected view direction by
// the material's reflectivity.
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
vec4 litColour(vec3 N, vec3 worldPos, vec4 texel) {
    vec3 L = -normalize(g_light_direction.xyz);
    float ndl = max(dot(N, L), 0.0);
    vec3 colour = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb
                + g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    colour *= texel.rgb;
    vec3 V = normalize(g_camera_position.xyz - worldPos);
    if (ndl > 0.0 && g_currentMaterial_eccentricity > 0.0) {
        vec3 H = normalize(L + V);
        colour += g_currentMaterial_specular.rgb * g_light_specular.rgb
                * pow(max(dot(N, H), 0.0), 5.0 / g_currentMaterial_eccentricity);
    }
    vec3 reflected = texture(envMapTex, reflect(-V, N)).rgb;
    colour = mix(colour, reflected, clamp(g_currentMaterial_reflectivity, 0.0, 1.0));
    return clamp(vec4(colour, texel.a * g_currentMaterial_transparency) * gColourMultiplier, 0.0, 1.0);
}

@technique tech_lighting_env_high_20_20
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
    vec4 c = litColour(normalize(worldNormal), worldPosition, texel0(uv));
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}
