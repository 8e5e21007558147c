// Vertex shader of the overlay's moving copy: the quad's position, its coordinate in the captured image
// (TEXCOORD0) and its pixel counter (TEXCOORD1, 0 to the image's width and height) pass through.
struct vs_in {
  float3 position : POSITION;
  float3 image : TEXCOORD0;
  float3 pixel : TEXCOORD1;
};

struct vs_out {
  float4 position : SV_POSITION;
  float3 image : TEXCOORD0;
  float3 pixel : TEXCOORD1;
};

vs_out main(vs_in input) {
  vs_out output;
  output.position = float4(input.position, 1.0);
  output.image = input.image;
  output.pixel = input.pixel;
  return output;
}
