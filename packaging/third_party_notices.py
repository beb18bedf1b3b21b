#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt: what each Pellora package contains or links
statically, with the copyright file of the Debian package each part comes from
and the full text of every licence those files name.

    third_party_notices.py OUT [--windows-deps PREFIX]

Everything is read from this machine's Debian packages (dpkg-query, their
/usr/share/doc/<package>/copyright and /usr/share/common-licenses). With
--windows-deps, the static libraries in that prefix (scripts/windows-deps) must
be the same upstream versions as the packages whose copyright files are used.
"""

import argparse
import os
import re
import subprocess
import sys

LICENCES = "/usr/share/common-licenses"

# (name, Debian package that holds it or its copyright, how Pellora carries it, Windows only)
PARTS = [
    ("nlohmann/json", "nlohmann-json3-dev", "compiled in (header-only)", False),
    ("Tesseract OCR", "libtesseract5", "linked statically", True),
    ("Leptonica", "liblept5", "linked statically", True),
    ("libsodium", "libsodium23", "linked statically", True),
    ("mingw-w64 runtime", "mingw-w64-x86-64-dev",
     "linked statically: C runtime start-up code, libmingwex, winpthreads", True),
    ("GCC runtime libraries", "g++-mingw-w64-x86-64-posix",
     "linked statically: libgcc and libstdc++, under the GCC Runtime Library Exception 3.1", True),
]

RULE = "=" * 78


def fail(message):
    sys.exit(f"third_party_notices: {message}")


def package_facts(package):
    """(upstream version, Debian version, source package) of an installed package."""
    result = subprocess.run(
        ["dpkg-query", "-W", "-f=${db:Status-Status}\t${Version}\t${source:Package}\t${source:Upstream-Version}",
         package],
        capture_output=True, text=True, check=False)
    fields = result.stdout.split("\t")
    if result.returncode != 0 or len(fields) != 4 or fields[0] != "installed":
        fail(f"the Debian package {package} is not installed (scripts/install-deps installs it)")
    _, version, source, upstream = fields
    # The cross compiler's version is that of GCC, ahead of the packaging's own number.
    if source == "gcc-mingw-w64":
        upstream = version.split("-")[0]
    return upstream, version, source


def upstream_of(debian_version):
    version = debian_version.split(":", 1)[-1]
    return version.rsplit("-", 1)[0] if "-" in version else version


def check_windows_deps(prefix, facts):
    """The prefix's record names the source packages it was built from."""
    try:
        with open(os.path.join(prefix, "windows-deps.txt"), encoding="utf-8") as f:
            record = f.read()
    except OSError as error:
        fail(f"no record of the Windows libraries: {error}")
    built = dict(re.findall(r"^source (\S+) (\S+)$", record, re.MULTILINE))
    for name, package, _, windows_only in PARTS:
        upstream, _, source = facts[package]
        if windows_only and source in built and upstream_of(built[source]) != upstream:
            fail(f"{name}: the Windows build links {source} {built[source]}, but the copyright "
                 f"file at hand is of {package} {upstream}")


def licence_names(text):
    names = set()
    for name in re.findall(re.escape(LICENCES) + r"/([A-Za-z0-9+-]+(?:\.[0-9]+)*)", text):
        path = os.path.realpath(os.path.join(LICENCES, name))
        if not os.path.isfile(path):
            fail(f"{LICENCES}/{name} is named but missing")
        names.add(os.path.basename(path))
    return names


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def contents(facts):
    lines = ["What each package contains", "-" * 26, "",
             "The Debian package (/usr/bin/pellora):"]
    lines += [f"  - {name} {facts[package][0]}, {how}"
              for name, package, how, windows_only in PARTS if not windows_only]
    lines += ["  Every library it loads at run time (GTK, WebKitGTK, X11, Tesseract, Leptonica,",
              "  libcurl, libsodium, OpenMP) is a Debian package of its own that it depends on,",
              "  with its own copyright file.", "",
              "The Windows package Pellora.msi (pellora.exe):"]
    lines += [f"  - {name} {facts[package][0]}, {how}" for name, package, how, _ in PARTS]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--windows-deps", metavar="PREFIX")
    args = parser.parse_args()

    facts = {package: package_facts(package) for _, package, _, _ in PARTS}
    if args.windows_deps:
        check_windows_deps(args.windows_deps, facts)

    text = ("Third-party software in Pellora\n" + "=" * 31 + "\n\n"
            "Pellora itself is released under the MIT licence (LICENSE). The software\n"
            "below is part of its packages, each under its own licence. Each section\n"
            "reproduces the copyright file of the Debian package the software comes from;\n"
            "the full texts of the licences those files refer to follow at the end.\n\n")
    text += contents(facts)
    licences = set()
    for name, package, _, _ in PARTS:
        upstream, version, _ = facts[package]
        path = f"/usr/share/doc/{package}/copyright"
        copyright_text = read(path)
        licences |= licence_names(copyright_text)
        text += f"\n{RULE}\n{name} {upstream}\nFrom the Debian package {package} {version}: {path}\n{RULE}\n\n"
        text += copyright_text.rstrip("\n") + "\n"
    text += f"\n{RULE}\nLicence texts named above ({LICENCES})\n{RULE}\n"
    for name in sorted(licences):
        text += f"\n----- {name} -----\n\n" + read(os.path.join(LICENCES, name)).rstrip("\n") + "\n"

    # Left alone when unchanged, so nothing that packs it is made again.
    try:
        if read(args.out) == text:
            return
    except OSError:
        pass
    with open(args.out + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(args.out + ".part", args.out)


if __name__ == "__main__":
    main()
