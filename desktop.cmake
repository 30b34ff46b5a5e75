# The desktop program tarvik: the window on FLTK, its resources and help file.
