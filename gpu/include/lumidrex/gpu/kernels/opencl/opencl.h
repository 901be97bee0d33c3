/*
 * Enables 3D image writes and, where offered, half floats, and lets helpers share names across
 * argument types.
 */
#ifndef LUMIDREX_GPU_KERNELS_OPENCL_OPENCL_H
#define LUMIDREX_GPU_KERNELS_OPENCL_OPENCL_H
// Device extensions the program relies on.
#ifdef __OPENCL_VERSION__
#pragma OPENCL EXTENSION cl_khr_3d_image_writes : enable
#ifdef cl_khr_fp16
#pragma OPENCL EXTENSION cl_khr_fp16 : enable
#endif
#define QVRT_FUNC static inline __attribute__((overloadable))
#endif
#endif
