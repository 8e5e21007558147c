// Image viewer, windowed-sinc reduction over 9 x 9 source pixels: weight w(t) = sin(t) sin(3t) / (3 t^2)
// per axis, t the distance in destination pixels, 1 where t^2 < 0.001; normalised by the weight sum.
// c_buf = (source width, source height, destination width, destination height) of the level read.
// The compiler here has no sin and no user functions: WEIGHT_OF reduces each angle to [-pi/2, pi/2] and
// takes the odd polynomial to x^11 (error below 1e-6 there). Loops run wrong on the device here, so the
// taps are written out, with the per-axis weights worked out first. Macro arguments are plain names or
// numbers: this compiler's macros take no expressions reliably and substitute nothing inside a nested
// macro call.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer c0 : register(b0) {
  float4 c_buf;
};

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

#define WEIGHT_OF(t, result)                                                                   \
  {                                                                                            \
    float t2_ = t * t;                                                                         \
    if (t2_ < 0.001) {                                                                         \
      result = 1.0;                                                                            \
    } else {                                                                                   \
      float ra_ = t - 6.28318531 * floor(t * 0.159154943 + 0.5);                               \
      if (ra_ > 1.57079633) ra_ = 3.14159265 - ra_;                                            \
      if (ra_ < -1.57079633) ra_ = -3.14159265 - ra_;                                          \
      float sa_ = ra_ * ra_;                                                                   \
      float a_ = ra_ * (1.0 + sa_ * (-1.66666667e-1 + sa_ * (8.33333333e-3 + sa_ * (-1.98412698e-4 + \
                 sa_ * (2.75573192e-6 - sa_ * 2.50521084e-8)))));                              \
      float t3_ = 3.0 * t;                                                                     \
      float rb_ = t3_ - 6.28318531 * floor(t3_ * 0.159154943 + 0.5);                            \
      if (rb_ > 1.57079633) rb_ = 3.14159265 - rb_;                                            \
      if (rb_ < -1.57079633) rb_ = -3.14159265 - rb_;                                          \
      float sb_ = rb_ * rb_;                                                                   \
      float b_ = rb_ * (1.0 + sb_ * (-1.66666667e-1 + sb_ * (8.33333333e-3 + sb_ * (-1.98412698e-4 + \
                 sb_ * (2.75573192e-6 - sb_ * 2.50521084e-8)))));                              \
      result = a_ * b_ / (3.0 * t2_);                                                          \
    }                                                                                          \
  }

#define TAP(J, I)                                                                  \
  sum += texture0.Sample(sampler0, (base + float2(J, I) + 0.5) / src) * (wx##J * wy##I); \
  weights += wx##J * wy##I

float4 main(ps_in input) : SV_TARGET {
  float2 uv = input.texcoord.xy;
  float2 src = c_buf.xy;
  float2 dst = c_buf.zw;
  float2 q = uv * dst;
  float2 base = floor(uv * src - 0.5) - 3.0;
  float tx0 = q.x - ((base.x + 0.5) / src.x) * dst.x;
  float ty0 = q.y - ((base.y + 0.5) / src.y) * dst.y;
  float wx0, wy0;
  WEIGHT_OF(tx0, wx0);
  WEIGHT_OF(ty0, wy0);
  float tx1 = q.x - ((base.x + 1.5) / src.x) * dst.x;
  float ty1 = q.y - ((base.y + 1.5) / src.y) * dst.y;
  float wx1, wy1;
  WEIGHT_OF(tx1, wx1);
  WEIGHT_OF(ty1, wy1);
  float tx2 = q.x - ((base.x + 2.5) / src.x) * dst.x;
  float ty2 = q.y - ((base.y + 2.5) / src.y) * dst.y;
  float wx2, wy2;
  WEIGHT_OF(tx2, wx2);
  WEIGHT_OF(ty2, wy2);
  float tx3 = q.x - ((base.x + 3.5) / src.x) * dst.x;
  float ty3 = q.y - ((base.y + 3.5) / src.y) * dst.y;
  float wx3, wy3;
  WEIGHT_OF(tx3, wx3);
  WEIGHT_OF(ty3, wy3);
  float tx4 = q.x - ((base.x + 4.5) / src.x) * dst.x;
  float ty4 = q.y - ((base.y + 4.5) / src.y) * dst.y;
  float wx4, wy4;
  WEIGHT_OF(tx4, wx4);
  WEIGHT_OF(ty4, wy4);
  float tx5 = q.x - ((base.x + 5.5) / src.x) * dst.x;
  float ty5 = q.y - ((base.y + 5.5) / src.y) * dst.y;
  float wx5, wy5;
  WEIGHT_OF(tx5, wx5);
  WEIGHT_OF(ty5, wy5);
  float tx6 = q.x - ((base.x + 6.5) / src.x) * dst.x;
  float ty6 = q.y - ((base.y + 6.5) / src.y) * dst.y;
  float wx6, wy6;
  WEIGHT_OF(tx6, wx6);
  WEIGHT_OF(ty6, wy6);
  float tx7 = q.x - ((base.x + 7.5) / src.x) * dst.x;
  float ty7 = q.y - ((base.y + 7.5) / src.y) * dst.y;
  float wx7, wy7;
  WEIGHT_OF(tx7, wx7);
  WEIGHT_OF(ty7, wy7);
  float tx8 = q.x - ((base.x + 8.5) / src.x) * dst.x;
  float ty8 = q.y - ((base.y + 8.5) / src.y) * dst.y;
  float wx8, wy8;
  WEIGHT_OF(tx8, wx8);
  WEIGHT_OF(ty8, wy8);
  float4 sum = float4(0.0, 0.0, 0.0, 0.0);
  float weights = 0.0;
  TAP(0, 0); TAP(1, 0); TAP(2, 0); TAP(3, 0); TAP(4, 0); TAP(5, 0); TAP(6, 0); TAP(7, 0); TAP(8, 0);
  TAP(0, 1); TAP(1, 1); TAP(2, 1); TAP(3, 1); TAP(4, 1); TAP(5, 1); TAP(6, 1); TAP(7, 1); TAP(8, 1);
  TAP(0, 2); TAP(1, 2); TAP(2, 2); TAP(3, 2); TAP(4, 2); TAP(5, 2); TAP(6, 2); TAP(7, 2); TAP(8, 2);
  TAP(0, 3); TAP(1, 3); TAP(2, 3); TAP(3, 3); TAP(4, 3); TAP(5, 3); TAP(6, 3); TAP(7, 3); TAP(8, 3);
  TAP(0, 4); TAP(1, 4); TAP(2, 4); TAP(3, 4); TAP(4, 4); TAP(5, 4); TAP(6, 4); TAP(7, 4); TAP(8, 4);
  TAP(0, 5); TAP(1, 5); TAP(2, 5); TAP(3, 5); TAP(4, 5); TAP(5, 5); TAP(6, 5); TAP(7, 5); TAP(8, 5);
  TAP(0, 6); TAP(1, 6); TAP(2, 6); TAP(3, 6); TAP(4, 6); TAP(5, 6); TAP(6, 6); TAP(7, 6); TAP(8, 6);
  TAP(0, 7); TAP(1, 7); TAP(2, 7); TAP(3, 7); TAP(4, 7); TAP(5, 7); TAP(6, 7); TAP(7, 7); TAP(8, 7);
  TAP(0, 8); TAP(1, 8); TAP(2, 8); TAP(3, 8); TAP(4, 8); TAP(5, 8); TAP(6, 8); TAP(7, 8); TAP(8, 8);
  return sum / weights;
}
