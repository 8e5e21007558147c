// Image viewer, one-to-one copy of a picture rectangle: the colour as it is, the alpha made opaque.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

float4 main(ps_in input) : SV_TARGET {
  return float4(texture0.Sample(sampler0, input.texcoord.xy).rgb, 1.0);
}
