#ifndef LUMIDREX_GPU_KERNELS_MORPH_KERNELS_H
#define LUMIDREX_GPU_KERNELS_MORPH_KERNELS_H
// One line pass of the separable neighbourhood operations: dilate, erode, saturation average.
#ifdef __OPENCL_VERSION__

// The output position scaled by the source size (not size - 1), truncated and kept inside
// the source, so the window of the last column and row stays centred on the edge pixel.
// Integer arithmetic: in single precision gid / (n - 1) * size rounds up to the next column
// on wide frames.
QVRT_FUNC int morph_axis(int gid, int n, int size) {
  if (n <= 1) return 0;
  return (int)min((long)gid * size / (n - 1), (long)size - 1);
}
QVRT_FUNC int2 morph_centre(Texel2d t, __read_only image2d_t source) {
  const int2 size = image_size(source);
  return (int2)(morph_axis(t.gid.x, t.size.x, size.x), morph_axis(t.gid.y, t.size.y, size.y));
}

#define QVRT_MORPH_KERNEL(NAME, START, COMBINE)                                                            \
  __kernel void NAME(__read_only image2d_t source, __write_only image2d_t destination, int size, int2 step) { \
    const Texel2d t = texel_of(destination);                                                              \
    if (!get_texel_boundary(t)) return;                                                                   \
    const int2 g = morph_centre(t, source);                                                               \
    float4 result = START;                                                                                \
    for (long j = -(long)size; j <= (long)size; ++j)                                                      \
      result = COMBINE(result, read_image(source, g + (int)j * step));                                    \
    write_image(destination, result, t.gid);                                                              \
  }

QVRT_MORPH_KERNEL(kernel_dilate, (float4)(0.0f), fmax)
QVRT_MORPH_KERNEL(kernel_erode, (float4)(1.0f), fmin)

#undef QVRT_MORPH_KERNEL

// sRGB-encoded red, green, blue to CIE L*a*b* (D65, XYZ scaled to 100 for white).
// T float: one channel of a colour; T float3: the three channels of one colour; T float4 or
// float16: one channel of four or sixteen colours.
#define QVRT_LAB_CHANNEL(T)                                                                          \
  QVRT_FUNC T srgb_to_linear_channel(T c) {                                                          \
    return select(exp2(kIMP_RGB2SRGB_Gamma * log2((c + 0.055f) / 1.055f)), c / 12.92f, c <= 0.04045f);  \
  }                                                                                                  \
  QVRT_FUNC T linear_to_srgb_channel(T c) {                                                          \
    return select(12.92f * c, 1.055f * exp2(log2(c) / kIMP_RGB2SRGB_Gamma) - 0.055f, c > 0.0031308f); \
  }                                                                                                  \
  QVRT_FUNC T lab_f(T t) { return select(7.787f * t + 16.0f / 116.0f, cbrt(t), t > 0.008856f); }  \
  QVRT_FUNC T lab_f_inverse(T f) {                                                                   \
    const T t = f * f * f;                                                                           \
    return select((f - 16.0f / 116.0f) / 7.787f, t, t > 0.008856f);                                  \
  }
QVRT_LAB_CHANNEL(float)
QVRT_LAB_CHANNEL(float3)
QVRT_LAB_CHANNEL(float4)
QVRT_LAB_CHANNEL(float16)
#undef QVRT_LAB_CHANNEL

QVRT_FUNC float3 rgb_to_lab(float3 rgb) {
  const float3 l = (float3)(srgb_to_linear_channel(rgb.x), srgb_to_linear_channel(rgb.y),
                            srgb_to_linear_channel(rgb.z));
  const float3 xyz = (float3)(dot((float3)(41.24f, 35.76f, 18.05f), l), dot((float3)(21.26f, 71.52f, 7.22f), l),
                              dot((float3)(1.93f, 11.92f, 95.05f), l));
  const float fx = lab_f(xyz.x / kIMP_Cielab_X), fy = lab_f(xyz.y / kIMP_Cielab_Y), fz = lab_f(xyz.z / kIMP_Cielab_Z);
  return (float3)(116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz));
}

QVRT_FUNC float3 lab_to_rgb(float3 lab) {
  const float fy = (lab.x + 16.0f) / 116.0f;
  const float fx = lab.y / 500.0f + fy, fz = fy - lab.z / 200.0f;
  const float3 xyz = (float3)(lab_f_inverse(fx) * kIMP_Cielab_X, lab_f_inverse(fy) * kIMP_Cielab_Y,
                              lab_f_inverse(fz) * kIMP_Cielab_Z) / 100.0f;
  const float3 l = (float3)(dot((float3)(3.2406f, -1.5372f, -0.4986f), xyz),
                            dot((float3)(-0.9689f, 1.8758f, 0.0415f), xyz),
                            dot((float3)(0.0557f, -0.2040f, 1.0570f), xyz));
  return clamp((float3)(linear_to_srgb_channel(l.x), linear_to_srgb_channel(l.y), linear_to_srgb_channel(l.z)),
               0.0f, 1.0f);
}

