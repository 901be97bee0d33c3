// Film grain: gradient noise at film-canvas resolution, box-filtered back to the frame and laid
// over it by tone. The film kernel runs kernel_film_grain_tiled, which makes only the canvas
// texels that its pixels read, in local memory; the generator and the resampler do the same in
// two passes through a canvas image. Each work item takes a run of eight texels
// (shared/FilmGrain.h).

// Grain texels of the whole canvas (outTexture), the luma from the frame (inTexture) resampled
// to the canvas.
__kernel void kernel_film_grain_generator(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          uint is_clustered, float cluster_size, float scale, uint colored,
                                          float color, float rotation, float timer) {
  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const int8 columns = min(t.gid.x + (int8)(0, 1, 2, 3, 4, 5, 6, 7), t.size.x - 1);
  const float8 point_lum = film_grain_image_lumas(inTexture, image_size(inTexture), t.size, columns, t.gid.y);
  write_color_run(outTexture, t,
                  film_grain_run(grain_run_x(t.gid.x), (float)t.gid.y, t.size, point_lum, is_clustered, cluster_size,
                                 scale, colored, color, rotation, timer));
}

// Each frame pixel takes the mean of the 3 x 3 grain texels around its place in the grain
// texture (zoomed by scale), masked by the visible frame, and overlays it by tone.
__kernel void kernel_film_grain_resampler(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                          __read_only image2d_t grainTexture, float scale, float amount,
                                          float shadows, float midtones, float highlights,
                                          __read_only image2d_t overscan_mask) {
  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const ColorRun c = read_color_run(inTexture, t);
  const float2 reach = film_grain_reach(image_size(grainTexture), scale);
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    const int2 gid = grain_run_texel(t, i);
    const int2 q = (int2)(film_grain_box_centre(gid.x, t.size.x, reach.x), film_grain_box_centre(gid.y, t.size.y, reach.y));
    float3 sum = (float3)(0.0f);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += read_image(grainTexture, q + (int2)(dx, dy)).xyz;
    sum /= 9.0f;
    r[i] = sum.x;
    g[i] = sum.y;
    b[i] = sum.z;
  }
  write_film_grain_run(outTexture, t, c, r, g, b, overscan_mask, amount, shadows, midtones, highlights);
}

// The frame's lumas into a buffer, where the tiled grain reads them.
__kernel void kernel_film_grain_luma(__read_only image2d_t inTexture, __global float* lumas) {
  const Texel2d t = make_texel2d((int2)(get_global_id(0), get_global_id(1)), image_size(inTexture));
  if (!get_texel_boundary(t)) return;
  lumas[(long)t.gid.y * t.size.x + t.gid.x] = film_grain_luma(read_image(inTexture, t.gid));
}

// The same lumas and the row pass of a blur with count taps (odd; edges clamped) over the frame,
// each texel as kernel_convolve4_horizontal makes it from a float4 copy of the frame, into rows.
// A work group of n items takes QVRT_TEXELS n texels of a row, reading them with the taps' reach
// on either side into `line` once (QVRT_TEXELS n + count - 1 texels).
__kernel void kernel_film_grain_luma_rows(__read_only image2d_t inTexture, __global float* lumas,
                                          __global float4* rows, __global const float4* taps, int count,
                                          __local float4* line) {
  const int2 size = image_size(inTexture);
  const int y = get_global_id(1), items = (int)get_local_size(0), lid = (int)get_local_id(0);
  const int k = count / 2, span = QVRT_TEXELS * items;
  const int first = (int)get_group_id(0) * span;  // line[j] is texel first - k + j (clamped)
  if (y >= size.y) return;  // whole groups: a group's items share their row
  for (int j = lid; j < span + 2 * k; j += items)
    line[j] = read_image(inTexture, (int2)(clamp(first - k + j, 0, size.x - 1), y));
  barrier(CLK_LOCAL_MEM_FENCE);
  const long row = (long)y * size.x;
  for (int i = 0; i < QVRT_TEXELS; ++i) {
    const int x = first + QVRT_TEXELS * lid + i;
    if (x >= size.x) break;
    __local const float4* p = line + (x - first);  // p[t] is texel x - k + t
    lumas[row + x] = film_grain_luma(p[k]);
    float4 sum = (float4)(0.0f);
    for (int t = 0; t < count; ++t) sum += p[t] * taps[t];
    rows[row + x] = sum;
  }
}

#if GRAIN_RUN != 2 * QVRT_TEXELS
#error "a grain run is two runs of the line convolutions"
#endif

