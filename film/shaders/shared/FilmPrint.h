#ifndef LUMIDREX_SHADERS_SHARED_FILM_PRINT_H
#define LUMIDREX_SHADERS_SHARED_FILM_PRINT_H
// Colour density of the print: channels pushed away from their maximum (positive densities,
// more saturated) or toward it (negative ones).
#ifdef __OPENCL_VERSION__

QVRT_FUNC float4 print_color_density(float4 c, float density) {
  const float m = max_component(c.xyz);
  const float t = (m - lum(c.xyz)) * -density;
  return (float4)(clamp(mix(c.xyz, (float3)(m), t), 0.0f, 1.0f), c.w);
}

#endif
#endif
