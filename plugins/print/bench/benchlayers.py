"""What the template benchmarks' ImageMagick side shares: the print data's
sources read and the pictures of the layers drawn as BMP files, named to
the shell (KEY=path lines, for eval)."""
import os
import sys


def open_data(src):
    """The picture recipes module and the folder of the print data."""
    sys.path.insert(0, os.path.join(src, "tools"))
    import make_print_data
    return make_print_data, os.path.join(src, "plugins", "print", "data")


def draw_layers(m, data, work, layers):
    """Each (KEY, picture name) of `layers` drawn into `work`, its path
    printed as KEY=path."""
    pics = m.read_ini(os.path.join(data, "pictures.ini"))
    for key, name in layers:
        path = os.path.join(work, name + ".bmp")
        m.draw(pics[name], path)
        print("%s=%s" % (key, path))
