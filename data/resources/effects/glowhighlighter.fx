@effect 1
// The leaves that do not glow, drawn into the glow map so that they hide the glows behind
// them: black, except for the part of the material that shines by itself (its glow value
// times its emissive colour), scaled by the leaf's colour.
@technique tech_glowhighlighter_20_20
@pass
@vertex
void main() {
    gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0));
}
@fragment
out vec4 fragColour;
void main() {
    vec3 c = g_currentMaterial_emissive.rgb * g_currentMaterial_glow * gColourMultiplier.rgb;
    fragColour = vec4(clamp(c, 0.0, 1.0), 1.0);
}

@technique tech_glowhighlighter_11_11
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
