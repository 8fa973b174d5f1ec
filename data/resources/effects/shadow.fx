@effect 1
// The shadow map: every shadow caster drawn from the light, writing its depth in the light's
// projection (g_shadowerTransform, 0 nearest to 1 farthest) into the red channel.
@technique tech_shadow_20_20
@pass
@vertex
out float depth;
void main() {
    vec4 p = g_shadowerTransform * (g_worldMatrix * vec4(inPosition, 1.0));
    depth = p.z / p.w;
    gl_Position = gfxClipPosition(p);
}
@fragment
in float depth;
out vec4 fragColour;
void main() {
    fragColour = vec4(depth, depth, depth, 1.0);
}