// The colours of a run after the column pass of a separable blur over its row pass (rows, the
// frame's size of float4 texels; count taps, edge mode address), each texel as
// kernel_convolve4_vertical makes it and a frame of half floats (half_texels) would hold it.
QVRT_FUNC ColorRun film_grain_column_run(__global const float4* rows, __global const float4* taps, int count,
                                         int address, Texel2d t, uint half_texels) {
  float4 v[GRAIN_RUN];
  int n = convolve4_columns4(rows, t.size.x, t.size.y, t.gid.x, t.gid.y, taps, count, address, v);
  n += convolve4_columns4(rows, t.size.x, t.size.y, t.gid.x + QVRT_TEXELS, t.gid.y, taps, count, address,
                          v + QVRT_TEXELS);
  float4 colors[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) colors[i] = half_texels != 0 ? half_rounded(v[min(i, n - 1)]) : v[min(i, n - 1)];
  return color_run_of(colors);
}

// The canvas lines (columns or rows) that the 3 x 3 boxes of `count` frame pixels from `first`
// reach (the box of pixel p is centred on line film_grain_box_centre(p)): each line once,
// in order, unclamped (texels beyond the canvas repeat its edge when they are made). slot[i] is
// the place in lines of the first line of pixel first + i's box. At most 3 count lines.
QVRT_FUNC int film_grain_box_lines(int first, int count, int size, float reach, __local int* slot,
                                   __local int* lines) {
  int n = 0, previous = 0;
  for (int i = 0; i < count; ++i) {
    const int low = film_grain_box_centre(first + i, size, reach) - 1;
    const int fresh = i == 0 ? 3 : min(3, low - previous);
    for (int k = 3 - fresh; k < 3; ++k) lines[n++] = low + k;
    slot[i] = n - 3;
    previous = low;
  }
  return n;
}

// The clamped canvas columns of run `run` of a tile's column list (n lines; the last stands in
// for those beyond it).
QVRT_FUNC int8 film_grain_tile_run(__local const int* columns, int run, int n, int canvas_width) {
  int x[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) x[i] = clamp(columns[min(run * GRAIN_RUN + i, n - 1)], 0, canvas_width - 1);
  return vload8(0, x);
}

