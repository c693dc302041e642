#!/usr/bin/env python3
"""Draws the editor's bitmaps as 24-bit BMP files beside this script.

Needs Debian's python3-pil and fonts-dejavu-core (scripts/setup.sh installs both). The build uses
the committed BMP files; run this only to change the artwork:  python3 resources/draw_bitmaps.py

Pixels of the colour KEY are not drawn by the editor: the bitmaps have no alpha channel.
"""

import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu"
KEY = (255, 0, 255)
SCALE = 4  # shapes are drawn this much larger and scaled down, for smooth edges

PANEL = (24, 25, 28)
PANEL_LIGHT = (34, 36, 41)
RIM = (58, 61, 69)
CAPTION = (214, 216, 220)
NOTE = (128, 132, 140)
AMBER = (226, 160, 32)
AMBER_DIM = (147, 106, 0)
FACE = (44, 46, 52)


def font(size, bold=True, mono=False):
    name = "DejaVuSansMono" if mono else "DejaVuSans"
    return ImageFont.truetype(os.path.join(FONTS, name + ("-Bold" if bold else "") + ".ttf"), size)


def save(image, name):
    image.convert("RGB").save(os.path.join(HERE, name), format="BMP")


def text_centre(draw, centre_h, top, text, size, colour=CAPTION, bold=True):
    face = font(size, bold)
    width = draw.textlength(text, font=face)
    draw.text((centre_h - width / 2, top), text, font=face, fill=colour)


def text_left(draw, left, top, text, size, colour=CAPTION, bold=True):
    draw.text((left, top), text, font=font(size, bold), fill=colour)


def text_right(draw, right, top, text, size, colour=CAPTION, bold=True):
    face = font(size, bold)
    draw.text((right - draw.textlength(text, font=face), top), text, font=face, fill=colour)


def group_title(draw, left, right, top, text):
    face = font(9)
    width = draw.textlength(text, font=face)
    centre = (left + right) / 2
    draw.text((centre - width / 2, top), text, font=face, fill=AMBER)
    middle = top + 6
    draw.line([(left, middle), (centre - width / 2 - 6, middle)], fill=RIM)
    draw.line([(centre + width / 2 + 6, middle), (right, middle)], fill=RIM)


