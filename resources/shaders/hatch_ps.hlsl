// Pixel shader of the overlay's moving copy: the captured frame seen through the 4 x 4 hatch. The hatch
// is addressed by the pixel counter plus the window's phase (c0.d.xy), so it stays fixed to the screen's
// 4-pixel grid while the image follows the cursor to the pixel. The hatch's black pixels give pure
// black, which the overlay window's colour key makes transparent; every captured pixel is lifted by
// 1/255 so that none of them is keyed out. Alpha is rounded, so pixels outside the window's image in the
// frame (alpha 0) leave the cleared black behind.
Texture2D texture0 : register(t0);  // the captured frame
Texture2D texture1 : register(t1);  // the hatch
SamplerState sampler0 : register(s0);

cbuffer c0 : register(b0) {
  float4 d;  // phase x, phase y, 0, 0
};

struct ps_in {
  float4 position : SV_POSITION;
  float3 image : TEXCOORD0;
  float3 pixel : TEXCOORD1;
};

float4 main(ps_in input) : SV_TARGET {
  float4 hatch = texture1.Sample(sampler0, (float2)((uint2)(input.pixel.xy + d.xy) & 3) * 0.25);
  // Sample rather than SampleLevel at level 0, which Wine's compiler lacks: a captured frame has one mip
  // level, so both read level 0.
  float4 colour = texture0.Sample(sampler0, input.image.xy);
  return float4(hatch.rgb * (colour.rgb + 1.0 / 255.0), floor(colour.a + 0.5));
}