// Generator and resampler in one pass, over runs of the frame (outTexture, read in place
// through inTexture). A work group of w x h items covers 8w x h pixels; their boxes reach
// at most 24w canvas columns and 3h rows, listed in `lines` (ints: 8w + h slots, 24w + 3h
// lines, 3 counts, then up to 6h frame rows and per canvas row the slots of the frame rows
// above and below it and its weight between them). The group first interpolates the frame's
// lumas (in `lumas`) across each of those frame rows at its columns, into `luma_rows` (6h rows
// of 3w runs), then makes the texels into `tile` (red, green and blue planes of 3h rows of 3w
// runs), as the generator would write them to a canvas of canvas_width x canvas_height (rounded
// to half precision when the canvas would be half float, half_texels); then each item lays the
// means of its pixels' boxes over them as the resampler does. The frame's colours are
// inTexture's, or, with tap_count taps, the column pass of a blur over its row pass
// (blurred_rows), as film_grain_column_run makes them.
__kernel void kernel_film_grain_tiled(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                      __global const float* lumas, int source_width, int source_height,
                                      int canvas_width, int canvas_height, uint is_clustered, float cluster_size,
                                      float grain_scale, uint colored, float color, float rotation, float timer,
                                      float scale, float amount, float shadows, float midtones, float highlights,
                                      __read_only image2d_t overscan_mask, uint half_texels, __local int* lines,
                                      __local float8* tile, __local float8* luma_rows,
                                      __global const float4* blurred_rows, __global const float4* taps,
                                      int tap_count, int edge_mode, uint half_colors) {
  const int2 size = (int2)(get_image_width(outTexture), get_image_height(outTexture));
  const int2 canvas = (int2)(canvas_width, canvas_height);
  const int2 frame = (int2)(source_width, source_height);
  const bool same_size = frame.x == canvas.x && frame.y == canvas.y;
  const float2 reach = film_grain_reach(canvas, scale);
  const int group_w = (int)get_local_size(0), group_h = (int)get_local_size(1);
  const int items = group_w * group_h;
  const int lid = (int)get_local_id(1) * group_w + (int)get_local_id(0);
  const int x0 = (int)get_group_id(0) * group_w * GRAIN_RUN, y0 = (int)get_group_id(1) * group_h;
  const int stride = 3 * group_w, rows_cap = 3 * group_h, plane = stride * rows_cap;
  __local int* x_slot = lines;
  __local int* y_slot = x_slot + GRAIN_RUN * group_w;
  __local int* columns = y_slot + group_h;
  __local int* rows = columns + GRAIN_RUN * stride;
  __local int* counts = rows + rows_cap;
  __local int* frame_rows = counts + 3;
  __local int* row_top = frame_rows + 2 * rows_cap;
  __local int* row_bottom = row_top + rows_cap;
  __local float* row_weight = (__local float*)(row_bottom + rows_cap);

  if (lid == 0) {
    counts[0] = film_grain_box_lines(x0, min(GRAIN_RUN * group_w, size.x - x0), size.x, reach.x, x_slot, columns);
    counts[1] = film_grain_box_lines(y0, min(group_h, size.y - y0), size.y, reach.y, y_slot, rows);
    // The frame rows of the canvas rows: ascending, so a row is new or one of the last two.
    int n = 0;
    for (int j = 0; j < counts[1]; ++j) {
      const int cy = clamp(rows[j], 0, canvas.y - 1);
      float weight = 0.0f;
      const int v = same_size ? cy : film_grain_frame_row(cy, canvas.y, frame.y, &weight);
      row_weight[j] = weight;
      const int top = clamp(v, 0, frame.y - 1), bottom = same_size ? top : clamp(v + 1, 0, frame.y - 1);
      for (int k = 0; k < 2; ++k) {
        const int f = k == 0 ? top : bottom;
        int at = n;
        if (n > 0 && frame_rows[n - 1] == f) at = n - 1;
        else if (n > 1 && frame_rows[n - 2] == f) at = n - 2;
        else frame_rows[n++] = f;
        (k == 0 ? row_top : row_bottom)[j] = at;
      }
    }
    counts[2] = n;
  }
  barrier(CLK_LOCAL_MEM_FENCE);

  const int n_columns = counts[0], runs = (counts[0] + GRAIN_RUN - 1) / GRAIN_RUN;
  for (int r = lid; r < runs * counts[2]; r += items) {
    const int row = r / runs, run = r % runs;
    luma_rows[row * stride + run] =
        film_grain_row_lumas(lumas, frame, canvas, film_grain_tile_run(columns, run, n_columns, canvas.x), frame_rows[row]);
  }
  barrier(CLK_LOCAL_MEM_FENCE);

  for (int r = lid; r < runs * counts[1]; r += items) {
    const int row = r / runs, run = r % runs;
    const int cy = clamp(rows[row], 0, canvas.y - 1);
    const int8 cx = film_grain_tile_run(columns, run, n_columns, canvas.x);
    const float8 top = luma_rows[row_top[row] * stride + run];
    const float8 point_lum =
        same_size ? top : film_grain_lerp(top, luma_rows[row_bottom[row] * stride + run], (float8)(row_weight[row]));
    ColorRun grain = film_grain_run(convert_float8(cx), (float)cy, canvas, point_lum, is_clustered, cluster_size,
                                    grain_scale, colored, color, rotation, timer);
    if (half_texels != 0) {
      grain.r = half_rounded(grain.r);
      grain.g = half_rounded(grain.g);
      grain.b = half_rounded(grain.b);
    }
    const int at = row * stride + run;
    tile[at] = grain.r;
    tile[plane + at] = grain.g;
    tile[2 * plane + at] = grain.b;
  }
  barrier(CLK_LOCAL_MEM_FENCE);

  const Texel2d t = grain_run_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const ColorRun c = tap_count > 0 ? film_grain_column_run(blurred_rows, taps, tap_count, edge_mode, t, half_colors)
                                   : read_color_run(inTexture, t);
  __local const float* texels = (__local const float*)tile;
  const int row_floats = GRAIN_RUN * stride, plane_floats = GRAIN_RUN * plane;
  const int top = (y_slot[t.gid.y - y0] + 1) * row_floats;
  float r[GRAIN_RUN], g[GRAIN_RUN], b[GRAIN_RUN];
  for (int i = 0; i < GRAIN_RUN; ++i) {
    const int centre = top + x_slot[grain_run_texel(t, i).x - x0] + 1;
    float3 sum = (float3)(0.0f);
#pragma unroll
    for (int dy = -1; dy <= 1; ++dy)
#pragma unroll
      for (int dx = -1; dx <= 1; ++dx) {
        const int k = centre + dy * row_floats + dx;
        sum += (float3)(texels[k], texels[plane_floats + k], texels[2 * plane_floats + k]);
      }
    sum /= 9.0f;
    r[i] = sum.x;
    g[i] = sum.y;
    b[i] = sum.z;
  }
  write_film_grain_run(outTexture, t, c, r, g, b, overscan_mask, amount, shadows, midtones, highlights);
}
