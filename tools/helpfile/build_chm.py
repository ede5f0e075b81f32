#!/usr/bin/env python3
"""Compiles the help pages into the help file: build_chm.py HELP WORK CHM

Copies HELP's *.html and style.css into WORK and writes beside them Tdw.hhp
(the HTML Help project), Tdw.hhc (the contents: the pages in the order of
the contents page's navigation, each with its sections) and Tdw.hhk (the
index: every page's and section's heading); compiles it with chmcmd
(Debian's fp-utils), checks with chmls that every page is inside, and puts
the result at CHM. The pages stay the only source: a section is an <h2>
with an id, which is also what F1 opens (the page table names each page's,
app/PageTable.h)."""
import html
import re
import shutil
import subprocess
import sys
from pathlib import Path

NAV = re.compile(r"<nav>(.*?)</nav>", re.S)
LINK = re.compile(r'<a href="([^"#]+\.html)">')
TITLE = re.compile(r"<h1>(.*?)</h1>", re.S)
SECTION = re.compile(r'<h2 id="([^"]+)">(.*?)</h2>', re.S)
TAG = re.compile(r"<[^>]+>")


def text(fragment):
    return html.unescape(TAG.sub("", fragment)).strip()


def entry(name, local, indent):
    pad = "  " * indent
    return (f'{pad}<LI><OBJECT type="text/sitemap">'
            f'<param name="Name" value="{html.escape(name)}">'
            f'<param name="Local" value="{local}"></OBJECT>\n')


def write_project(source, out):
    source, out = Path(source), Path(out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    pages = sorted(p.name for p in source.glob("*.html"))
    order = LINK.findall(NAV.search((source / "index.html").read_text()).group(1))
    missing = sorted(set(pages) - set(order))
    if missing:
        sys.exit(f"build_chm: {', '.join(missing)} not in index.html's navigation")
    contents, index = [], []
    for page in order:
        body = (source / page).read_text()
        title = TITLE.search(body)
        if not title:
            sys.exit(f"build_chm: {page} has no <h1>")
        contents.append(entry(text(title.group(1)), page, 1))
        index.append((text(title.group(1)), page))
        sections = SECTION.findall(body)
        if sections:
            contents.append("  <UL>\n")
            for anchor, heading in sections:
                contents.append(entry(text(heading), f"{page}#{anchor}", 2))
                index.append((text(heading), f"{page}#{anchor}"))
            contents.append("  </UL>\n")
    for name in pages + ["style.css"]:
        shutil.copyfile(source / name, out / name)

    head = ('<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD></HEAD>\n<BODY>\n'
            '<OBJECT type="text/site properties"><param name="ImageType" value="Folder"></OBJECT>\n<UL>\n')
    tail = "</UL>\n</BODY>\n</HTML>\n"
    (out / "Tdw.hhc").write_text(head + "".join(contents) + tail)
    index.sort(key=lambda item: item[0].lower())
    (out / "Tdw.hhk").write_text(head + "".join(entry(n, l, 1) for n, l in index) + tail)
    (out / "Tdw.hhp").write_text(
        "[OPTIONS]\n"
        "Compatibility=1.1 or later\n"
        "Compiled file=Tdw.chm\n"
        "Contents file=Tdw.hhc\n"
        "Index file=Tdw.hhk\n"
        "Default topic=index.html\n"
        "Default Window=main\n"
        "Full-text search=Yes\n"
        "Language=0x409 English (United States)\n"
        "Title=Tidewall Help\n"
        "\n[WINDOWS]\n"
        'main="Tidewall Help","Tdw.hhc","Tdw.hhk","index.html","index.html",,,,,0x2520,,0x3006,,,,,,,,0\n'
        "\n[FILES]\n" + "".join(f"{name}\n" for name in order + ["style.css"]))
    return order + ["style.css"]


def run(command, folder):
    done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"build_chm: {command[0]} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def main(source, work, chm):
    files = write_project(source, work)
    run(["chmcmd", "--no-html-scan", "Tdw.hhp"], work)
    listed = {line.strip().lstrip("/") for line in run(["chmls", "-n", "list", "Tdw.chm"], work).splitlines()}
    missing = [name for name in files if name not in listed]
    if missing:
        sys.exit(f"build_chm: Tdw.chm lacks {', '.join(missing)}")
    shutil.copyfile(Path(work) / "Tdw.chm", chm)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.splitlines()[0])
    main(*sys.argv[1:])