// rgb_to_lab and lab_to_rgb of four (T float4) or sixteen (T float16) colours in place, a
// vector per channel (red, green, blue; X, Y, Z; L*, a*, b*), in their steps.
#define QVRT_LAB_COLOURS(T)                                                                          \
  QVRT_FUNC void rgb4_to_xyz(T* c0, T* c1, T* c2) {                                                  \
    const T r = srgb_to_linear_channel(*c0), g = srgb_to_linear_channel(*c1), b = srgb_to_linear_channel(*c2); \
    *c0 = 41.24f * r + 35.76f * g + 18.05f * b;                                                      \
    *c1 = 21.26f * r + 71.52f * g + 7.22f * b;                                                       \
    *c2 = 1.93f * r + 11.92f * g + 95.05f * b;                                                       \
  }                                                                                                  \
  QVRT_FUNC void xyz4_to_lab(T* c0, T* c1, T* c2) {                                                  \
    const T fx = lab_f(*c0 / kIMP_Cielab_X), fy = lab_f(*c1 / kIMP_Cielab_Y), fz = lab_f(*c2 / kIMP_Cielab_Z); \
    *c0 = 116.0f * fy - 16.0f;                                                                       \
    *c1 = 500.0f * (fx - fy);                                                                        \
    *c2 = 200.0f * (fy - fz);                                                                        \
  }                                                                                                  \
  QVRT_FUNC void lab4_to_xyz(T* c0, T* c1, T* c2) {                                                  \
    const T fy = (*c0 + 16.0f) / 116.0f;                                                             \
    *c0 = lab_f_inverse(*c1 / 500.0f + fy) * kIMP_Cielab_X;                                          \
    *c1 = lab_f_inverse(fy) * kIMP_Cielab_Y;                                                         \
    *c2 = lab_f_inverse(fy - *c2 / 200.0f) * kIMP_Cielab_Z;                                          \
  }                                                                                                  \
  /* Clamped to 0 to 1. */                                                                          \
  QVRT_FUNC void xyz4_to_rgb(T* c0, T* c1, T* c2) {                                                  \
    const T x = *c0 / 100.0f, y = *c1 / 100.0f, z = *c2 / 100.0f;                                    \
    *c0 = clamp(linear_to_srgb_channel(3.2406f * x - 1.5372f * y - 0.4986f * z), 0.0f, 1.0f);        \
    *c1 = clamp(linear_to_srgb_channel(-0.9689f * x + 1.8758f * y + 0.0415f * z), 0.0f, 1.0f);       \
    *c2 = clamp(linear_to_srgb_channel(0.0557f * x - 0.2040f * y + 1.0570f * z), 0.0f, 1.0f);        \
  }
QVRT_LAB_COLOURS(float4)
QVRT_LAB_COLOURS(float16)
#undef QVRT_LAB_COLOURS

// morph_lab4 of four texels (one float16) and back to colours from four lightnesses (L* and
// alpha of `lab`) with their a* and b*.
QVRT_FUNC float16 channels16(float4 c0, float4 c1, float4 c2, float4 alpha) {
  return (float16)(c0.s0, c1.s0, c2.s0, alpha.s0, c0.s1, c1.s1, c2.s1, alpha.s1, c0.s2, c1.s2, c2.s2, alpha.s2, c0.s3,
                   c1.s3, c2.s3, alpha.s3);
}
QVRT_FUNC float16 morph_lab16(float16 c) {
  float4 c0 = c.s048c, c1 = c.s159d, c2 = c.s26ae;
  rgb4_to_xyz(&c0, &c1, &c2);
  xyz4_to_lab(&c0, &c1, &c2);
  return channels16(c0, c1, c2, c.s37bf);
}
QVRT_FUNC float16 morph_rgb16(float16 lab, float4 a, float4 b) {
  float4 c0 = lab.s048c, c1 = a, c2 = b;
  lab4_to_xyz(&c0, &c1, &c2);
  xyz4_to_rgb(&c0, &c1, &c2);
  return channels16(c0, c1, c2, lab.s37bf);
}

