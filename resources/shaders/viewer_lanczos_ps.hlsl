// Image viewer, coverage-weighted reduction: each destination pixel is the average of the source
// pixels under it, each weighted by how much of it the destination pixel covers (12 x 12 taps, exact up
// to about 11 : 1 per axis). c_buf = (source width, source height, destination width, destination height).
// Loops run wrong on the device here, so the taps are written out: one TAP per source pixel, with the
// per-axis weights worked out first. Macro arguments are plain names or numbers: this compiler's macros
// take no expressions reliably.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer c0 : register(b0) {
  float4 c_buf;
};

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

// The length of source pixel `p` inside [lo, hi], capped at 1.
#define COVER(p, lo, hi, result) result = saturate(min(hi - p, p + 1.0 - lo))

#define TAP(J, I) sum += texture0.Sample(sampler0, (base + float2(J, I) + 0.5) / src) * (wx##J * wy##I)

float4 main(ps_in input) : SV_TARGET {
  float2 uv = input.texcoord.xy;
  float2 src = c_buf.xy;
  float2 dst = c_buf.zw;
  float2 half_pixel = 0.5 / dst;
  float2 lo = (uv - half_pixel) * src;
  float2 hi = (uv + half_pixel) * src;
  float2 base = floor(uv * src - 0.5) - 6.0;
  float px0 = base.x + 0.0;
  float py0 = base.y + 0.0;
  float wx0, wy0;
  COVER(px0, lo.x, hi.x, wx0);
  COVER(py0, lo.y, hi.y, wy0);
  float px1 = base.x + 1.0;
  float py1 = base.y + 1.0;
  float wx1, wy1;
  COVER(px1, lo.x, hi.x, wx1);
  COVER(py1, lo.y, hi.y, wy1);
  float px2 = base.x + 2.0;
  float py2 = base.y + 2.0;
  float wx2, wy2;
  COVER(px2, lo.x, hi.x, wx2);
  COVER(py2, lo.y, hi.y, wy2);
  float px3 = base.x + 3.0;
  float py3 = base.y + 3.0;
  float wx3, wy3;
  COVER(px3, lo.x, hi.x, wx3);
  COVER(py3, lo.y, hi.y, wy3);
  float px4 = base.x + 4.0;
  float py4 = base.y + 4.0;
  float wx4, wy4;
  COVER(px4, lo.x, hi.x, wx4);
  COVER(py4, lo.y, hi.y, wy4);
  float px5 = base.x + 5.0;
  float py5 = base.y + 5.0;
  float wx5, wy5;
  COVER(px5, lo.x, hi.x, wx5);
  COVER(py5, lo.y, hi.y, wy5);
  float px6 = base.x + 6.0;
  float py6 = base.y + 6.0;
  float wx6, wy6;
  COVER(px6, lo.x, hi.x, wx6);
  COVER(py6, lo.y, hi.y, wy6);
  float px7 = base.x + 7.0;
  float py7 = base.y + 7.0;
  float wx7, wy7;
  COVER(px7, lo.x, hi.x, wx7);
  COVER(py7, lo.y, hi.y, wy7);
  float px8 = base.x + 8.0;
  float py8 = base.y + 8.0;
  float wx8, wy8;
  COVER(px8, lo.x, hi.x, wx8);
  COVER(py8, lo.y, hi.y, wy8);
  float px9 = base.x + 9.0;
  float py9 = base.y + 9.0;
  float wx9, wy9;
  COVER(px9, lo.x, hi.x, wx9);
  COVER(py9, lo.y, hi.y, wy9);
  float px10 = base.x + 10.0;
  float py10 = base.y + 10.0;
  float wx10, wy10;
  COVER(px10, lo.x, hi.x, wx10);
  COVER(py10, lo.y, hi.y, wy10);
  float px11 = base.x + 11.0;
  float py11 = base.y + 11.0;
  float wx11, wy11;
  COVER(px11, lo.x, hi.x, wx11);
  COVER(py11, lo.y, hi.y, wy11);
  float4 sum = float4(0.0, 0.0, 0.0, 0.0);
  TAP(0, 0); TAP(1, 0); TAP(2, 0); TAP(3, 0); TAP(4, 0); TAP(5, 0); TAP(6, 0); TAP(7, 0); TAP(8, 0); TAP(9, 0); TAP(10, 0); TAP(11, 0);
  TAP(0, 1); TAP(1, 1); TAP(2, 1); TAP(3, 1); TAP(4, 1); TAP(5, 1); TAP(6, 1); TAP(7, 1); TAP(8, 1); TAP(9, 1); TAP(10, 1); TAP(11, 1);
  TAP(0, 2); TAP(1, 2); TAP(2, 2); TAP(3, 2); TAP(4, 2); TAP(5, 2); TAP(6, 2); TAP(7, 2); TAP(8, 2); TAP(9, 2); TAP(10, 2); TAP(11, 2);
  TAP(0, 3); TAP(1, 3); TAP(2, 3); TAP(3, 3); TAP(4, 3); TAP(5, 3); TAP(6, 3); TAP(7, 3); TAP(8, 3); TAP(9, 3); TAP(10, 3); TAP(11, 3);
  TAP(0, 4); TAP(1, 4); TAP(2, 4); TAP(3, 4); TAP(4, 4); TAP(5, 4); TAP(6, 4); TAP(7, 4); TAP(8, 4); TAP(9, 4); TAP(10, 4); TAP(11, 4);
  TAP(0, 5); TAP(1, 5); TAP(2, 5); TAP(3, 5); TAP(4, 5); TAP(5, 5); TAP(6, 5); TAP(7, 5); TAP(8, 5); TAP(9, 5); TAP(10, 5); TAP(11, 5);
  TAP(0, 6); TAP(1, 6); TAP(2, 6); TAP(3, 6); TAP(4, 6); TAP(5, 6); TAP(6, 6); TAP(7, 6); TAP(8, 6); TAP(9, 6); TAP(10, 6); TAP(11, 6);
  TAP(0, 7); TAP(1, 7); TAP(2, 7); TAP(3, 7); TAP(4, 7); TAP(5, 7); TAP(6, 7); TAP(7, 7); TAP(8, 7); TAP(9, 7); TAP(10, 7); TAP(11, 7);
  TAP(0, 8); TAP(1, 8); TAP(2, 8); TAP(3, 8); TAP(4, 8); TAP(5, 8); TAP(6, 8); TAP(7, 8); TAP(8, 8); TAP(9, 8); TAP(10, 8); TAP(11, 8);
  TAP(0, 9); TAP(1, 9); TAP(2, 9); TAP(3, 9); TAP(4, 9); TAP(5, 9); TAP(6, 9); TAP(7, 9); TAP(8, 9); TAP(9, 9); TAP(10, 9); TAP(11, 9);
  TAP(0, 10); TAP(1, 10); TAP(2, 10); TAP(3, 10); TAP(4, 10); TAP(5, 10); TAP(6, 10); TAP(7, 10); TAP(8, 10); TAP(9, 10); TAP(10, 10); TAP(11, 10);
  TAP(0, 11); TAP(1, 11); TAP(2, 11); TAP(3, 11); TAP(4, 11); TAP(5, 11); TAP(6, 11); TAP(7, 11); TAP(8, 11); TAP(9, 11); TAP(10, 11); TAP(11, 11);
  return sum * (dst.x / src.x) * (dst.y / src.y);
}
