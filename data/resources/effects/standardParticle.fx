@effect 1
// Camera-facing particle quads: each of the six vertices holds the particle's centre, its
// corner offset (texture pair 1, -1 or 1 on each axis) and its size (texture pair 2, x); the
// quad is spread in world space along the camera's right and up directions, so it shrinks
// with distance like every other object. Colour = vertex colour x texture 0.
@param float4 g_particle_cameraRight = 1 0 0 0
@param float4 g_particle_cameraUp = 0 1 0 0

@technique tech_standardParticle_20_20
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a square of side size around the centre, facing the camera.
vec3 particleCorner() {
    float halfSize = inTex2.x * 0.5;
    return inPosition + (g_particle_cameraRight.xyz * inTex1.x - g_particle_cameraUp.xyz * inTex1.y) * halfSize;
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

@technique tech_standardParticle_11_11
@pass
@vertex
out vec4 tint;
out vec2 uv;
// The corner of a square of side size around the centre, facing the camera.
vec3 particleCorner() {
    float halfSize = inTex2.x * 0.5;
    return inPosition + (g_particle_cameraRight.xyz * inTex1.x - g_particle_cameraUp.xyz * inTex1.y) * halfSize;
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
