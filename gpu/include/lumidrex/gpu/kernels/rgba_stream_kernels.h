#ifndef LUMIDREX_GPU_KERNELS_RGBA_STREAM_KERNELS_H
#define LUMIDREX_GPU_KERNELS_RGBA_STREAM_KERNELS_H
// Frames of packed float RGBA rows to textures and back; pixel (x, y) starts at float
// (y * width + x) * 4. The image access converts to and from the texture's pixel format.
#ifdef __OPENCL_VERSION__

QVRT_FUNC size_t rgba_stream_index(Texel2d t) { return ((size_t)t.gid.y * (size_t)t.size.x + (size_t)t.gid.x) * 4; }

__kernel void kernel_buffer_to_texture(__global const float* p_Input, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const size_t i = rgba_stream_index(t);
  write_image(destination, (float4)(p_Input[i], p_Input[i + 1], p_Input[i + 2], p_Input[i + 3]), t.gid);
}

// The same, with each value clamped to +-65504 (the largest half float) in textures of either
// format and NaN taken as 0, so that no kernel meets an infinity. Floats hold more, but the
// developer adds the colour to its own negated luma: the sum keeps the luma only to the spacing
// of floats at the value (2^-8 at 65504, none of it from 2^24 on) and overflows near FLT_MAX.
// Every later film kernel reads the colour after the source boost has clamped it to 0..1 and
// keeps the alpha as it comes; the output blend, the gate weave and the overlays take weighted
// sums of the values.
__kernel void kernel_buffer_to_finite_texture(__global const float* p_Input, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const size_t i = rgba_stream_index(t);
  const float4 c = (float4)(p_Input[i], p_Input[i + 1], p_Input[i + 2], p_Input[i + 3]);
  write_image(destination, select(clamp(c, -65504.0f, 65504.0f), (float4)(0.0f), isnan(c)), t.gid);
}

__kernel void kernel_texture_to_buffer(__read_only image2d_t source, __global float* p_Output) {
  const Texel2d t = make_texel2d((int2)(get_global_id(0), get_global_id(1)), image_size(source));
  if (!get_texel_boundary(t)) return;
  const size_t i = rgba_stream_index(t);
  const float4 c = read_image(source, t.gid);
  p_Output[i] = c.x;
  p_Output[i + 1] = c.y;
  p_Output[i + 2] = c.z;
  p_Output[i + 3] = c.w;
}

#endif
#endif
