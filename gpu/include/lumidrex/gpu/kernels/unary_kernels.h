#ifndef LUMIDREX_GPU_KERNELS_UNARY_KERNELS_H
#define LUMIDREX_GPU_KERNELS_UNARY_KERNELS_H
// Line convolutions of single-channel buffers: the row and column passes of the separable blurs.
#ifdef __OPENCL_VERSION__

// Mirror without repeating the edge (-1 reads 1, n reads n - 2), folded as often as needed.
QVRT_FUNC int reflect101_index(int q, int n) {
  if (n <= 1) return 0;
  const int period = 2 * (n - 1);
  q %= period;
  if (q < 0) q += period;
  return q < n ? q : period - q;
}

// Brings a tap index into 0 .. n-1 by the edge mode; false when the tap is to be left out.
// The modes are OpenCV's: clamp BORDER_REPLICATE, border a border of zeros (BORDER_CONSTANT),
// wrap BORDER_REFLECT_101.
QVRT_FUNC bool edge_index(int* q, int n, int address) {
  if (*q >= 0 && *q < n) return true;
  if (address == QVRT_ADDRESS_BORDER) return false;
  if (address == QVRT_ADDRESS_WRAP) {
    *q = reflect101_index(*q, n);
  } else {
    *q = clamp(*q, 0, n - 1);
  }
  return true;
}

// Weight i belongs to offset i - size / 2: an odd count covers -k .. k.
QVRT_FUNC float convolve_line(__global const float* scl, long origin, long stride, int position, int n,
                              __global const float* weights, int size, int address) {
  const int k = size / 2;
  float val = 0.0f;
  for (int i = 0; i < size; ++i) {
    int q = position + i - k;
    if (!edge_index(&q, n, address)) continue;
    val += scl[origin + (long)q * stride] * weights[i];
  }
  return val;
}

__kernel void kernel_convolve_horizontal(__global const float* scl, __global float* tcl, int w, int h,
                                         __global const float* weights, int size, int address, int channel_index) {
  (void)channel_index;
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= w || y >= h) return;
  const long p = (long)y * w + x;
  if (size == 0) {
    tcl[p] = scl[p];
    return;
  }
  tcl[p] = convolve_line(scl, (long)y * w, 1, x, w, weights, size, address);
}

__kernel void kernel_convolve_vertical(__global const float* scl, __global float* tcl, int w, int h,
                                       __global const float* weights, int size, int address, int channel_index) {
  (void)channel_index;
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= w || y >= h) return;
  const long p = (long)y * w + x;
  if (size == 0) {
    tcl[p] = scl[p];
    return;
  }
  tcl[p] = convolve_line(scl, x, w, y, h, weights, size, address);
}

// The four channels at once: float4 texels and one float4 weight per tap (a channel's own
// weights, centred and padded with zeros to the longest).
QVRT_FUNC float4 convolve4_line(__global const float4* scl, long origin, long stride, int position, int n,
                                __global const float4* weights, int size, int address) {
  const int k = size / 2;
  float4 val = (float4)(0.0f);
  if (position - k >= 0 && position - k + size <= n) {
    __global const float4* p = scl + origin + (long)(position - k) * stride;
    for (int i = 0; i < size; ++i) val += p[(long)i * stride] * weights[i];
    return val;
  }
  for (int i = 0; i < size; ++i) {
    int q = position + i - k;
    if (!edge_index(&q, n, address)) continue;
    val += scl[origin + (long)q * stride] * weights[i];
  }
  return val;
}

// Launched over (ceil(w / QVRT_TEXELS), h): each item convolves QVRT_TEXELS texels of a row.
__kernel void kernel_convolve4_horizontal(__global const float4* scl, __global float4* tcl, int w, int h,
                                          __global const float4* weights, int size, int address) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const int k = size / 2;
  const long row = (long)y * w;
  if (x0 - k >= 0 && x0 + QVRT_TEXELS - 1 - k + size <= w) {
    __global const float4* p = scl + row + x0 - k;
    float16 val = (float16)(0.0f);
    for (int i = 0; i < size; ++i) val += load_texels(p + i) * spread4(weights[i]);
    store_texels(tcl + row + x0, val);
    return;
  }
  for (int x = x0; x < min(x0 + QVRT_TEXELS, w); ++x) tcl[row + x] = convolve4_line(scl, row, 1, x, w, weights, size, address);
}

// Launched over (ceil(w / QVRT_TEXELS), h): each item convolves QVRT_TEXELS texels of a row.
__kernel void kernel_convolve4_vertical(__global const float4* scl, __global float4* tcl, int w, int h,
                                        __global const float4* weights, int size, int address) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  if (x0 >= w || y >= h) return;
  const int k = size / 2;
  if (x0 + QVRT_TEXELS <= w && y - k >= 0 && y - k + size <= h) {
    __global const float4* p = scl + (long)(y - k) * w + x0;
    float16 val = (float16)(0.0f);
    for (int i = 0; i < size; ++i, p += w) val += load_texels(p) * spread4(weights[i]);
    store_texels(tcl + (long)y * w + x0, val);
    return;
  }
  for (int x = x0; x < min(x0 + QVRT_TEXELS, w); ++x)
    tcl[(long)y * w + x] = convolve4_line(scl, x, w, y, h, weights, size, address);
}

#endif
#endif
