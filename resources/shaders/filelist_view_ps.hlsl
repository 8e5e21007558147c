// Pixel shader of the file list's textured quads: the third texture coordinate picks one of the
// textures texture0 to texture15, the first two address it. The textures hold GDI's bytes (blue, green,
// red, alpha) read as red, green, blue, alpha, so red and blue are swapped back here.
// The compiler here takes no user functions: the choice is a tree of comparisons written with macros,
// four per pixel and one sample (a quad's slot is the same at all its pixels).
Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
Texture2D texture2 : register(t2);
Texture2D texture3 : register(t3);
Texture2D texture4 : register(t4);
Texture2D texture5 : register(t5);
Texture2D texture6 : register(t6);
Texture2D texture7 : register(t7);
Texture2D texture8 : register(t8);
Texture2D texture9 : register(t9);
Texture2D texture10 : register(t10);
Texture2D texture11 : register(t11);
Texture2D texture12 : register(t12);
Texture2D texture13 : register(t13);
Texture2D texture14 : register(t14);
Texture2D texture15 : register(t15);
SamplerState sampler0 : register(s0);

struct ps_in {
  float4 position : SV_POSITION;
  float3 texcoord : TEXCOORD0;
};

// Slots a and a + 1, split at a + 0.5 (the slot arrives as a whole number in a float).
#define PICK2(a, b)                                            \
  if (slot < a + 0.5) color = texture##a.Sample(sampler0, uv); \
  else color = texture##b.Sample(sampler0, uv)

float4 main(ps_in input) : SV_TARGET {
  float slot = input.texcoord.z;
  float2 uv = input.texcoord.xy;
  float4 color;
  if (slot < 7.5) {
    if (slot < 3.5) {
      if (slot < 1.5) { PICK2(0, 1); } else { PICK2(2, 3); }
    } else {
      if (slot < 5.5) { PICK2(4, 5); } else { PICK2(6, 7); }
    }
  } else {
    if (slot < 11.5) {
      if (slot < 9.5) { PICK2(8, 9); } else { PICK2(10, 11); }
    } else {
      if (slot < 13.5) { PICK2(12, 13); } else { PICK2(14, 15); }
    }
  }
  return color.bgra;
}
