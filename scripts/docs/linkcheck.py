"""Checks every link of a built site: each relative href or src must name a
file of the site, and each #fragment an id in that file. External links are
counted, not fetched (the site must build offline)."""
import html.parser
import os
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" or (tag == "a" and name == "name"):
                self.ids.add(value)
            if name in ("href", "src") and value:
                self.links.append(value)


def parse(path):
    page = Page()
    with open(path, encoding="utf-8", errors="replace") as f:
        page.feed(f.read())
    return page


def check(site):
    pages, broken, external = {}, [], 0
    for base, _, files in os.walk(site):
        for file in files:
            if file.endswith(".html"):
                path = os.path.join(base, file)
                pages[os.path.normpath(path)] = parse(path)
    for path, page in sorted(pages.items()):
        for link in page.links:
            parts = urllib.parse.urlsplit(link)
            if parts.scheme or link.startswith("//"):
                external += 1
                continue
            if not parts.path:
                target = path
            elif parts.path.startswith("/"):  # the 404 page's links are from the site's root
                target = os.path.normpath(os.path.join(site, urllib.parse.unquote(parts.path[1:])))
            else:
                target = os.path.normpath(
                    os.path.join(os.path.dirname(path), urllib.parse.unquote(parts.path)))
            if os.path.isdir(target):
                target = os.path.join(target, "index.html")
            if not os.path.exists(target):
                broken.append(f"{os.path.relpath(path, site)}: {link} (no such file)")
                continue
            if parts.fragment and target.endswith(".html"):
                ids = pages.get(os.path.normpath(target))
                if ids is not None and parts.fragment not in ids.ids:
                    broken.append(f"{os.path.relpath(path, site)}: {link} (no such anchor)")
    return pages, broken, external


if __name__ == "__main__":
    site = sys.argv[1]
    pages, broken, external = check(site)
    for line in broken:
        print("broken link:", line)
    print(f"{len(pages)} pages, {len(broken)} broken links, {external} external links not fetched")
    sys.exit(1 if broken or not pages else 0)
