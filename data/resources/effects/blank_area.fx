@effect 1
// The flying site's solid ground in its depth-only pass: the colour is blended away (the
// panorama stays visible) while the depth hides what lies under the ground.

@technique tech_blank_area_20_20
@pass
@vertex
void main() {
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
out vec4 fragColour;
void main() {
    fragColour = vec4(0.0, 0.0, 0.0, 1.0);
}

@technique tech_blank_area_11_11
@pass
@vertex
void main() {
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
out vec4 fragColour;
void main() {
    fragColour = vec4(0.0, 0.0, 0.0, 1.0);
}
