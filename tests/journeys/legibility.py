# SPDX-License-Identifier: GPL-3.0-or-later
"""What a user can read on a screenshot: rows told apart by what changed between
two pictures, the contrast of a row's text against its own background, and
whether a control shows where the focus is."""

from collections import Counter

from screen import contrast

# A colour drawn on at least this many pixels of a row is the text's own colour,
# not a stray shade of an anti-aliased edge.
GLYPH_CORE_PIXELS = 8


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


def moved_selection_rows(before, after, least_height=5):
    """The rows of a list whose selection moved from one entry to the next between
    two pictures, top first, as bands of `before`: the first changed area (with
    any that touches it), cut where the commonest colour of a picture row changes
    (selection, grid line, plain background); slivers such as grid lines drop out."""
    bands = changed_rows(before, after)
    if not bands:
        return []
    top, bottom, left, right = bands[0]
    for b in bands[1:]:
        if b[0] - bottom > 2:
            break
        bottom, left, right = b[1], min(left, b[2]), max(right, b[3])
    segments = []
    for y in range(top, bottom):
        mode = Counter(before.at(x, y) for x in range(left, right)).most_common(1)[0][0]
        if segments and segments[-1][0] == mode:
            segments[-1][2] = y + 1
        else:
            segments.append([mode, y, y + 1])
    return [(start, end, left, right) for _, start, end in segments if end - start >= least_height]


def text_contrast(image, band, margin=2):
    """(contrast, background, text colour) of the text in a band: the background is
    the band's commonest colour, the text the colour farthest from it that still
    covers several pixels (the glyphs' cores, not a stray anti-aliased pixel).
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
    solid = [(ratio, colour) for ratio, colour, count in ink if count >= GLYPH_CORE_PIXELS]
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
