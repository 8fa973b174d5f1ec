@effect 1
// Lighting by the scene's first light, computed for every pixel: the material's emissive,
// ambient, diffuse and specular colours, texture 0, the colour multiplier of the range and
// the material's opacity. Fragments at or below the alpha reference (2) are discarded, as the
// fixed-function alpha test would.
@prelude
vec3 lightVector() { return -normalize(g_light_direction.xyz); }

vec4 litColour(vec3 N, vec3 worldPos, vec4 texel) {
    vec3 L = lightVector();
    float ndl = max(dot(N, L), 0.0);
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
    vec4 c = litColour(normalize(worldNormal), worldPosition, texture(tex0, uv));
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
    lit = litColour(normalize(mat3(g_worldMatrix) * inNormal), (g_worldMatrix * p).xyz, vec4(1.0));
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
