#!/usr/bin/python3
"""A gate frame fitted by the bilinear resample to the output size, mirrored left to right
when params["flip"] is set."""
from film_reference import sampled_color, serve


def compute(p, images, w, h):
    fitted = sampled_color(images[0], w, h)
    return fitted[:, ::-1] if p["flip"] else fitted


if __name__ == "__main__":
    serve(compute)
