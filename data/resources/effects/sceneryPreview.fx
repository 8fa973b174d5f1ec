@effect 1
// The scenery selection screen's preview: the inside of a box around the viewer, each point
// coloured by the site's panorama cube map in its direction from the centre.
@param float4x4 g_previewViewProjection = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1

@technique tech_sceneryPreview_20_20
@pass
@vertex
out vec3 direction;
void main() {
    direction = inPosition;
    gl_Position = gfxClipPosition(g_previewViewProjection * vec4(inPosition, 1.0));
}
@fragment
in vec3 direction;
out vec4 fragColour;
void main() {
    fragColour = vec4(texture(envMapTex, normalize(direction)).rgb, 1.0);
}