# Shapes, drawn on the large canvas: coordinates are window pixels.
class Shapes:
    def __init__(self, width, height, colour):
        self.image = Image.new("RGB", (width * SCALE, height * SCALE), colour)
        self.draw = ImageDraw.Draw(self.image)

    def box(self, rect, fill, outline=None, radius=4, width=1):
        l, t, r, b = (v * SCALE for v in rect)
        self.draw.rounded_rectangle((l, t, r - 1, b - 1), radius=radius * SCALE, fill=fill,
                                    outline=outline, width=width * SCALE)

    def circle(self, centre, radius, fill=None, outline=None, width=1):
        h, v = centre[0] * SCALE, centre[1] * SCALE
        r = radius * SCALE
        self.draw.ellipse((h - r, v - r, h + r, v + r), fill=fill, outline=outline, width=width * SCALE)

    def line(self, points, fill, width=1):
        self.draw.line([(h * SCALE, v * SCALE) for h, v in points], fill=fill, width=int(width * SCALE))

    def polygon(self, points, fill):
        self.draw.polygon([(h * SCALE, v * SCALE) for h, v in points], fill=fill)

    def result(self):
        return self.image.resize((self.image.width // SCALE, self.image.height // SCALE), Image.LANCZOS)


def knob_body(shapes, rect, body_radius):
    """A knob face in the window's background, with its scale from 0 to 1 around it."""
    left, top, right, bottom = rect
    centre = ((left + right) / 2, (top + bottom) / 2)
    for step in range(11):
        angle = math.radians(-135 + 27 * step)
        inner = body_radius + 2
        outer = body_radius + (5 if step in (0, 5, 10) else 3.5)
        shapes.line([(centre[0] + inner * math.sin(angle), centre[1] - inner * math.cos(angle)),
                     (centre[0] + outer * math.sin(angle), centre[1] - outer * math.cos(angle))],
                    fill=NOTE if step not in (0, 10) else CAPTION, width=1.2)
    shapes.circle((centre[0], centre[1] + 1.5), body_radius, fill=(10, 10, 12))  # shadow
    shapes.circle(centre, body_radius, fill=(70, 73, 81))
    shapes.circle(centre, body_radius - 1.5, fill=FACE)
    shapes.circle((centre[0], centre[1] - body_radius * 0.15), body_radius * 0.78, fill=(52, 55, 62))
    shapes.circle(centre, body_radius * 0.72, fill=FACE)


def background():
    width, height = 800, 362
    shapes = Shapes(width, height, PANEL)
    # Panels of the sections.
    shapes.box((4, 56, 600, 100), PANEL_LIGHT, RIM)         # humanise, room and dynamics
    shapes.box((4, 104, 134, 356), PANEL_LIGHT, RIM)        # switches and portamento
    shapes.box((140, 104, 368, 356), PANEL_LIGHT, RIM)      # the nine knobs
    shapes.box((374, 104, 600, 356), PANEL_LIGHT, RIM)      # the fretboard picture and the icon
    shapes.box((604, 4, 770, 356), PANEL_LIGHT, RIM)        # patterns
    shapes.box((300, 0, 554, 50), (12, 12, 14), RIM, radius=3)  # status display
    shapes.box((608, 45, 765, 242), (12, 12, 14), RIM, radius=2)  # the list's place
    # The humanise slider's track: the 8-pixel handle runs from 50 to 352 at 84 to 92.
    shapes.box((48, 86, 362, 90), (10, 10, 12), RIM, radius=2)
    for step in range(11):
        h = 54 + step * 30.2
        shapes.line([(h, 93), (h, 96)], fill=NOTE, width=1)
    knob_body(shapes, (434, 65, 458, 89), 10)
    knob_body(shapes, (526, 65, 550, 89), 10)
    knob_body(shapes, (52, 246, 112, 306), 27)
    for rect in [(148, 120, 198, 170), (230, 120, 280, 170), (309, 119, 359, 169),
                 (148, 200, 198, 250), (230, 200, 280, 250), (309, 200, 359, 250),
                 (148, 281, 198, 331), (230, 281, 280, 331), (309, 281, 359, 331)]:
        knob_body(shapes, rect, 22)
    # Sockets of the switches and buttons.
    for rect in [(99, 127, 128, 143), (99, 152, 128, 168), (99, 177, 128, 193),
                 (608, 253, 637, 269), (608, 268, 637, 284), (683, 253, 712, 269), (683, 268, 712, 284),
                 (608, 298, 637, 314)]:
        shapes.box(rect, (10, 10, 12), None, radius=3)
    # A fretboard with six strings, as decoration.
    shapes.box((386, 128, 588, 232), (46, 33, 24), (72, 54, 40), radius=2)
    for fret in range(7):
        h = 398 + fret * 31
        shapes.line([(h, 129), (h, 231)], fill=(168, 170, 176), width=1.6)
    for dot in (475.5, 537.5):
        shapes.circle((dot, 180), 3.2, fill=(200, 196, 184))
    for string in range(6):
        v = 138 + string * 17.5
        shapes.line([(386, v), (588, v)], fill=(206, 200, 186), width=0.8 + string * 0.25)
    # The information icon under the about hot spot (540, 302 to 590, 352).
    shapes.circle((565, 327), 17, fill=None, outline=AMBER, width=2)
    shapes.circle((565, 319), 2.6, fill=AMBER)
    shapes.box((563, 324, 568, 338), AMBER, None, radius=1)
    image = shapes.result()

    draw = ImageDraw.Draw(image)
    # The logo.
    draw.text((12, 2), "SKARVOLDE", font=font(30), fill=CAPTION)
    draw.text((14, 36), "R Z112  \u00b7  SAMPLED ELECTRIC GUITAR", font=font(9), fill=AMBER)
    # The slider between ROBOT and HUMAN, the room and dynamics knobs.
    text_centre(draw, 200, 61, "HUMANIZE", 9, AMBER)
    text_right(draw, 45, 81, "ROBOT", 9)
    text_left(draw, 366, 81, "HUMAN", 9)
    text_centre(draw, 446, 57, "ROOM SOUND", 8)
    text_right(draw, 433, 86, "DRY", 8, NOTE)
    text_left(draw, 459, 86, "AIR", 8, NOTE)
    text_centre(draw, 538, 57, "VELOCITY DYNAMICS", 8)
    text_right(draw, 525, 86, "HARD", 8, NOTE)
    text_left(draw, 551, 86, "SOFT", 8, NOTE)
    # Switches, left of their sockets.
    text_centre(draw, 69, 110, "PLAYING", 9, AMBER)
    text_right(draw, 96, 129, "MAJOR/MINOR", 8)
    text_right(draw, 96, 154, "HAMMER/PULL", 8)
    text_right(draw, 96, 179, "PORTAMENTO", 8)
    text_centre(draw, 82, 229, "PORTAMENTO", 9)
    text_centre(draw, 82, 312, "TIME", 8, NOTE)
    # The nine knobs: row 1 captions above with their notes below, rows 2 and 3 captioned below.
    text_centre(draw, 173, 107, "STRUM", 9)
    text_centre(draw, 255, 107, "RELEASE", 9)
    text_centre(draw, 334, 106, "GAIN", 9)
    text_centre(draw, 173, 172, "strum chords", 8, NOTE, bold=False)
    text_centre(draw, 255, 172, "note aftertouch", 8, NOTE, bold=False)
    text_centre(draw, 334, 171, "distortion / fuzz", 8, NOTE, bold=False)
    group_title(draw, 146, 362, 185, "3 BAND EQUALIZER")
    text_centre(draw, 173, 252, "LOW", 9)
    text_centre(draw, 255, 252, "MID", 9)
    text_centre(draw, 334, 252, "HIGH", 9)
    group_title(draw, 146, 362, 266, "HAND PALM MUTE")
    text_centre(draw, 173, 333, "ATTACK", 9)
    text_centre(draw, 255, 333, "LOW FQ", 9)
    text_centre(draw, 334, 333, "HIFQ", 9)
    text_centre(draw, 487, 110, "SIX STRINGS  \u00b7  EIGHT POSITIONS", 8, NOTE)
    text_centre(draw, 487, 244, "VANTMOOR SOFTWARE", 9, NOTE)
    text_right(draw, 534, 323, "ABOUT", 8, NOTE)
    # Patterns.
    text_centre(draw, 687, 28, "RIFF PATTERNS", 10, AMBER)
    text_left(draw, 640, 255, "ROCK", 9)
    text_left(draw, 640, 270, "METAL", 9)
    text_left(draw, 715, 255, "POP", 9)
    text_left(draw, 715, 270, "MELODY", 9)
    text_centre(draw, 622, 316, "PLAY", 8, NOTE)
    text_centre(draw, 690, 320, "drag the loaded pattern", 8, NOTE, bold=False)
    save(image, "background.bmp")


def about():
    width, height = 600, 362
    shapes = Shapes(width, height, (14, 14, 16))
    shapes.box((10, 10, 590, 352), (26, 27, 31), AMBER_DIM, radius=6, width=2)
    for string in range(6):
        v = 190 + string * 12
        shapes.line([(40, v), (560, v)], fill=(80 + string * 14, 74 + string * 12, 62), width=0.8 + string * 0.3)
    image = shapes.result()
    draw = ImageDraw.Draw(image)
    text_centre(draw, 300, 48, "SKARVOLDE", 46, CAPTION)
    text_centre(draw, 300, 108, "R Z112  \u00b7  sampled electric guitar", 14, AMBER)
    text_centre(draw, 300, 136, "Version 1.1.2  \u00b7  VST 2.4 instrument", 11, NOTE, bold=False)
    text_centre(draw, 300, 276, "Vantmoor Software", 13, CAPTION)
    text_centre(draw, 300, 298, "ZOZu Zadudare Dizovi Rozor", 10, NOTE, bold=False)
    text_centre(draw, 300, 328, "click to close", 9, NOTE, bold=False)
    save(image, "about.bmp")


def handle(width, height, paint, face=FACE):
    """A handle drawn with soft edges over the knob face; the pixels it leaves out take the key."""
    layer = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
    paint(ImageDraw.Draw(layer), width * SCALE, height * SCALE)
    layer = layer.resize((width, height), Image.LANCZOS)
    image = Image.new("RGB", (width, height), KEY)
    pixels = image.load()
    for v in range(height):
        for h in range(width):
            red, green, blue, alpha = layer.getpixel((h, v))
            if alpha >= 96:
                a = alpha / 255.0
                pixels[h, v] = tuple(int(c * a + f * (1 - a) + 0.5) for c, f in zip((red, green, blue), face))
    return image


def glowing_dot(draw, width, height):
    draw.ellipse((0, 0, width - 1, height - 1), fill=(255, 150, 20, 255))
    draw.ellipse((width * 0.2, height * 0.2, width * 0.8, height * 0.8), fill=(255, 236, 170, 255))


def big_pointer(draw, width, height):
    draw.ellipse((0, 1 * SCALE, width - 1, height - 1 * SCALE - 1), fill=(20, 20, 22, 255))
    draw.ellipse((2 * SCALE, 3 * SCALE, width - 2 * SCALE, height - 3 * SCALE), fill=(255, 150, 20, 255))
    draw.ellipse((5 * SCALE, 6 * SCALE, width - 5 * SCALE, height - 6 * SCALE), fill=(255, 236, 170, 255))


def slider_handle(draw, width, height):
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=2 * SCALE, fill=(230, 232, 236, 255))
    draw.rectangle((width * 0.4, height * 0.15, width * 0.6, height * 0.85), fill=(226, 140, 20, 255))


def two_states(width, height, paint):
    """Two states stacked: off on top, on below."""
    image = Image.new("RGB", (width, height * 2), (10, 10, 12))
    for on in (0, 1):
        shapes = Shapes(width, height, (10, 10, 12))
        paint(shapes, width, height, on)
        image.paste(shapes.result(), (0, on * height))
    return image


def toggle(shapes, width, height, on):
    shapes.box((0, 0, width, height), (44, 46, 52) if not on else (80, 56, 10), RIM if not on else AMBER,
               radius=5)
    knob = (width - 11.5) if on else 1.5
    shapes.box((knob, 1.5, knob + 10, height - 1.5), (150, 152, 158) if not on else (255, 214, 120), None,
               radius=4)


def play(shapes, width, height, on):
    shapes.box((0, 0, width, height), (30, 32, 36), RIM if not on else (90, 200, 90), radius=3)
    shapes.polygon([(9, 2), (9, 10), (17, 6)], fill=(120, 124, 130) if not on else (110, 240, 110))


def check(shapes, width, height, on):
    shapes.box((0, 0, width, height), (30, 32, 36), RIM, radius=3)
    shapes.line([(8, 6), (11, 9), (17, 3)], fill=(110, 112, 118) if not on else (255, 220, 40), width=2.2)


def main():
    background()
    about()
    save(handle(8, 8, glowing_dot), "knob_handle.bmp")
    save(handle(17, 19, big_pointer), "big_knob_handle.bmp")
    save(handle(4, 4, glowing_dot), "small_knob_handle.bmp")
    save(handle(8, 8, slider_handle, face=(10, 10, 12)), "slider_handle.bmp")
    save(two_states(25, 12, toggle), "switch.bmp")
    save(two_states(25, 12, play), "play.bmp")
    save(two_states(25, 12, check), "check.bmp")


if __name__ == "__main__":
    main()
