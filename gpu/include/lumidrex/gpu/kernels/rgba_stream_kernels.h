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

// The same, with each value taken as the nearest one the texture's pixel format holds: clamped
// to the finite range of half floats (65504) or floats, NaN as 0. No kernel meets an infinity.
__kernel void kernel_buffer_to_finite_texture(__global const float* p_Input, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const size_t i = rgba_stream_index(t);
  const float limit = get_image_channel_data_type(destination) == CLK_HALF_FLOAT ? 65504.0f : FLT_MAX;
  const float4 c = (float4)(p_Input[i], p_Input[i + 1], p_Input[i + 2], p_Input[i + 3]);
  write_image(destination, select(clamp(c, -limit, limit), (float4)(0.0f), isnan(c)), t.gid);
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