// Keeps the centre's lightness and alpha; a and b become the means over the window.
__kernel void kernel_saturation_average(__read_only image2d_t source, __write_only image2d_t destination, int size,
                                        int2 step) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const int2 g = morph_centre(t, source);
  float2 ab = (float2)(0.0f);
  for (long j = -(long)size; j <= (long)size; ++j) ab += rgb_to_lab(read_image(source, g + (int)j * step).xyz).yz;
  ab /= (float)(2 * (long)size + 1);
  const float4 centre = read_image(source, g);
  const float3 lab = rgb_to_lab(centre.xyz);
  write_image(destination, (float4)(lab_to_rgb((float3)(lab.x, ab)), centre.w), t.gid);
}

// ---- the same passes on buffers ----
// op: 0 dilate, 1 erode, 2 saturation average. The input holds the source rows each output
// row reads (as colours, or as L*, a*, b* and alpha for the saturation average); the row pass
// keeps its result as the half-float work texture did (for the saturation average, converted
// back to L*a*b* once per texel); the column pass writes the destination.

QVRT_FUNC float4 morph_lab4(float4 c) { return (float4)(rgb_to_lab(c.xyz), c.w); }
QVRT_FUNC float4 morph_rgb4(float4 centre_lab, float2 ab) {
  return (float4)(lab_to_rgb((float3)(centre_lab.x, ab)), centre_lab.w);
}

// Row y of the input: source row morph_axis(y) at the source's width.
__kernel void kernel_morph_input(__read_only image2d_t source, __global float4* input, int w, int h, int op) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= w || y >= h) return;
  const float4 c = read_image(source, (int2)(x, morph_axis(y, h, get_image_height(source))));
  input[(long)y * w + x] = op == 2 ? morph_lab4(c) : c;
}

QVRT_FUNC float4 morph_start(int op) { return op == 1 ? (float4)(1.0f) : (float4)(0.0f); }
QVRT_FUNC float4 morph_combine(int op, float4 a, float4 b) { return op == 0 ? fmax(a, b) : op == 1 ? fmin(a, b) : a + b; }
QVRT_FUNC float16 morph_combine16(int op, float16 a, float16 b) { return op == 0 ? fmax(a, b) : op == 1 ? fmin(a, b) : a + b; }

// The window of n texels around `centre` along a line (step apart, clamped to 0 .. n - 1).
QVRT_FUNC float4 morph_window(__global const float4* line, long step, int n, int centre, int size, int op) {
  float4 result = morph_start(op);
  for (long j = -(long)size; j <= (long)size; ++j) {
    const float4 v = line[(long)clamp((long)centre + j, 0L, (long)n - 1) * step];
    result = morph_combine(op, result, op == 2 ? (float4)(0.0f, v.y, v.z, 0.0f) : v);
  }
  return result;
}

// A window result as the pass writes it: the mean of a* and b* for the saturation average.
QVRT_FUNC float4 morph_result(int op, float4 window, float4 centre, int size) {
  if (op != 2) return window;
  return morph_rgb4(centre, window.yz / (float)(2 * (long)size + 1));
}

// Row pass over the input (width n) into the work line (width w), QVRT_TEXELS texels per item.
__kernel void kernel_morph_rows(__global const float4* input, __global float4* work, int n, int w, int h, int size,
                                int op) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  __global const float4* row = input + (long)y * n;
  float4 r[QVRT_TEXELS];
  const int count = min(w - x0, QVRT_TEXELS);
  if (op != 2 && n == w && count == QVRT_TEXELS && x0 - size >= 0 && x0 + QVRT_TEXELS + size <= n) {
    float16 result = (float16)(morph_start(op), morph_start(op), morph_start(op), morph_start(op));
    for (int j = -size; j <= size; ++j) result = morph_combine16(op, result, load_texels(row + x0 + j));
    texels_of(result, r);
  } else {
    for (int i = 0; i < count; ++i) {
      const int centre = morph_axis(x0 + i, w, n);
      r[i] = morph_result(op, morph_window(row, 1, n, centre, size, op), row[centre], size);
    }
  }
  for (int i = 0; i < count; ++i) {
    const float4 v = half_rounded(r[i]);
    work[(long)y * w + x0 + i] = op == 2 ? morph_lab4(v) : v;
  }
}

// Column pass over the work line into the destination, QVRT_TEXELS texels per item.
__kernel void kernel_morph_columns(__global const float4* work, __write_only image2d_t destination, int w, int h,
                                   int size, int op) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  float4 r[QVRT_TEXELS];
  const int count = min(w - x0, QVRT_TEXELS);
  if (op != 2 && count == QVRT_TEXELS && y - size >= 0 && y + size < h) {
    float16 result = (float16)(morph_start(op), morph_start(op), morph_start(op), morph_start(op));
    __global const float4* p = work + (long)(y - size) * w + x0;
    for (int j = -size; j <= size; ++j, p += w) result = morph_combine16(op, result, load_texels(p));
    texels_of(result, r);
  } else {
    for (int i = 0; i < count; ++i) {
      __global const float4* column = work + x0 + i;
      r[i] = morph_result(op, morph_window(column, w, h, y, size, op), column[(long)y * w], size);
    }
  }
  for (int i = 0; i < count; ++i) write_image(destination, r[i], (int2)(x0 + i, y));
}

