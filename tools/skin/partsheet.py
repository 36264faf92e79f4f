"""Cells of a skin bitmap: masked, filled, edge and plain parts drawn with
cairo and written into a Sheet together with their masks."""
from skinlib import Sheet, surface, cut_masked, cut_union, flatten, read_rgba, WHITE, BG


def render(w, h, draw):
    s, cr = surface(w, h)
    draw(cr, w, h)
    return s


class PartSheet(Sheet):
    def plain(self, pos, w, h, draw, bg):
        """An opaque cell: the drawing over a solid background."""
        self.paste(pos[0], pos[1], flatten(render(w, h, draw), bg))

    def masked(self, img_pos, mask_pos, w, h, draw, matte=BG, threshold=0.35):
        img, mask = cut_masked(render(w, h, draw), matte, threshold)
        self.paste(img_pos[0], img_pos[1], img)
        if mask_pos is not None:
            self.paste(mask_pos[0], mask_pos[1], mask)
        return img, mask

    def masked_states(self, img_positions, mask_pos, w, h, draws, matte=BG, threshold=0.35):
        """Several images sharing one mask: the mask is the union of their
        shapes, and every image is opaque wherever the mask is."""
        images, mask = cut_union([render(w, h, d) for d in draws], matte, threshold)
        for pos, img in zip(img_positions, images):
            self.paste(pos[0], pos[1], img)
        if mask_pos is not None:
            self.paste(mask_pos[0], mask_pos[1], mask)

    def filled(self, img_pos, mask_pos, fill_pos, w, h, draw_line, draw_inside, matte=BG):
        """A part with a fill mask: the line drawing is opaque, the inside
        shape (less the line) takes the brush colour, the rest is clear."""
        line = read_rgba(render(w, h, draw_line))
        flat = flatten(render(w, h, draw_line), matte)
        inside = read_rgba(render(w, h, draw_inside))
        img, mask, fill = Sheet(w, h), Sheet(w, h, WHITE), Sheet(w, h, WHITE)
        for y in range(h):
            for x in range(w):
                if line[y][x][3] >= 0.35 * 255:
                    img.set(x, y, flat.get(x, y))
                    mask.set(x, y, (0, 0, 0))
                elif inside[y][x][3] >= 128:
                    fill.set(x, y, (0, 0, 0))
        self.paste(img_pos[0], img_pos[1], img)
        if mask_pos is not None:
            self.paste(mask_pos[0], mask_pos[1], mask)
        if fill_pos is not None:
            self.paste(fill_pos[0], fill_pos[1], fill)

    def edge(self, img_pos, mask_pos, w, h, draw_line, matte=BG):
        """An edge part: its mask is inverted (white where the line is)."""
        line = read_rgba(render(w, h, draw_line))
        flat = flatten(render(w, h, draw_line), matte)
        img, mask = Sheet(w, h), Sheet(w, h)
        for y in range(h):
            for x in range(w):
                if line[y][x][3] >= 0.35 * 255:
                    img.set(x, y, flat.get(x, y))
                    mask.set(x, y, WHITE)
        self.paste(img_pos[0], img_pos[1], img)
        if mask_pos is not None:
            self.paste(mask_pos[0], mask_pos[1], mask)

    def shape(self, pos, w, h, inside):
        """A window-shape cell: non-black inside, pure black outside.
        inside(x, y) tells whether the pixel belongs to the window."""
        for y in range(h):
            for x in range(w):
                self.set(pos[0] + x, pos[1] + y, WHITE if inside(x, y) else (0, 0, 0))
