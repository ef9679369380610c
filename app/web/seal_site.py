#!/usr/bin/env python3
"""The build's last step over the finished site:

    seal_site.py --site DIR --worker sw.js.in [--brotli PATH]

- names the build after its content: a hash over every file of the site (the
  worker and the compressed copies aside), so an unchanged build keeps its
  name and no browser fetches it again;
- writes sw.js, the service worker, with that name and the list of files it
  caches (each with its size and SHA-256, which the worker checks);
- writes a gzip copy (FILE.gz) and, where Debian's brotli is there, a brotli
  copy (FILE.br) beside each file that gets smaller, for servers that send
  them as they are (scripts/web does); copies that no longer fit are removed.
"""
import argparse
import gzip
import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys

WORKER = "sw.js"
COMPRESSED = (".gz", ".br")
COMPRESSIBLE = {".html", ".js", ".css", ".wasm", ".data", ".txt", ".webmanifest", ".json", ".ico", ".svg"}
# A copy must save at least 3 % to be worth a second file (the pack, pictures
# and sounds that are compressed already, saves some 6 %: 0.2 MB).
KEEP_BELOW = 0.97


def site_files(site):
    for path in sorted(site.rglob("*")):
        rel = path.relative_to(site).as_posix()
        if not path.is_file() or rel == WORKER or path.suffix in COMPRESSED:
            continue
        if any(part.startswith(".") for part in path.relative_to(site).parts):
            continue
        yield rel, path


def describe(site):
    files = []
    whole = hashlib.sha256()
    for rel, path in site_files(site):
        data = path.read_bytes()
        digest = hashlib.sha256(data).hexdigest()
        files.append({"url": rel, "bytes": len(data), "sha256": digest})
        whole.update(f"{rel}\0{digest}\n".encode())
    return whole.hexdigest()[:16], files


def write_worker(site, template, build, files):
    text = template.replace("'@BUILD@'", json.dumps(build))
    text = text.replace("'@FILES@'", json.dumps(files, indent=1))
    if "@BUILD@" in text or "@FILES@" in text:
        raise SystemExit("seal_site: the worker template lost a placeholder")
    (site / WORKER).write_text(text, encoding="utf-8")


def compress(site, brotli):
    names = [rel for rel, _ in site_files(site)] + [WORKER]
    # brotli at its best is slow on the pack: every file's runs at once.
    running = []
    for rel in names:
        path = site / rel
        if brotli and path.suffix in COMPRESSIBLE:
            br = path.with_name(path.name + ".br")
            running.append(subprocess.Popen([brotli, "-q", "11", "-f", "-o", str(br), str(path)]))
    sizes = {"plain": 0, "gzip": 0, "brotli": 0}
    for rel in names:
        path = site / rel
        data = path.read_bytes()
        sizes["plain"] += len(data)
        gz = path.with_name(path.name + ".gz")
        size = len(data)
        if path.suffix in COMPRESSIBLE:
            packed = gzip.compress(data, compresslevel=9, mtime=0)
            if len(packed) < KEEP_BELOW * len(data):
                gz.write_bytes(packed)
                size = len(packed)
        if size == len(data) and gz.exists():
            gz.unlink()
        sizes["gzip"] += size
    for process in running:
        if process.wait() != 0:
            raise SystemExit(f"seal_site: {' '.join(process.args)} failed")
    for rel in names:
        path = site / rel
        br = path.with_name(path.name + ".br")
        size = path.stat().st_size
        if br.exists() and (not brotli or path.suffix not in COMPRESSIBLE or br.stat().st_size >= KEEP_BELOW * size):
            br.unlink()
        sizes["brotli"] += br.stat().st_size if br.exists() else size
    # A copy carries its file's time: a server can tell a stale one by it.
    for rel in names:
        path = site / rel
        stamp = path.stat().st_mtime_ns
        for copy in (path.with_name(path.name + ".gz"), path.with_name(path.name + ".br")):
            if copy.exists():
                os.utime(copy, ns=(stamp, stamp))
    # Copies of files that are gone.
    for copy in list(site.rglob("*.gz")) + list(site.rglob("*.br")):
        if not copy.with_suffix("").exists():
            copy.unlink()
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--worker", required=True, help="the service worker's template")
    parser.add_argument("--brotli", default=shutil.which("brotli"), help="brotli's path (default: from PATH)")
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    build, files = describe(site)
    write_worker(site, pathlib.Path(args.worker).read_text(encoding="utf-8"), build, files)
    sizes = compress(site, args.brotli)
    mb = lambda n: f"{n / 1e6:.1f} MB"
    print(f"site: build {build}, {len(files)} files, {mb(sizes['plain'])}; sent as gzip {mb(sizes['gzip'])}"
          + (f", as brotli {mb(sizes['brotli'])}" if args.brotli else " (no brotli here)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
