// Vertex shader of the textured quads: positions arrive in normalised device coordinates and pass
// through; the texture coordinate passes on as it is. TEXCOORD is read as three floats (u, v, texture
// slot); a layout that feeds only two (the viewer's 20-byte vertices) leaves the slot 0.
struct vs_in {
  float3 position : POSITION;
  float3 texcoord : TEXCOORD0;
};

struct vs_out {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

vs_out main(vs_in input) {
  vs_out output;
  output.position = float4(input.position, 1.0);
  output.texcoord = input.texcoord;
  return output;
}
