@effect 1
// Motion-blurred particles: the normal holds the streak (the distance the particle covers in
// 60 ms) and the position the streak's middle. The quad is stretched along the streak by its
// length and turned about it to face the camera, as wide as the particle's size.
@param float4 g_particle_cameraRight = 1 0 0 0
@param float4 g_particle_cameraUp = 0 1 0 0

@technique tech_motionParticle_20_20
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a streak of the particle's width, facing the camera as far as its direction allows.
vec3 particleCorner() {
    vec3 s = inNormal;
    float len = length(s);
    vec3 along = len > 1e-6 ? s / len : g_particle_cameraUp.xyz;
    vec3 across = cross(along, normalize(g_camera_position.xyz - inPosition));
    float width = length(across);
    across = width > 1e-4 ? across / width : g_particle_cameraRight.xyz;
    float halfSize = inTex2.x * 0.5;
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

@technique tech_motionParticle_11_11
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a streak of the particle's width, facing the camera as far as its direction allows.
vec3 particleCorner() {
    vec3 s = inNormal;
    float len = length(s);
    vec3 along = len > 1e-6 ? s / len : g_particle_cameraUp.xyz;
    vec3 across = cross(along, normalize(g_camera_position.xyz - inPosition));
    float width = length(across);
    across = width > 1e-4 ? across / width : g_particle_cameraRight.xyz;
    float halfSize = inTex2.x * 0.5;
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
