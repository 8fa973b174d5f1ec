@effect 1
// Lighting by the scene's first light computed at the vertices, without specular: emissive,
// ambient and diffuse colours of the material, texture 0, the range's colour multiplier and
// the material's opacity.
@prelude
vec4 vertexLight(vec3 N) {
    float ndl = max(dot(N, -normalize(g_light_direction.xyz)), 0.0);
    vec3 colour = g_currentMaterial_emissive.rgb + g_currentMaterial_ambient.rgb * g_light_ambient.rgb
                + g_currentMaterial_diffuse.rgb * g_light_diffuse.rgb * ndl;
    return clamp(vec4(colour, g_currentMaterial_transparency) * gColourMultiplier, 0.0, 1.0);
}

@technique tech_lighting_low_20_20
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
    vec4 c = lit * texture(tex0, uv);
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
    vec4 c = lit * texture(tex0, uv);
    if (c.a <= 2.0 / 255.0) discard;
    fragColour = c;
}
