// Film damage: one to six patches (dust, hairs, scratches) over the frame in one launch.
// Patch k's image and record sit at arguments 2k and 2k + 1, the damage mask last (a 1x1
// image: no mask). Each work item reads only its own pixel of inTexture.

// Patch `params` over c at t. Pixels outside the patch's box read only its position and
// viewport scale; inside, the whole record is read into private memory.
QVRT_FUNC float4 patch_stage_one(float4 c, __read_only image2d_t patch, __global const patch_params_t* params,
                                 __read_only image2d_t damage_mask, Texel2d t) {
  if (!patch_box_contains(t.gid, t.size, image_size(patch), params->position, params->viewport_scale)) return c;
  return patch_color_one(c, patch, damage_mask, *params, t.gid, t.size);
}

#define PATCH_ARG(k) __read_only image2d_t patch##k, __global const patch_params_t *params##k
#define PATCH_STAGE_BEGIN                        \
  const Texel2d t = texel_of(outTexture);       \
  if (!get_texel_boundary(t)) return;           \
  float4 c = sampled_color(inTexture, t.size, t.gid);
#define PATCH_DRAW(k) c = patch_stage_one(c, patch##k, params##k, damage_mask, t);

__kernel void kernel_lumidrex_patch01_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch02_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), PATCH_ARG(2), __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch03_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3),
                                              __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch04_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4),
                                              __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch05_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4), PATCH_ARG(5),
                                              __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4) PATCH_DRAW(5)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch06_overlay(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                              PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4), PATCH_ARG(5),
                                              PATCH_ARG(6), __read_only image2d_t damage_mask) {
  PATCH_STAGE_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4) PATCH_DRAW(5) PATCH_DRAW(6)
  write_image(outTexture, c, t.gid);
}

// The same stages drawn in place (inTexture and outTexture one image) over the box of patch
// `owner` only. boxes holds each patch's box (first and one-past-last pixel), outside which the
// patch changes nothing. A pixel is drawn by the launch of the first box that holds it, so each
// pixel of the stage's boxes gets every patch once, in order; pixels outside every box keep
// their value.
QVRT_FUNC bool patch_in_box(int2 gid, int4 box) {
  return gid.x >= box.x && gid.y >= box.y && gid.x < box.z && gid.y < box.w;
}
#define PATCH_BOX_BEGIN                                                                         \
  const int4 own = boxes[owner];                                                                \
  const Texel2d t = make_texel2d(own.xy + (int2)(get_global_id(0), get_global_id(1)),           \
                                 (int2)(get_image_width(outTexture), get_image_height(outTexture))); \
  if (!get_texel_boundary(t) || !patch_in_box(t.gid, own)) return;                              \
  for (int j = 0; j < owner; ++j)                                                               \
    if (patch_in_box(t.gid, boxes[j])) return;                                                  \
  float4 c = read_image(inTexture, t.gid);
#define PATCH_BOX_ARGS __read_only image2d_t damage_mask, __global const int4 *boxes, int owner

__kernel void kernel_lumidrex_patch01_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch02_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_ARG(2), PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch03_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch04_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4),
                                            PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch05_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4), PATCH_ARG(5),
                                            PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4) PATCH_DRAW(5)
  write_image(outTexture, c, t.gid);
}

__kernel void kernel_lumidrex_patch06_boxes(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                            PATCH_ARG(1), PATCH_ARG(2), PATCH_ARG(3), PATCH_ARG(4), PATCH_ARG(5),
                                            PATCH_ARG(6), PATCH_BOX_ARGS) {
  PATCH_BOX_BEGIN
  PATCH_DRAW(1) PATCH_DRAW(2) PATCH_DRAW(3) PATCH_DRAW(4) PATCH_DRAW(5) PATCH_DRAW(6)
  write_image(outTexture, c, t.gid);
}

#undef PATCH_ARG
#undef PATCH_STAGE_BEGIN
#undef PATCH_DRAW
#undef PATCH_BOX_BEGIN
#undef PATCH_BOX_ARGS
