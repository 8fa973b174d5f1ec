@effect 1
// The site's water at the "High" quality: small moving waves and the rings of the ripple
// texture bend the surface; the scene's reflection map (mirrored in the water plane, drawn at
// screen size) is seen more the flatter the view, over the water's own colour, which is deeper
// where the mask is bright and lighter in the shallows; caustics shimmer in it and the sun
// glints on the waves. Texture stages: tex0 the caustic frame (tiled every 5 m), tex1 the mask
// (the 200 m square around the pilot), tex2 the ripple texture (the 100 m square), tex3 the
// reflection map.
@param float g_currentTime = 0
@param float g_hasReflection = 0
@prelude
const vec3 deepWater = vec3(0.05, 0.19, 0.24);
const vec3 shallowWater = vec3(0.20, 0.38, 0.33);
const vec3 skyColour = vec3(0.58, 0.70, 0.82);
// The slope of the small waves at a world point (x, z), in cm of height per cm.
vec2 waveSlope(vec2 p, float t) {
    return 0.035 * vec2(cos(p.x * 0.021 + t * 1.7) + 0.6 * cos((p.x + p.y) * 0.033 - t * 2.3),
                        sin(p.y * 0.017 + t * 1.3) + 0.6 * sin((p.x - p.y) * 0.029 + t * 1.9));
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

@technique tech_water_20_20
@pass
@vertex
out vec3 worldPosition;
out vec4 clipPosition;
out vec2 causticUV;
out vec2 maskUV;
out vec2 rippleUV;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    worldPosition = (g_worldMatrix * p).xyz;
    causticUV = inTex0;
    maskUV = inTex1;
    rippleUV = inTex2;
    clipPosition = g_worldViewProjMatrix * p;
    gl_Position = gfxClipPosition(clipPosition);
}
@fragment
in vec3 worldPosition;
in vec4 clipPosition;
in vec2 causticUV;
in vec2 maskUV;
in vec2 rippleUV;
out vec4 fragColour;
void main() {
    float t = g_currentTime * 0.001;
    vec2 slope = waveSlope(worldPosition.xz, t);
    // The ripple rings: their brightness and its slope across the texture.
    const float texel = 1.0 / 1024.0;
    float ring = texture(tex2, rippleUV).r;
    float rx = texture(tex2, rippleUV + vec2(texel, 0.0)).r - texture(tex2, rippleUV - vec2(texel, 0.0)).r;
    float rz = texture(tex2, rippleUV + vec2(0.0, texel)).r - texture(tex2, rippleUV - vec2(0.0, texel)).r;
    slope += vec2(rx, rz) * 1.5;
    vec3 N = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 V = normalize(g_camera_position.xyz - worldPosition);
    float facing = max(dot(N, V), 0.0);
    float fresnel = clamp(0.04 + 0.96 * pow(1.0 - facing, 4.0), 0.0, 1.0);
    vec2 screen = clipPosition.xy / clipPosition.w;
    vec2 reflectionUV = vec2(0.5 + 0.5 * screen.x, 0.5 - 0.5 * screen.y) + N.xz * 0.04;
    // The reflection map holds what the scene mirrors (alpha 1) over nothing (alpha 0): the sky there.
    vec4 reflected = g_hasReflection > 0.5 ? texture(tex3, clamp(reflectionUV, 0.001, 0.999)) : vec4(0.0);
    vec3 mirrored = mix(skyColour, reflected.rgb, reflected.a);
    bool dry;
    float depth = maskDepth(maskUV, dry);
    vec3 body = mix(shallowWater, deepWater, depth);
    body *= g_light_ambient.rgb + g_light_diffuse.rgb * 0.6;
    body += texture(tex0, causticUV).rgb * 0.06 * (1.0 - 0.6 * depth);
    vec3 colour = mix(body, mirrored, max(fresnel, 0.25));
    vec3 L = -normalize(g_light_direction.xyz);
    float glint = pow(max(dot(N, normalize(L + V)), 0.0), 180.0);
    colour += g_light_diffuse.rgb * glint * 0.9 + vec3(ring * 0.22);
    fragColour = dry ? vec4(0.0) : vec4(clamp(colour, 0.0, 1.0), 1.0);
}

@technique tech_water_11_11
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
    fragColour = dry ? vec4(0.0) : vec4(mix(body, skyColour, 0.3) + texture(tex0, causticUV).rgb * 0.05, 1.0);
}
