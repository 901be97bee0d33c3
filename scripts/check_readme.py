#!/usr/bin/env python3
"""Checks that the README serves a user first: it has the sections a user looks for, every
relative link leads to a file that exists, and every page of docs/ is linked from it.
Usage: check_readme.py README.md"""
import pathlib
import re
import sys

USER_SECTIONS = ("Installing", "What the host shows", "Pages and the default look", "Film profiles", "Limits",
                 "Logs", "For developers")


def problems(readme: pathlib.Path) -> list[str]:
    text = readme.read_text(encoding="utf-8")
    headings = set(re.findall(r"^#{1,3} +(.+?) *$", text, re.M))
    found = [f"no section '{name}'" for name in USER_SECTIONS if name not in headings]
    links = {link.split("#")[0] for link in re.findall(r"\]\(([^)\s]+)\)", text)
             if not re.match(r"[a-z]+:", link)}
    links.discard("")
    found += [f"link to {link}, which does not exist" for link in sorted(links)
              if not (readme.parent / link).exists()]
    found += [f"docs/{page.name} is not linked" for page in sorted(readme.parent.glob("docs/*.md"))
              if f"docs/{page.name}" not in links]
    return found


def main() -> int:
    readme = pathlib.Path(sys.argv[1])
    found = problems(readme)
    for problem in found:
        print(f"{readme}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
