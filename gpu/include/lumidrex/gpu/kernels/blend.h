/*
 * Mixes an overlay colour into a base colour, for one pixel or for a run of pixels, with both
 * forms made from the same macro bodies so that a change to a mode reaches both. Calls funnel into
 * the blend that takes a four-component opacity: its w serves the mode as the overlay's weight or
 * alpha, then its xyz, clamped to [0, 1], mix the mode's rgb with the base channel by channel. The
 * other overloads first fill in alpha 1 or spread a scalar opacity. Types and helpers such as
 * Lanes and lum must be declared before this point, and only an OpenCL compiler sees the code.
 */
#ifndef LUMIDREX_GPU_KERNELS_BLEND_H
#define LUMIDREX_GPU_KERNELS_BLEND_H
// Blend modes: the one place where every mode of QVRT_BlendingMode is computed, for a pixel
// and for a run of pixels (lanes.h).
#ifdef __OPENCL_VERSION__

QVRT_FUNC float min_component(float2 v) { return fmin(v.x, v.y); }
// The fourth component counts like the others, so a pixel passed whole lets its alpha win: (0.2,
// 0.5, 0.9, 0.1) gives min(0.2, 0.1) = 0.1. The three-component overloads that clipcolor relies on
// come from QVRT_BLEND further down.
QVRT_FUNC float min_component(float4 v) { return fmin(fmin(v.x, v.y), fmin(v.z, v.w)); }
// fmax returns the other operand when one is NaN, so a NaN comes out only if both components are
// NaN.
QVRT_FUNC float max_component(float2 v) { return fmax(v.x, v.y); }
// For an opaque pixel such as (0.2, 0.5, 0.9, 1.0) this gives 1.0, the alpha, while the rgb form
// gives 0.9. Code that tests a colour's range has to pass rgb alone, as clipcolor does.
QVRT_FUNC float max_component(float4 v) { return fmax(fmax(v.x, v.y), fmax(v.z, v.w)); }

// One channel of the overlay mode: base b and overlay r with their alphas.
#define QVRT_OVERLAY_CHANNEL(V)                                                                        \
  QVRT_FUNC V overlay_channel(V b, V bw, V r, V rw) {                                                  \
    const V low = 2.0f * r * b + r * (1.0f - bw) + b * (1.0f - rw);                                    \
    const V high = rw * bw - 2.0f * (bw - b) * (rw - r) + r * (1.0f - bw) + b * (1.0f - rw);           \
    return select(high, low, 2.0f * b < bw);                                                           \
  }
// Both instances must precede QVRT_BLEND, whose overlay mode calls the one for its own value type.
// Each computes both formulas and select takes low where the base is under half its alpha. With
// both alphas 1 and r = 0.5, b = 0.25 gives low = 2 x 0.5 x 0.25 = 0.25, and b = 0.75 gives high =
// 1 - 2 x 0.25 x 0.5 = 0.75. At 2b = bw the two formulas are equal, so there is no step at the
// switch; a change to one needs the matching change in the other.
QVRT_OVERLAY_CHANNEL(float)
QVRT_OVERLAY_CHANNEL(Lanes)
#undef QVRT_OVERLAY_CHANNEL

