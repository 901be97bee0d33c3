#!/usr/bin/python3
"""A gate frame fitted by the bilinear resample to the output size, mirrored left to right
when params["flip"] is set."""
from gate_reference import read_request, resample, write_image


def main():
    p, (frame,), (w, h) = read_request()
    fitted = resample(frame, w, h, 0)[0]
    if p["flip"]:
        fitted = fitted[:, ::-1]
    write_image(fitted)


if __name__ == "__main__":
    main()
