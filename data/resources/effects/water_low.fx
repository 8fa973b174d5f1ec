@effect 1
// The site's water at the "Medium" quality: the water's colour (deeper where the mask is
// bright), the sky seen in it the flatter the view, moving waves, caustics and the sun's glint;
// no reflection map and no ripple texture. tex0 the caustic frame, tex1 the mask.
@param float g_currentTime = 0
@prelude
const vec3 deepWater = vec3(0.05, 0.19, 0.24);
const vec3 shallowWater = vec3(0.20, 0.38, 0.33);
const vec3 skyColour = vec3(0.58, 0.70, 0.82);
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

@technique tech_water_low_20_20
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
    vec2 slope = waveSlope(worldPosition.xz, g_currentTime * 0.001);
    vec3 N = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 V = normalize(g_camera_position.xyz - worldPosition);
    float fresnel = clamp(0.04 + 0.96 * pow(1.0 - max(dot(N, V), 0.0), 4.0), 0.25, 1.0);
    bool dry;
    float depth = maskDepth(maskUV, dry);
    vec3 body = mix(shallowWater, deepWater, depth) * (g_light_ambient.rgb + g_light_diffuse.rgb * 0.6);
    body += texture(tex0, causticUV).rgb * 0.06 * (1.0 - 0.6 * depth);
    vec3 colour = mix(body, skyColour, fresnel * 0.8);
    vec3 L = -normalize(g_light_direction.xyz);
    colour += g_light_diffuse.rgb * pow(max(dot(N, normalize(L + V)), 0.0), 180.0) * 0.9;
    fragColour = dry ? vec4(0.0) : vec4(clamp(colour, 0.0, 1.0), 1.0);
}

@technique tech_water_low_11_11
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
