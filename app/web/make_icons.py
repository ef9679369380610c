#!/usr/bin/env python3
"""The site's icons, drawn from the game's own art with rsvg-convert:

    make_icons.py --art ART.svg --template icon.svg.in --rsvg PATH --out DIR --favicon FILE

writes into DIR: icon-192.png and icon-512.png (rounded corners), their
maskable twins (full bleed, the art inside the middle 80 % that every mask
keeps) and apple-touch-icon.png (180 px, full bleed: the system rounds it);
and FILE, the favicon (16, 32 and 48 px).
"""
import argparse
import pathlib
import struct
import subprocess
import sys
import tempfile

# The part of the art that shows: her head, her bump and the chair's back
# (the mother's sitting picture is 400 x 560).
ART_CROP = "10 60 350 350"
# (file, pixels, corner radius in 512ths, art size in 512ths)
ICONS = [
    ("icon-192.png", 192, 96, 470),
    ("icon-512.png", 512, 96, 470),
    ("icon-maskable-192.png", 192, 0, 400),
    ("icon-maskable-512.png", 512, 0, 400),
    ("apple-touch-icon.png", 180, 0, 470),
]
FAVICON_SIZES = [16, 32, 48]


def art_inside(svg_text):
    """The children of the art's root element, to nest in the icon."""
    start = svg_text.index(">", svg_text.index("<svg")) + 1
    return svg_text[start:svg_text.rindex("</svg>")]


def icon_svg(template, art, radius, size):
    x = (512 - size) / 2
    for key, value in (("@RADIUS@", radius), ("@ART_X@", x), ("@ART_Y@", 512 - size),
                       ("@ART_SIZE@", size), ("@ART_CROP@", ART_CROP), ("@ART@", art)):
        template = template.replace(key, str(value))
    return template


def render(rsvg, svg_path, pixels, out):
    subprocess.run([rsvg, "-w", str(pixels), "-h", str(pixels), "-o", str(out), str(svg_path)], check=True)


def write_ico(pngs, out):
    """An .ico that holds PNG images, as every current browser reads them."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    entries, offset = b"", 6 + 16 * len(pngs)
    for pixels, data in pngs:
        side = 0 if pixels >= 256 else pixels
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out.write_bytes(header + entries + b"".join(data for _, data in pngs))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--art", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--out", required=True)
    parser.add_argument("--favicon", required=True)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    art = art_inside(pathlib.Path(args.art).read_text(encoding="utf-8"))
    template = pathlib.Path(args.template).read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as tmp:
        svgs = {}
        for name, pixels, radius, size in ICONS:
            key = (radius, size)
            if key not in svgs:
                svgs[key] = pathlib.Path(tmp) / f"icon-{radius}-{size}.svg"
                svgs[key].write_text(icon_svg(template, art, radius, size), encoding="utf-8")
            render(args.rsvg, svgs[key], pixels, out / name)
        pngs = []
        for pixels in FAVICON_SIZES:
            png = pathlib.Path(tmp) / f"favicon-{pixels}.png"
            render(args.rsvg, svgs[(96, 470)], pixels, png)
            pngs.append((pixels, png.read_bytes()))
        write_ico(pngs, pathlib.Path(args.favicon))
    return 0


if __name__ == "__main__":
    sys.exit(main())
