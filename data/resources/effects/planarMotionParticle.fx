@effect 1
// Motion-blurred flat particles (wakes, ripples pushed along the water): a horizontal quad of
// half-width size around the streak's middle, stretched along the streak's horizontal part.
@param float4 g_particle_cameraRight = 1 0 0 0
@param float4 g_particle_cameraUp = 0 1 0 0

@technique tech_planarMotionParticle_20_20
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a horizontal streak of half-width size.
vec3 particleCorner() {
    vec3 s = vec3(inNormal.x, 0.0, inNormal.z);
    float len = length(s);
    vec3 along = len > 1e-6 ? s / len : vec3(0.0, 0.0, 1.0);
    vec3 across = vec3(along.z, 0.0, -along.x);
    float halfSize = inTex2.x;
    return inPosition + along * (inTex1.y * (0.5 * len + halfSize)) + across * (inTex1.x * halfSize);
}
void main() {
    tint = inColour;
    uv = inTex0;
    gl_Position = gfxClipPosition(g_viewProjMatrix * vec4(particleCorner(), 1.0));
}
@fragment
in vec4 tint;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = tint * texture(tex0, uv);
    if (c.a <= 1.0 / 255.0) discard;
    fragColour = c;
}

@technique tech_planarMotionParticle_11_11
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a horizontal streak of half-width size.
vec3 particleCorner() {
    vec3 s = vec3(inNormal.x, 0.0, inNormal.z);
    float len = length(s);
    vec3 along = len > 1e-6 ? s / len : vec3(0.0, 0.0, 1.0);
    vec3 across = vec3(along.z, 0.0, -along.x);
    float halfSize = inTex2.x;
    return inPosition + along * (inTex1.y * (0.5 * len + halfSize)) + across * (inTex1.x * halfSize);
}
void main() {
    tint = inColour;
    uv = inTex0;
    gl_Position = gfxClipPosition(g_viewProjMatrix * vec4(particleCorner(), 1.0));
}
@fragment
in vec4 tint;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 c = tint * texture(tex0, uv);
    if (c.a <= 1.0 / 255.0) discard;
    fragColour = c;
}