#define QVRT_BLEND(V, C3, C4)                                                                          \
  QVRT_FUNC V min_component(C3 v) { return fmin(fmin(v.x, v.y), v.z); }                                \
  QVRT_FUNC V max_component(C3 v) { return fmax(fmax(v.x, v.y), v.z); }                                \
                                                                                                       \
  /* l + (c - l) num / den, channel by channel. */                                                    \
  QVRT_FUNC C3 toward_luma(C3 c, V l, V num, V den) {                                                  \
    return color3(l + (c.x - l) * num / den, l + (c.y - l) * num / den, l + (c.z - l) * num / den);    \
  }                                                                                                    \
                                                                                                       \
  /* Pulls a colour back into [0, 1] around its luma. A grey colour (no spread around the luma) is     \
     left as it is instead of dividing by zero. */                                                     \
  QVRT_FUNC C3 clipcolor(C3 c) {                                                                       \
    const V l = lum(c);                                                                                \
    const V n = min_component(c);                                                                      \
    const V x = max_component(c);                                                                      \
    c = select_color(c, toward_luma(c, l, l, l - n), (n < 0.0f) & (l - n != 0.0f));                   \
    c = select_color(c, toward_luma(c, l, 1.0f - l, x - l), (x > 1.0f) & (x - l != 0.0f));             \
    return c;                                                                                          \
  }                                                                                                    \
                                                                                                       \
  QVRT_FUNC C3 setlum(C3 c, V l) { return clipcolor(offset(c, l - lum(c))); }                          \
                                                                                                       \
  /* Straight-alpha "over": the overlay by its own alpha over the base; clamped to [0, 1]. */          \
  QVRT_FUNC C4 blend_normal(C4 base, C4 overlay) {                                                     \
    const V a = overlay.w + base.w * (1.0f - overlay.w);                                               \
    const V divisor = select((V)(1.0f), a, a > 0.0f);                                                  \
    const V under = 1.0f - overlay.w;                                                                  \
    return clamp(color4((overlay.x * overlay.w + base.x * base.w * under) / divisor,                   \
                        (overlay.y * overlay.w + base.y * base.w * under) / divisor,                   \
                        (overlay.z * overlay.w + base.z * base.w * under) / divisor, a),               \
                 0.0f, 1.0f);                                                                          \
  }                                                                                                    \
                                                                                                       \
  /* b with c mixed in by weight w, channel by channel of rgb: b (1 - w) + c w. */                     \
  QVRT_FUNC C3 blend_weighted(C3 b, C3 c, V w) { return add(scale(b, 1.0f - w), scale(c, w)); }        \
                                                                                                       \
  QVRT_FUNC C4 blend(C4 base, C4 overlay, int mode, C4 opacity) {                                      \
    const C4 r = color4(overlay.x, overlay.y, overlay.z, opacity.w);                                   \
    const C4 b = base;                                                                                 \
    const C3 b3 = rgb_of(b), r3 = rgb_of(r);                                                           \
    C4 result;                                                                                         \
    switch (mode) {                                                                                    \
      case QVRT_Normal:                                                                                \
        result = blend_normal(b, r);                                                                   \
        break;                                                                                         \
      case QVRT_Luminosity:                                                                            \
        result = with_alpha(blend_weighted(b3, setlum(b3, lum(r3)), r.w), b.w);                        \
        break;                                                                                         \
      case QVRT_Color:                                                                                 \
        result = with_alpha(blend_weighted(b3, setlum(r3, lum(b3)), r.w), b.w);                        \
        break;                                                                                         \
      case QVRT_Overlay:                                                                               \
        result = color4(overlay_channel(b.x, b.w, r.x, r.w), overlay_channel(b.y, b.w, r.y, r.w),      \
                        overlay_channel(b.z, b.w, r.z, r.w), (V)(1.0f));                               \
        break;                                                                                         \
      case QVRT_Mix:                                                                                   \
        result = mix(b, overlay, opacity.w);                                                           \
        break;                                                                                         \
      case QVRT_Min:                                                                                   \
        result = mix(b, fmin(overlay, b), opacity.w);                                                  \
        break;                                                                                         \
      case QVRT_Max:                                                                                   \
        result = mix(b, fmax(overlay, b), opacity.w);                                                  \
        break;                                                                                         \
      case QVRT_Add:                                                                                   \
        result = with_alpha(clamp(mix(b3, clamp(add(b3, r3), 0.0f, 1.0f), r.w), 0.0f, 1.0f), (V)(1.0f)); \
        break;                                                                                         \
      case QVRT_Subtract:                                                                              \
        result = with_alpha(clamp(mix(b3, clamp(sub(b3, r3), 0.0f, 1.0f), r.w), 0.0f, 1.0f), (V)(1.0f)); \
        break;                                                                                         \
      default:                                                                                         \
        result = r;                                                                                    \
        break;                                                                                         \
    }                                                                                                  \
    const C3 q = clamp(rgb_of(opacity), 0.0f, 1.0f);                                                   \
    return with_alpha(mix(b3, rgb_of(result), q), result.w);                                           \
  }                                                                                                    \
                                                                                                       \
  QVRT_FUNC C4 blend(C4 base, C4 overlay, int mode, V opacity) {                                       \
    return blend(base, overlay, mode, color4(opacity, opacity, opacity, opacity));                     \
  }                                                                                                    \
  /* Both opaque. */                                                                                   \
  QVRT_FUNC C3 blend(C3 base, C3 overlay, int mode, V opacity) {                                       \
    return rgb_of(blend(with_alpha(base, (V)(1.0f)), with_alpha(overlay, (V)(1.0f)), mode, opacity));  \
  }
QVRT_PIXEL_AND_LANES(QVRT_BLEND)
#undef QVRT_BLEND

QVRT_FUNC float3 blend(float3 base, float3 overlay, int mode, float4 opacity) {
  // Alpha 1 makes both colours opaque, and the resulting alpha is dropped. In the mix mode a base
  // of 0.2, an overlay of 0.8 and opacity (1, 0, 0.5, 1) give 0.8 in every channel from the mode,
  // then 0.8, 0.2 and 0.5 after the per-channel mix. Only xyz are clamped: w enters the mode as it
  // is and must lie in [0, 1], since OpenCL leaves mix undefined outside that range. An unlisted
  // mode yields the overlay's rgb before the final mix.
  return blend((float4)(base, 1.0f), (float4)(overlay, 1.0f), mode, opacity).xyz;
}
// One opacity for the whole run. It fills all four slots, so it counts inside the mode and again
// in the final rgb mix: in the mix mode base 0, overlay 1 and opacity 0.5 give 0.5, then 0.25.
// Alpha skips that last mix and depends on the mode: normal gives opacity + base alpha x (1 -
// opacity), luminosity and colour keep the base's, and overlay, add and subtract set 1.
QVRT_FUNC Lanes4 blend(Lanes4 base, Lanes4 overlay, int mode, float opacity) {
  // The cast selects the overload with a per-pixel opacity. A plain float would match this
  // function itself and recurse, which OpenCL C does not allow.
  return blend(base, overlay, mode, (Lanes)(opacity));
}
// With the base opaque, normal mode's divisor is 1 and the mode reduces to overlay x opacity +
// base x (1 - opacity). Luminosity and colour pull an out-of-range colour toward its luma: with
// luma 0.5 and a largest channel of 1.25 the distances shrink by 0.5 / 0.75, which brings 1.25 to
// 1.
QVRT_FUNC Lanes3 blend(Lanes3 base, Lanes3 overlay, int mode, float opacity) {
  // The cast is needed here for the same reason; the overload it reaches adds the alphas of 1 and
  // then spreads the opacity over four components.
  return blend(base, overlay, mode, (Lanes)(opacity));
}

#endif
#endif
