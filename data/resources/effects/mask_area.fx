@effect 1
// The flying site's skyline walls: each fragment shows the panorama as seen from the pilot's
// place in its direction, so the photograph stays in front of whatever lies behind the walls.
// g_maskPanoMat takes a world point to the panorama's frame (height of the camera removed,
// the panorama's turn undone); the environment cube map holds the panorama.
@param float4x4 g_maskPanoMat = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
@param float4 g_maskPanoShift = 0 0 0 0

@technique tech_mask_area_20_20
@pass
@vertex
out vec3 direction;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    direction = (g_maskPanoMat * vec4(inPosition - g_maskPanoShift.xyz, 1.0)).xyz;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec3 direction;
out vec4 fragColour;
void main() {
    vec3 d = length(direction) > 0.0 ? normalize(direction) : vec3(0.0, 0.0, 1.0);
    fragColour = vec4(texture(envMapTex, d).rgb, 1.0);
}

@technique tech_mask_area_11_11
@pass
@vertex
out vec3 direction;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    direction = (g_maskPanoMat * vec4(inPosition - g_maskPanoShift.xyz, 1.0)).xyz;
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * p);
}
@fragment
in vec3 direction;
out vec4 fragColour;
void main() {
    vec3 d = length(direction) > 0.0 ? normalize(direction) : vec3(0.0, 0.0, 1.0);
    fragColour = vec4(texture(envMapTex, d).rgb, 1.0);
}
