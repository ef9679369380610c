#!/usr/bin/env python3
"""Gives pack.js an id made from pack.data's bytes.

The packer writes a fresh random id into pack.js on every run, so the same
pack packed twice made a different site, and the service worker then took an
unchanged build for a new one and fetched it all again.
"""
import argparse
import hashlib
import re
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--js", required=True)
    args = parser.parse_args()
    digest = hashlib.sha256(open(args.data, "rb").read()).hexdigest()
    pinned = "-".join((digest[0:8], digest[8:12], digest[12:16], digest[16:20], digest[20:32]))
    with open(args.js, encoding="utf-8") as f:
        js = f.read()
    js, count = re.subn(r'"package_uuid": *"[0-9a-f-]+"', f'"package_uuid": "{pinned}"', js)
    if count != 1:
        sys.exit(f"pin_pack_id: expected one package id in {args.js}, found {count}")
    with open(args.js, "w", encoding="utf-8") as f:
        f.write(js)


if __name__ == "__main__":
    main()
