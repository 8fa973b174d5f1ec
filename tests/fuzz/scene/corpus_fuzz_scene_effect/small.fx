@effect 1
@param float4 g_tint = 1 0.5 0.25 1
@texture cube sky 3
@prelude
vec4 f() { return g_tint; }
@technique t_20_20
@pass
@vertex
void main() {}
@fragment
void main() {}