// ---- dilate and erode over runs of a line ----
// An item takes QVRT_MORPH_RUN positions along four lines (one float16, a line per float4).
// The windows of a run share their middle: it is combined once, and each window adds the
// part of the run's two ends it covers, so the cost per texel does not grow with the size.
// Clamped reads repeat the edge texels, which leaves a maximum or minimum unchanged.
#define QVRT_MORPH_RUN 8

QVRT_FUNC float16 morph_lanes(__global const float4* base, long along, long across, int n, int lines, int line0,
                              long p) {
  const long q = (long)clamp(p, 0L, (long)n - 1) * along;
  return (float16)(base[q + (long)min(line0, lines - 1) * across], base[q + (long)min(line0 + 1, lines - 1) * across],
                   base[q + (long)min(line0 + 2, lines - 1) * across], base[q + (long)min(line0 + 3, lines - 1) * across]);
}

// The windows of positions p0 .. p0 + count - 1 of lines line0 .. line0 + 3 into out.
QVRT_FUNC void morph_run(__global const float4* base, long along, long across, int n, int lines, int line0, int p0,
                         int count, int size, int op, float16* out) {
  const float16 start = (float16)(morph_start(op), morph_start(op), morph_start(op), morph_start(op));
  const long a = (long)p0 - size;  // position of e(0); window r covers e(r) .. e(r + 2 size)
#define QVRT_E(t) morph_lanes(base, along, across, n, lines, line0, a + (long)(t))
  if (count - 1 > 2 * size) {
    for (int r = 0; r < count; ++r) {
      float16 v = start;
      for (int t = r; t <= r + 2 * size; ++t) v = morph_combine16(op, v, QVRT_E(t));
      out[r] = v;
    }
    return;
  }
  float16 core = QVRT_E(count - 1);
  for (int t = count; t <= 2 * size; ++t) core = morph_combine16(op, core, QVRT_E(t));
  float16 left[QVRT_MORPH_RUN];
  if (count >= 2) {
    left[count - 2] = QVRT_E(count - 2);
    for (int r = count - 3; r >= 0; --r) left[r] = morph_combine16(op, QVRT_E(r), left[r + 1]);
  }
  float16 right = core;
  for (int r = 0; r < count; ++r) {
    if (r >= 1) right = r == 1 ? QVRT_E(2 * size + 1) : morph_combine16(op, right, QVRT_E(r + 2 * size));
    float16 v = core;
    if (r <= count - 2) v = morph_combine16(op, left[r], v);
    if (r >= 1) v = morph_combine16(op, v, right);
    out[r] = morph_combine16(op, start, v);
  }
#undef QVRT_E
}

// Row pass of an input as wide as the work line (n is w): items over (runs of a row, groups
// of 4 rows).
__kernel void kernel_morph_row_runs(__global const float4* input, __global float4* work, int n, int w, int h,
                                    int size, int op) {
  (void)n;
  const int p0 = get_global_id(0) * QVRT_MORPH_RUN, y0 = get_global_id(1) * 4;
  if (p0 >= w || y0 >= h) return;
  const int count = min(w - p0, QVRT_MORPH_RUN);
  float16 out[QVRT_MORPH_RUN];
  morph_run(input, 1, w, w, h, y0, p0, count, size, op, out);
  for (int r = 0; r < count; ++r) {
    float4 lane[4];
    texels_of(out[r], lane);
    for (int l = 0; l < min(4, h - y0); ++l) work[(long)(y0 + l) * w + p0 + r] = half_rounded(lane[l]);
  }
}

// Column pass into the destination: items over (groups of 4 columns, runs of a column).
__kernel void kernel_morph_column_runs(__global const float4* work, __write_only image2d_t destination, int w, int h,
                                       int size, int op) {
  const int x0 = get_global_id(0) * 4, p0 = get_global_id(1) * QVRT_MORPH_RUN;
  if (x0 >= w || p0 >= h) return;
  const int count = min(h - p0, QVRT_MORPH_RUN);
  float16 out[QVRT_MORPH_RUN];
  morph_run(work, w, 1, h, w, x0, p0, count, size, op, out);
  for (int r = 0; r < count; ++r) {
    float4 lane[4];
    texels_of(out[r], lane);
    for (int l = 0; l < min(4, w - x0); ++l) write_image(destination, lane[l], (int2)(x0 + l, p0 + r));
  }
}

#endif
#endif
