# SPDX-License-Identifier: GPL-3.0-or-later
"""What a user can read on a screenshot: rows told apart by what changed between
two pictures, the contrast of a row's text against its own background, and
whether a control shows where the focus is."""

from collections import Counter

from screen import contrast


def changed_rows(a, b):
    """Bands of picture rows where a and b differ, as (top, bottom, left, right),
    ends exclusive; each band's columns span what changed in it."""
    bands = []
    band = None
    for y in range(min(a.height, b.height)):
        ra = a.pixels[y * a.width * 3:(y + 1) * a.width * 3]
        rb = b.pixels[y * b.width * 3:(y + 1) * b.width * 3]
        xs = [x for x in range(a.width) if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]] if ra != rb else []
        if xs:
            if band is None:
                band = [y, y + 1, xs[0], xs[-1] + 1]
            else:
                band[1] = y + 1
                band[2] = min(band[2], xs[0])
                band[3] = max(band[3], xs[-1] + 1)
        elif band is not None:
            bands.append(tuple(band))
            band = None
    if band is not None:
        bands.append(tuple(band))
    return bands


def text_contrast(image, band, margin=2):
    """(contrast, background, text colour) of the text in a band: the background is
    the band's commonest colour, the text the colour farthest from it that still
    covers a share of the glyphs (their cores, not a stray anti-aliased pixel).
    Text that cannot be told from its background gives 1."""
    top, bottom, left, right = band
    colours = Counter()
    for y in range(top + margin, bottom - margin):
        for x in range(left + margin, right - margin):
            colours[image.at(x, y)] += 1
    if not colours:
        return 1.0, None, None
    background = colours.most_common(1)[0][0]
    ink = [(contrast(colour, background), colour, count)
           for colour, count in colours.items() if colour != background]
    if not ink:
        return 1.0, background, background
    enough = max(8, sum(count for _, _, count in ink) // 50)
    solid = [(ratio, colour) for ratio, colour, count in ink if count >= enough]
    ratio, colour = max(solid) if solid else max((r, c) for r, c, _ in ink)
    return ratio, background, colour


def difference_mask(a, b):
    return {i for i in range(0, len(a.pixels), 3) if a.pixels[i:i + 3] != b.pixels[i:i + 3]}


def focus_marks(shots):
    """For each inner shot of a Tab walk, how many pixels changed both when the
    focus came and when it left: the mark of that stop's own focus (the marks of
    its neighbours show in only one of the two changes)."""
    masks = [difference_mask(shots[i], shots[i + 1]) for i in range(len(shots) - 1)]
    return [len(masks[i - 1] & masks[i]) for i in range(1, len(masks))]
