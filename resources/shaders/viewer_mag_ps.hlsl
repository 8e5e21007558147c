// Image viewer, Spline36 enlargement over 9 x 9 source pixels (only the 6 x 6 within 3 pixels weigh);
// the sum is not normalised. c_buf.xy = source width and height.
// Loops run wrong on the device here, so the taps are written out, with the per-axis weights worked out
// first. Macro arguments are plain names or numbers: this compiler's macros take no expressions reliably.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer c0 : register(b0) {
  float4 c_buf;
};

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

#define SPLINE36(x, result)                                                       \
  {                                                                               \
    float a_ = abs(x);                                                            \
    if (a_ < 1.0)                                                                 \
      result = ((1.18182 * a_ - 2.16746) * a_ - 0.0143541) * a_ + 1.0;            \
    else if (a_ < 2.0)                                                            \
      result = ((-0.545455 * a_ + 2.92823) * a_ - 4.96651) * a_ + 2.58373;        \
    else if (a_ < 3.0)                                                            \
      result = ((0.0909091 * a_ - 0.760766) * a_ + 2.07656) * a_ - 1.83732;       \
    else                                                                          \
      result = 0.0;                                                               \
  }

#define TAP(J, I) sum += texture0.Sample(sampler0, (base + float2(J - 4, I - 4) + 0.5) / src) * (wx##J * wy##I)

float4 main(ps_in input) : SV_TARGET {
  float2 src = c_buf.xy;
  float2 s = input.texcoord.xy * src - 0.5;
  float2 base = floor(s);
  float2 f = s - base;
  float dx0 = -4.0 - f.x;
  float dy0 = -4.0 - f.y;
  float wx0, wy0;
  SPLINE36(dx0, wx0);
  SPLINE36(dy0, wy0);
  float dx1 = -3.0 - f.x;
  float dy1 = -3.0 - f.y;
  float wx1, wy1;
  SPLINE36(dx1, wx1);
  SPLINE36(dy1, wy1);
  float dx2 = -2.0 - f.x;
  float dy2 = -2.0 - f.y;
  float wx2, wy2;
  SPLINE36(dx2, wx2);
  SPLINE36(dy2, wy2);
  float dx3 = -1.0 - f.x;
  float dy3 = -1.0 - f.y;
  float wx3, wy3;
  SPLINE36(dx3, wx3);
  SPLINE36(dy3, wy3);
  float dx4 = 0.0 - f.x;
  float dy4 = 0.0 - f.y;
  float wx4, wy4;
  SPLINE36(dx4, wx4);
  SPLINE36(dy4, wy4);
  float dx5 = 1.0 - f.x;
  float dy5 = 1.0 - f.y;
  float wx5, wy5;
  SPLINE36(dx5, wx5);
  SPLINE36(dy5, wy5);
  float dx6 = 2.0 - f.x;
  float dy6 = 2.0 - f.y;
  float wx6, wy6;
  SPLINE36(dx6, wx6);
  SPLINE36(dy6, wy6);
  float dx7 = 3.0 - f.x;
  float dy7 = 3.0 - f.y;
  float wx7, wy7;
  SPLINE36(dx7, wx7);
  SPLINE36(dy7, wy7);
  float dx8 = 4.0 - f.x;
  float dy8 = 4.0 - f.y;
  float wx8, wy8;
  SPLINE36(dx8, wx8);
  SPLINE36(dy8, wy8);
  float4 sum = float4(0.0, 0.0, 0.0, 0.0);
  TAP(0, 0); TAP(1, 0); TAP(2, 0); TAP(3, 0); TAP(4, 0); TAP(5, 0); TAP(6, 0); TAP(7, 0); TAP(8, 0);
  TAP(0, 1); TAP(1, 1); TAP(2, 1); TAP(3, 1); TAP(4, 1); TAP(5, 1); TAP(6, 1); TAP(7, 1); TAP(8, 1);
  TAP(0, 2); TAP(1, 2); TAP(2, 2); TAP(3, 2); TAP(4, 2); TAP(5, 2); TAP(6, 2); TAP(7, 2); TAP(8, 2);
  TAP(0, 3); TAP(1, 3); TAP(2, 3); TAP(3, 3); TAP(4, 3); TAP(5, 3); TAP(6, 3); TAP(7, 3); TAP(8, 3);
  TAP(0, 4); TAP(1, 4); TAP(2, 4); TAP(3, 4); TAP(4, 4); TAP(5, 4); TAP(6, 4); TAP(7, 4); TAP(8, 4);
  TAP(0, 5); TAP(1, 5); TAP(2, 5); TAP(3, 5); TAP(4, 5); TAP(5, 5); TAP(6, 5); TAP(7, 5); TAP(8, 5);
  TAP(0, 6); TAP(1, 6); TAP(2, 6); TAP(3, 6); TAP(4, 6); TAP(5, 6); TAP(6, 6); TAP(7, 6); TAP(8, 6);
  TAP(0, 7); TAP(1, 7); TAP(2, 7); TAP(3, 7); TAP(4, 7); TAP(5, 7); TAP(6, 7); TAP(7, 7); TAP(8, 7);
  TAP(0, 8); TAP(1, 8); TAP(2, 8); TAP(3, 8); TAP(4, 8); TAP(5, 8); TAP(6, 8); TAP(7, 8); TAP(8, 8);
  return sum;
}
