// Image viewer, final pass to the window: unsharp mask over the 3 x 3 neighbourhood,
// centre + strength * (centre - mean of the nine), with red and blue exchanged for the
// B8G8R8A8 back buffer. d = (1 / width, 1 / height, strength, unused).
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer c0 : register(b0) {
  float4 d;
};

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

#define NEIGHBOUR(j, i) texture0.Sample(sampler0, uv + float2((j) * d.x, (i) * d.y))

float4 main(ps_in input) : SV_TARGET {
  float2 uv = input.texcoord.xy;
  float4 centre = texture0.Sample(sampler0, uv);
  float4 ring = NEIGHBOUR(-1, -1) + NEIGHBOUR(0, -1) + NEIGHBOUR(1, -1) + NEIGHBOUR(-1, 0) + NEIGHBOUR(1, 0) +
                NEIGHBOUR(-1, 1) + NEIGHBOUR(0, 1) + NEIGHBOUR(1, 1);
  float4 sum = centre * (1.0 + d.z * (8.0 / 9.0)) + ring * (d.z * (-1.0 / 9.0));
  return sum.bgra;
}
